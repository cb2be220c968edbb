/*
 * Reads and writes a trailer that sits at the very end of a file. The trailer is a payload (exit
 * code, delay and three counted texts) followed by a footer (payload length, version and magic),
 * all little-endian. Serialize builds these bytes. ReadFromFile reads the file's last bytes and
 * hands them to Parse, which checks the footer at their end and reads the payload that lies just
 * before it.
 */
#include "standins/patchstub/PatchTrailer.h"

#include <cstring>

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

namespace {

const char kMagic[8] = {'R', 'E', 'V', 'S', 'T', 'U', 'B', '1'};

void PutU32(std::string& out, UINT32 v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Each text is its length in UTF-16 code units, then each unit low byte first: "ab" takes 4 + 2 *
// 2 = 8 bytes.
void PutText(std::string& out, const std::wstring& text)
{
    PutU32(out, UINT32(text.size()));
    for (wchar_t c : text)
    {
        out.push_back(char(c & 0xFF));
        out.push_back(char((c >> 8) & 0xFF));
    }
}

UINT32 GetU32(const unsigned char* p)
{
    return UINT32(p[0]) | (UINT32(p[1]) << 8) | (UINT32(p[2]) << 16) | (UINT32(p[3]) << 24);
}

// Reads one counted text at `pos`, never past `end`.
bool GetText(const unsigned char* base, size_t end, size_t& pos, std::wstring& out)
{
    if (end - pos < 4) return false;
    UINT32 count = GetU32(base + pos);
    pos += 4;
    // The count is compared with half the remaining bytes, rather than doubled, so a huge count
    // cannot overflow.
    if (count > (end - pos) / 2) return false;
    out.resize(count);
    for (UINT32 i = 0; i < count; ++i) out[i] = wchar_t(base[pos + 2 * i] | (base[pos + 2 * i + 1] << 8));
    pos += size_t(count) * 2;
    return true;
}

}  // namespace

std::string PatchTrailer::Serialize() const
{
    std::string payload;
    PutU32(payload, UINT32(exitCode));
    PutU32(payload, delayMs);
    PutText(payload, key);
    PutText(payload, value);
    PutText(payload, data);
    std::string out = payload;
    PutU32(out, UINT32(payload.size()));
    PutU32(out, kVersion);
    out.append(kMagic, sizeof kMagic);
    return out;
}

bool PatchTrailer::Parse(const std::string& tail)
{
    if (tail.size() < kFooterBytes) return false;
    const unsigned char* footer = reinterpret_cast<const unsigned char*>(tail.data()) + tail.size() - kFooterBytes;
    if (std::memcmp(footer + 8, kMagic, sizeof kMagic) != 0 || GetU32(footer + 4) != kVersion) return false;
    UINT32 payloadBytes = GetU32(footer);
    // The payload must hold at least the two numbers, stay within the limit and fit in the bytes
    // before the footer.
    if (payloadBytes < 8 || payloadBytes > kMaxPayloadBytes || payloadBytes > tail.size() - kFooterBytes) return false;
    const unsigned char* base = footer - payloadBytes;
    size_t pos = 8;
    // The fields are filled into a separate object and copied in only when every check passes, so
    // a failed parse leaves this one unchanged.
    PatchTrailer parsed;
    parsed.exitCode = int(GetU32(base));
    parsed.delayMs = GetU32(base + 4);
    // The last text must end exactly at the payload's end, so any trailing bytes refuse the
    // trailer.
    if (!GetText(base, payloadBytes, pos, parsed.key) || !GetText(base, payloadBytes, pos, parsed.value) ||
        !GetText(base, payloadBytes, pos, parsed.data) || pos != payloadBytes)
        return false;
    *this = parsed;
    return true;
}

bool PatchTrailer::ReadFromFile(const wchar_t* path)
{
    CKernelHandle owner(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!owner.IsValid()) return false;
    HANDLE file = owner.Get();
    LARGE_INTEGER size = {};
    std::string tail;
    if (GetFileSizeEx(file, &size) && size.QuadPart >= kFooterBytes)
    {
        // Only the last bytes that could hold a largest trailer are read, or the whole file when
        // it is smaller.
        LONGLONG want = size.QuadPart < LONGLONG(kMaxPayloadBytes + kFooterBytes) ? size.QuadPart
                                                                                  : LONGLONG(kMaxPayloadBytes + kFooterBytes);
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - want;
        tail.resize(size_t(want));
        DWORD got = 0;
        // A failed seek or read leaves the tail empty, so Parse refuses it just as it refuses a
        // file shorter than the footer.
        if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, &tail[0], DWORD(want), &got, nullptr) ||
            got != DWORD(want))
            tail.clear();
    }
    return Parse(tail);
}
