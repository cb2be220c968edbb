// handover_probe: a second instance as a test wants it. Every mode holds the shared mapping open
// while it broadcasts the registered hand-over message, then exits.
//   handover_probe fill <byte> <wParam>            the whole 41,768-byte mapping filled with one byte
//   handover_probe small <bytes> <wParam>          a smaller mapping of that name, filled with 'A'
//   handover_probe raw <uID> <wParam> <app> <control> <textChars>
//                                                  one record written field by field (text 'a'..'z')
//   handover_probe send <wParam> <app> <textChars> the program's own sender
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/DuiSystemWindows.h"
#include "interfaces/InterprocessMessage.h"

namespace {

std::wstring Pattern(int chars)
{
    std::wstring text;
    for (int i = 0; i < chars; ++i) text.push_back(static_cast<wchar_t>(L'a' + i % 26));
    return text;
}

int Broadcast(WPARAM wParam)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(MT_INTERPROCESS_MESSAGE_NAME), wParam, 0,
                        SMTO_BLOCK | SMTO_ABORTIFHUNG, 2000, &result);
    return 0;
}

// Creates the mapping with the given size, lets fill write into it, broadcasts, closes.
template <class Fill>
int WithMapping(DWORD size, WPARAM wParam, Fill fill)
{
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size,
                                        MT_INTERPROCESS_MAPPING_NAME);
    if (!mapping) return 10;
    void* view = MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, size);
    if (!view)
    {
        CloseHandle(mapping);
        return 11;
    }
    fill(static_cast<BYTE*>(view));
    Broadcast(wParam);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2) return 1;
    std::wstring mode = argv[1];
    if (mode == L"fill" && argc == 4)
    {
        BYTE value = static_cast<BYTE>(wcstoul(argv[2], nullptr, 0));
        WPARAM wParam = wcstoul(argv[3], nullptr, 0);
        return WithMapping(MT_INTERPROCESS_MAPPING_SIZE, wParam,
                           [value](BYTE* p) { memset(p, value, MT_INTERPROCESS_MAPPING_SIZE); });
    }
    if (mode == L"small" && argc == 4)
    {
        DWORD size = wcstoul(argv[2], nullptr, 0);
        WPARAM wParam = wcstoul(argv[3], nullptr, 0);
        return WithMapping(size, wParam, [size](BYTE* p) { memset(p, 'A', size); });
    }
    if (mode == L"raw" && argc == 7)
    {
        UINT32 uID = wcstoul(argv[2], nullptr, 0);
        WPARAM wParam = wcstoul(argv[3], nullptr, 0);
        std::wstring app = argv[4], control = argv[5];
        std::wstring text = Pattern(_wtoi(argv[6]));
        return WithMapping(MT_INTERPROCESS_MAPPING_SIZE, wParam, [&](BYTE* p) {
            InterprocessMessageRecord record;
            memset(&record, 0, sizeof(record));
            wcsncpy(record.szAppName, app.c_str(), 127);
            record.uID = uID;
            wcsncpy(record.szControlName, control.c_str(), 63);
            record.wParam = static_cast<UINT32>(wParam);
            wcsncpy(record.szInfo, text.c_str(), 10239);
            memcpy(p, &record, sizeof(record));
        });
    }
    if (mode == L"send" && argc == 5)
    {
        WPARAM wParam = wcstoul(argv[2], nullptr, 0);
        std::wstring text = Pattern(_wtoi(argv[4]));
        return DuiSystemWindows::SendInterprocessMessage(0, wParam, 1, CString(argv[3]), CString(text.c_str())) ? 0
                                                                                                                : 12;
    }
    return 1;
}
