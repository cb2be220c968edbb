#include "standins/ZIRoravUdere/SafeDeleter.h"

#include <windows.h>

#include "platform/HandleOwners.h"

namespace {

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

CSafeDeleter::Outcome CSafeDeleter::FromPlace(CCheckedFolder::Place place) const
{
    switch (place)
    {
    case CCheckedFolder::kHere: return kDeleted;
    case CCheckedFolder::kElsewhere: return kElsewhere;
    case CCheckedFolder::kNotOpened: return FromError(m_folder.Error());
    default: return kFailed;
    }
}

CSafeDeleter::Outcome CSafeDeleter::OpenFolder(const std::wstring& folder, const std::wstring& root,
                                               std::string& detail)
{
    return FromPlace(m_folder.Open(folder, root, detail));
}

CSafeDeleter::Outcome CSafeDeleter::Delete(const wchar_t* name, size_t length, DWORD attributes,
                                           std::string& detail)
{
    CKernelHandle handle;
    CCheckedFolder::Place place = m_folder.OpenFile(name, length, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                                    0, handle, detail);
    if (place != CCheckedFolder::kHere) return FromPlace(place);

    DWORD error;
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
