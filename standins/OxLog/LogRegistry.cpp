#include "standins/OxLog/LogRegistry.h"

#include "standins/OxLog/SrwLock.h"

namespace oxlog {
namespace {

HANDLE OpenForAppend(const std::wstring& path)
{
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring FoldCase(std::wstring s)
{
    if (!s.empty()) CharLowerBuffW(&s[0], DWORD(s.size()));
    return s;
}

// The full name of this library's module, or of the program's image when `image` is set; empty when
// it cannot be read.
std::wstring FullName(bool image)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&FullName), &self);
    std::wstring path(MAX_PATH, L'\0');
    for (;;)
    {
        DWORD n = DWORD(path.size());
        if (image)
        {
            if (!QueryFullProcessImageNameW(GetCurrentProcess(), 0, &path[0], &n))
                n = GetLastError() == ERROR_INSUFFICIENT_BUFFER ? DWORD(path.size()) : 0;
        }
        else
        {
            n = GetModuleFileNameW(self, &path[0], DWORD(path.size()));
        }
        if (n == 0) return std::wstring();
        if (n < path.size())
        {
            path.resize(n);
            return path;
        }
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

// The program folder, beside which this library lies: from the program's image name, the path it
// was started by; from this library's own name when that cannot be read (a start through a path
// without a drive gives every module a relative name, which names no file from here).
std::wstring ProgramFolder()
{
    std::wstring path = FullName(true);
    if (path.empty()) path = FullName(false);
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring AnsiPathToWide(const char* path)
{
    int n = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (n <= 1) return std::wstring();
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, &out[0], n);
    out.resize(size_t(n - 1));
    return out;
}

}  // namespace

LogRegistry& LogRegistry::Instance()
{
    // Never destroyed: threads may still log while the process ends.
    static LogRegistry* registry = new LogRegistry();
    return *registry;
}

void LogRegistry::Announce(const char* path, const char* module)
{
    if (!path || !*path) return;
    std::wstring wide = AnsiPathToWide(path);
    if (wide.empty()) return;
    ExclusiveLock hold(lock_);
    LogFile* file = OpenShared(wide);
    if (!file) return;
    latest_ = file;
    modules_[module ? module : ""] = file;
}

LogFile* LogRegistry::OpenShared(const std::wstring& path)
{
    std::wstring key = FoldCase(path);
    for (auto& f : files_)
        if (f->Key() == key) return f.get();
    HANDLE h = OpenForAppend(path);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    files_.push_back(std::make_unique<LogFile>(key, h));
    return files_.back().get();
}

LogFile* LogRegistry::DefaultFile()
{
    if (!default_) default_ = OpenShared(ProgramFolder() + L"operate.log");
    return default_;
}

LogFile* LogRegistry::FileFor(const char* module)
{
    {
        SharedLock hold(lock_);
        if (module && *module)
        {
            auto it = modules_.find(module);
            if (it != modules_.end()) return it->second;
        }
        if (latest_) return latest_;
        if (default_) return default_;
    }
    ExclusiveLock hold(lock_);
    return latest_ ? latest_ : DefaultFile();
}

void LogRegistry::CloseAll()
{
    modules_.clear();
    latest_ = default_ = nullptr;
    files_.clear();
}

}  // namespace oxlog
