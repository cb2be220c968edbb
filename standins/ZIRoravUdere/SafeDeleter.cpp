#include "standins/ZIRoravUdere/SafeDeleter.h"

#include <windows.h>
#include <winternl.h>

#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/LongPath.h"

namespace {

// Not in every SDK's headers; the values are the kernel's.
const ULONG kOpenReparsePoint = 0x00200000;  // FILE_OPEN_REPARSE_POINT
const ULONG kNonDirectoryFile = 0x00000040;  // FILE_NON_DIRECTORY_FILE
const ULONG kOpenExisting = 0x00000001;      // FILE_OPEN
const ULONG kCaseInsensitive = 0x00000040;   // OBJ_CASE_INSENSITIVE

CSafeDeleter::Outcome FromError(DWORD error)
{
    switch (error)
    {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return CSafeDeleter::kInUse;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DELETE_PENDING:
        return CSafeDeleter::kVanished;
    case ERROR_ACCESS_DENIED:
        return CSafeDeleter::kDenied;
    default:
        return CSafeDeleter::kFailed;
    }
}

CSafeDeleter::Outcome Refused(DWORD error, std::string& detail)
{
    detail = "错误 " + std::to_string(error);
    return FromError(error);
}

bool SetAttributes(HANDLE file, DWORD attributes)
{
    FILE_BASIC_INFO info = {};
    // 0 would mean "leave as is"; NORMAL is the value for "no attribute".
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

DWORD CurrentAttributes(HANDLE file)
{
    FILE_BASIC_INFO info = {};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return 0;
    return info.FileAttributes;
}

bool MarkForDeletion(HANDLE file)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Opens `name` inside the folder `folder` refers to: the name has no separator, so the file can
// only be an entry of that very folder, wherever the folder's path now leads.
DWORD OpenInFolder(HANDLE folder, const wchar_t* name, size_t length, HANDLE& file)
{
    file = nullptr;
    if (length == 0 || length * sizeof(wchar_t) > 0xFFFE) return ERROR_INVALID_NAME;
    UNICODE_STRING text;
    text.Buffer = const_cast<PWSTR>(name);
    text.Length = text.MaximumLength = USHORT(length * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &text, kCaseInsensitive, folder, nullptr);
    IO_STATUS_BLOCK io = {};
    NTSTATUS status = NtCreateFile(&file, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, &attributes, &io,
                                   nullptr, 0, 0, kOpenExisting, kNonDirectoryFile | kOpenReparsePoint, nullptr, 0);
    if (status >= 0) return ERROR_SUCCESS;
    file = nullptr;
    return RtlNtStatusToDosError(status);
}

}  // namespace

const char* CSafeDeleter::Reason(Outcome outcome)
{
    switch (outcome)
    {
    case kDeleted: return "已删除";
    case kInUse: return "文件正被占用";
    case kVanished: return "文件已不存在";
    case kDenied: return "拒绝访问";
    case kElsewhere: return "实际位置不在清理目录内";
    default: return "删除失败";
    }
}

CSafeDeleter::Outcome CSafeDeleter::OpenFolder(const std::wstring& folder, const std::wstring& root,
                                               std::string& detail)
{
    detail.clear();
    m_folder.Reset(CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!m_folder.IsValid()) return Refused(GetLastError(), detail);
    FILE_ATTRIBUTE_TAG_INFO tag = {};
    if (!GetFileInformationByHandleEx(m_folder.Get(), FileAttributeTagInfo, &tag, sizeof tag))
    {
        DWORD error = GetLastError();
        m_folder.Close();
        return Refused(error, detail);
    }
    m_folderPath = longpath::FinalPathOf(m_folder.Get(), root);
    const bool plainFolder = (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                             !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
    if (m_folderPath.empty())
    {
        detail = "无法确定实际位置（错误 " + std::to_string(GetLastError()) + "）";
        m_folder.Close();
        return kFailed;
    }
    if (!plainFolder || !longpath::IsAtOrBelow(m_folderPath, root) || !longpath::Equal(m_folderPath, folder))
    {
        detail = "实际为 " + CEngineLogWriter::Ansi(m_folderPath) + (plainFolder ? "" : "（链接）");
        m_folder.Close();
        return kElsewhere;
    }
    return kDeleted;
}

CSafeDeleter::Outcome CSafeDeleter::Delete(const wchar_t* name, size_t length, DWORD attributes,
                                           std::string& detail)
{
    detail.clear();
    if (!m_folder.IsValid()) return Refused(ERROR_INVALID_HANDLE, detail);
    HANDLE opened = nullptr;
    DWORD error = OpenInFolder(m_folder.Get(), name, length, opened);
    CKernelHandle handle(opened);
    if (error != ERROR_SUCCESS) return Refused(error, detail);

    std::wstring actual = longpath::FinalPathOf(handle.Get(), m_folderPath);
    if (actual.empty())
    {
        detail = "无法确定实际位置（错误 " + std::to_string(GetLastError()) + "）";
        return kFailed;
    }
    m_expected.assign(m_folderPath).append(1, L'\\').append(name, length);
    if (!longpath::Equal(actual, m_expected))
    {
        detail = "实际为 " + CEngineLogWriter::Ansi(actual);
        return kElsewhere;
    }

    bool cleared = false;
    if (attributes & FILE_ATTRIBUTE_READONLY)
    {
        if (!SetAttributes(handle.Get(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        {
            error = GetLastError();
            detail = "无法去除只读属性（错误 " + std::to_string(error) + "）";
            return FromError(error);
        }
        cleared = true;
    }
    if (MarkForDeletion(handle.Get())) return kDeleted;
    error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && !cleared)
    {
        // Made read-only after the scan saw it.
        DWORD now = CurrentAttributes(handle.Get());
        if ((now & FILE_ATTRIBUTE_READONLY) && SetAttributes(handle.Get(), now & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        {
            if (MarkForDeletion(handle.Get())) return kDeleted;
            error = GetLastError();
            SetAttributes(handle.Get(), now);
        }
    }
    else if (cleared)
    {
        SetAttributes(handle.Get(), attributes);
    }
    return Refused(error, detail);
}
