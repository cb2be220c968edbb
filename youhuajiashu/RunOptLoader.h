// Loads the optimiser library once per process and hands out its engines.
#pragma once

#include "interfaces/MVOptimize.h"
#include "platform/HandleOwners.h"
#include "platform/String.h"

class CRunOptLoader
{
public:
    // folder empty: the bare name, found by the platform's library search.
    explicit CRunOptLoader(const CString& folder);
    virtual ~CRunOptLoader() = default;
    CRunOptLoader(const CRunOptLoader&) = delete;
    CRunOptLoader& operator=(const CRunOptLoader&) = delete;

    bool IsLoaded() const { return m_module.IsLoaded(); }

    // An engine is handed out only when its library can also take it back: Get and Free come as a
    // pair, so a client never holds an engine it cannot free. Free ignores null.
    IRunOptEng* GetRunEngine() const;
    void FreeRunEngine(IRunOptEng* engine) const;
    ISysOptEng* GetSysEngine() const;
    void FreeSysEngine(ISysOptEng* engine) const;

    CLibraryHandle m_module;
    PFN_DllGetRunOptEng DllGetRunOptEng = nullptr;
    PFN_DllFreeRunOptEng DllFreeRunOptEng = nullptr;
    PFN_DllGetSysOptEng DllGetSysOptEng = nullptr;
    PFN_DllFreeSysOptEng DllFreeSysOptEng = nullptr;
};

// The process-wide loader, built on the first call with that call's folder. It is never released:
// its library stays loaded to the very end of the process, since a thread that may call into it can
// outlive every orderly step of the exit.
CRunOptLoader* GetRunOptLoader(const CString& folder);
