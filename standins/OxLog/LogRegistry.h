// Which file each module writes to. Files are opened once per path (compared ignoring case) and
// shared by every module announced on them; lines of unannounced modules go to the file of the
// latest successful announcement, or to operate.log in the program folder (beside this library)
// before there was one.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standins/OxLog/LogFile.h"

namespace oxlog {

class LogRegistry
{
public:
    static LogRegistry& Instance();
    void Announce(const char* path, const char* module);
    LogFile* FileFor(const char* module);
    // Called when the library is unloaded by FreeLibrary; never at process exit.
    void CloseAll();

private:
    LogFile* OpenShared(const std::wstring& path);
    LogFile* DefaultFile();

    SRWLOCK lock_ = SRWLOCK_INIT;
    std::vector<std::unique_ptr<LogFile>> files_;
    std::map<std::string, LogFile*, std::less<>> modules_;  // looked up by the caller's text, no copy
    LogFile* latest_ = nullptr;
    LogFile* default_ = nullptr;
};

}  // namespace oxlog
