#include "standins/ZIRoravUdere/SafeDeleter.h"

#include <windows.h>

#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/LongPath.h"

namespace {

CSafeDeleter::Outcome FromError(DWORD error) {
    switch (error) {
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

bool SetAttributes(HANDLE file, DWORD attributes) {
    FILE_BASIC_INFO info = {};
    // 0 would mean "leave as is"; NORMAL is the value for "no attribute".
    info.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info) != FALSE;
}

DWORD CurrentAttributes(HANDLE file) {
    FILE_BASIC_INFO info = {};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return 0;
    return info.FileAttributes;
}

bool MarkForDeletion(HANDLE file) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

}  // namespace

const char* CSafeDeleter::Reason(Outcome outcome) {
    switch (outcome) {
    case kDeleted: return "已删除";
    case kInUse: return "文件正被占用";
    case kVanished: return "文件已不存在";
    case kDenied: return "拒绝访问";
    case kElsewhere: return "实际位置不在清理目录内";
    default: return "删除失败";
    }
}

CSafeDeleter::Outcome CSafeDeleter::Delete(const std::wstring& path, DWORD attributes, const std::wstring& root,
                                           std::string& detail) {
    detail.clear();
    CKernelHandle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.IsValid()) {
        DWORD error = GetLastError();
        detail = "错误 " + std::to_string(error);
        return FromError(error);
    }
    std::wstring actual = longpath::FinalPathOf(handle.Get(), root);
    if (actual.empty()) {
        detail = "无法确定实际位置（错误 " + std::to_string(GetLastError()) + "）";
        return kFailed;
    }
    if (!longpath::IsBelow(actual, root) || !longpath::Equal(actual, path)) {
        detail = "实际为 " + CEngineLogWriter::Ansi(actual);
        return kElsewhere;
    }

    bool cleared = false;
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        if (!SetAttributes(handle.Get(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
            DWORD error = GetLastError();
            detail = "无法去除只读属性（错误 " + std::to_string(error) + "）";
            return FromError(error);
        }
        cleared = true;
    }
    if (MarkForDeletion(handle.Get())) return kDeleted;
    DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && !cleared) {
        // Made read-only after the scan saw it.
        DWORD now = CurrentAttributes(handle.Get());
        if ((now & FILE_ATTRIBUTE_READONLY) && SetAttributes(handle.Get(), now & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
            if (MarkForDeletion(handle.Get())) return kDeleted;
            error = GetLastError();
            SetAttributes(handle.Get(), now);
        }
    } else if (cleared) {
        SetAttributes(handle.Get(), attributes);
    }
    detail = "错误 " + std::to_string(error);
    return FromError(error);
}
