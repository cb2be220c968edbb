// Seeds of the test prefix for the optimiser library's tests, each removed again by its destructor:
// a program file, Run values, Startup shortcuts, scheduled tasks and services.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/String.h"

CString WindowsPath(const wchar_t* name);
// A service's start type, 0xFFFFFFFF when it is missing; and a change of it.
DWORD ServiceStartType(const CString& name);
bool SetServiceStartType(const CString& name, DWORD startType);

class ProgramFileSeed
{
public:
    explicit ProgramFileSeed(const CString& path);  // a copy of notepad.exe
    ~ProgramFileSeed();
    CString path;
};

class RunValueSeed
{
public:
    RunValueSeed(HKEY root, REGSAM view, const CString& name, DWORD type, const std::vector<BYTE>& data);
    RunValueSeed(HKEY root, REGSAM view, const CString& name, const CString& text, DWORD type = REG_SZ);
    ~RunValueSeed();
    bool InRunKey() const;
    bool ReadRun(DWORD& type, std::vector<BYTE>& data) const;
    HKEY root;
    REGSAM view;
    CString name;
};

class ShortcutSeed
{
public:
    ShortcutSeed(const CString& fileName, const CString& target, const CString& arguments);
    ~ShortcutSeed();
    CString path;  // in the user's Startup folder
};

class TaskSeed
{
public:
    // Registers `xml` as task `name` in folder "\EngTests". Wine's scheduler makes its own service
    // ("Schedule") start with the system when a first task is registered: the seed that saw that
    // happen puts the start type back when it goes, and the last seed takes the folder with it.
    TaskSeed(const CString& name, const CString& xml);
    ~TaskSeed();
    bool ok = false;
    CString name;
    // -1 when missing, else 0 or 1 from the registered definition.
    int Enabled() const;

private:
    DWORD m_schedulerStartBefore = 0xFFFFFFFF;
    bool m_changedScheduler = false;
};

class ServiceSeed
{
public:
    ServiceSeed(const CString& name, const CString& display, const CString& binary, DWORD startType);
    ~ServiceSeed();
    DWORD StartType() const;  // 0xFFFFFFFF when missing
    bool ok = false;
    CString name;
};

CString ExecTaskXml(const CString& command, const CString& arguments);
