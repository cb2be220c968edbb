// Run-item enumeration client of the boot speed-up page and of the check-up: every startup item,
// task and service goes to the owner's window as worker request 21, the end as request 22; startup
// items get their program icon on the way.
#pragma once

#include <windows.h>

#include <string>
#include <unordered_set>

#include "interfaces/MVOptimize.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/EnumRunCallBackNull.h"
#include "youhuajiashu/RunOptLoader.h"

class CZazovavaRun : public IEnumRunCallBackNull
{
public:
    explicit CZazovavaRun(CRunOptLoader* loader = nullptr);
    virtual ~CZazovavaRun();

    virtual int OnRunItem(const RunItemRecord* item) override;
    virtual void OnScanEnd() override;
    virtual void OnRestoreEnd() override;

    void StartScan();
    int GetCount(int category);
    int SetRunState(int enable, RunItemRecord* item);
    int Delete(RunItemRecord* item);
    void AttachEngine();
    void ReleaseEngine();
    int ExpectedCount();

    HWND m_hWnd = nullptr;
    int m_nExpected = 0;
    void* m_pTarget = nullptr;
    IRunOptEng* m_pRunEng = nullptr;

private:
    // The first item of a program in this scan writes its icon; later items of the same program
    // would write the same file again.
    bool FirstOfProgram(const CString& program);

    // The icon library is held from the first icon of a scan to the scan's end.
    void HoldIconLibrary();
    void ReleaseIconLibrary();

    ComScope m_com;
    CRunOptLoader* m_loader;
    CriticalSection m_lock;  // expected count, programs whose icon this scan wrote, the held library
    std::unordered_set<std::wstring> m_iconPrograms;
    CLibraryHandle m_iconLibrary;
};
