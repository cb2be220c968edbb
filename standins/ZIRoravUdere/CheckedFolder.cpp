/*
 * Opens a listed folder without following a reparse point and keeps it open only when it is a
 * plain folder. Its resolved path must equal the listed path and lie at or below the root.
 * OpenFile then opens a file by bare name relative to that handle and checks that it resolves to
 * folder\name. Each call returns a Place and fills detail for anything but kHere, and NotOpened
 * records the Windows error that Error() reports. Open closes the folder on every outcome other
 * than kHere, so a later OpenFile then gives kNotOpened with ERROR_INVALID_HANDLE.
 */
#include "standins/ZIRoravUdere/CheckedFolder.h"

#include <winternl.h>

#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/LongPath.h"

namespace {

// Not in every SDK's headers; the values are the kernel's.
const ULONG kOpenReparsePoint = 0x00200000;  // FILE_OPEN_REPARSE_POINT
const ULONG kNonDirectoryFile = 0x00000040;  // FILE_NON_DIRECTORY_FILE
const ULONG kOpenExisting = 0x00000001;      // FILE_OPEN
const ULONG kCaseInsensitive = 0x00000040;   // OBJ_CASE_INSENSITIVE

// Opens `name` inside the folder `folder` refers to: the name has no separator, so the file can
// only be an entry of that very folder, wherever the folder's path now leads.
DWORD OpenInFolder(HANDLE folder, const wchar_t* name, size_t length, ACCESS_MASK access, ULONG share,
                   HANDLE& file)
{
    file = nullptr;
    // UNICODE_STRING keeps its length in bytes in a USHORT. 0xFFFE is the largest even value, so a
    // name can have at most 32767 characters.
    if (length == 0 || length * sizeof(wchar_t) > 0xFFFE) return ERROR_INVALID_NAME;
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name);
    text.Length = text.MaximumLength = USHORT(length * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    // Passing the folder handle as the root directory makes the name relative to that open folder.
    InitializeObjectAttributes(&attributes, &text, kCaseInsensitive, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    // The call opens only an existing file and never a directory. With the reparse flag, a link is
    // opened as itself rather than followed.
    NTSTATUS status = NtCreateFile(&file, access, &attributes, &io, nullptr, 0, share, kOpenExisting,
                                   kNonDirectoryFile | kOpenReparsePoint, nullptr, 0);
    // A non-negative NTSTATUS is success, which includes informational codes.
    if (status >= 0) return ERROR_SUCCESS;
    file = nullptr;
    // The NTSTATUS is turned into a Win32 error, the same kind of error that Open reports.
    return RtlNtStatusToDosError(status);
}

CCheckedFolder::Place Unresolved(std::string& detail)
{
    // The message takes the last error at the moment of the call, so it must run right after the
    // failed path lookup.
    detail = "无法确定实际位置（错误 " + std::to_string(GetLastError()) + "）";
    return CCheckedFolder::kUnresolved;
}

}  // namespace

CCheckedFolder::Place CCheckedFolder::NotOpened(DWORD error, std::string& detail)
{
    m_error = error;
    detail = "错误 " + std::to_string(error);
    return kNotOpened;
}

CCheckedFolder::Place CCheckedFolder::Open(const std::wstring& folder, const std::wstring& root, std::string& detail)
{
    detail.clear();
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a directory at all.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a junction or symbolic link itself instead of its target.
    m_folder.Reset(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!m_folder.IsValid()) return NotOpened(GetLastError(), detail);
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    // The attribute tag of the opened object shows whether it is a directory and whether it is a
    // reparse point.
    if (!GetFileInformationByHandleEx(m_folder.Get(), FileAttributeTagInfo, &tag, sizeof tag))
    {
        DWORD error = GetLastError();
        m_folder.Close();
        return NotOpened(error, detail);
    }
    m_folderPath = longpath::FinalPathOf(m_folder.Get(), root);
    const bool plainFolder = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (m_folderPath.empty())
    {
        Place place = Unresolved(detail);
        m_folder.Close();
        return place;
    }
    // All three checks must pass. A listed folder that is a junction fails the plain-folder check,
    // and "（链接）" is added to the message.
    if (!plainFolder || !longpath::IsAtOrBelow(m_folderPath, root) || !longpath::Equal(m_folderPath, folder))
    {
        detail = "实际为 " + CEngineLogWriter::Ansi(m_folderPath) + (plainFolder ? "" : "（链接）");
        m_folder.Close();
        return kElsewhere;
    }
    return kHere;
}

CCheckedFolder::Place CCheckedFolder::OpenFile(const wchar_t* name, size_t length, ACCESS_MASK access, ULONG share,
                                               CKernelHandle& file, std::string& detail)
{
    detail.clear();
    file.Close();
    // OpenFile needs a folder left open by a successful Open.
    if (!m_folder.IsValid()) return NotOpened(ERROR_INVALID_HANDLE, detail);
    HANDLE opened = nullptr;
    DWORD error = OpenInFolder(m_folder.Get(), name, length, access, share, opened);
    // file is reset even on failure, when opened is null, so it never keeps a handle from an
    // earlier call.
    file.Reset(opened);
    if (error != ERROR_SUCCESS) return NotOpened(error, detail);

    std::wstring actual = longpath::FinalPathOf(file.Get(), m_folderPath);
    // On kUnresolved and kElsewhere, file still holds the opened handle.
    if (actual.empty()) return Unresolved(detail);
    // m_expected is reused between calls, so its storage is kept from one file to the next.
    m_expected.assign(m_folderPath).append(1, L'\\').append(name, length);
    if (!longpath::Equal(actual, m_expected))
    {
        detail = "实际为 " + CEngineLogWriter::Ansi(actual);
        return kElsewhere;
    }
    return kHere;
}
