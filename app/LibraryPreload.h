#pragma once
// A system library loaded on a thread of its own while the window thread does other work, for a
// library whose load is slow but does not need the window thread: the default crypto provider,
// whose load starts Wine's TLS library. It is loaded from the system folder only, never from the
// program's folder or the search path.
#include <windows.h>

#include <memory>
#include <string>

#include "platform/WorkerThread.h"

class CLibraryPreload
{
public:
    // pszName: the library's file name in the system folder.
    explicit CLibraryPreload(const wchar_t* pszName);
    // Waits for the load (bounded) and frees the library unless it was taken.
    ~CLibraryPreload();
    CLibraryPreload(const CLibraryPreload&) = delete;
    CLibraryPreload& operator=(const CLibraryPreload&) = delete;

    // Waits for the load (bounded) and hands the module over, loading it on the calling thread
    // when no thread could be made or the wait ran out; null when it cannot be loaded. Once only.
    HMODULE Take();

    static constexpr DWORD kWaitMs = 10000;

private:
    // Shared with the thread, which may outlive a wait that ran out.
    struct Load
    {
        std::wstring strPath;       // full name; empty when the system folder could not be read
        HMODULE hModule = nullptr;  // written by the thread before it ends
    };
    std::shared_ptr<Load> m_pLoad;
    CWorkerThread m_thread;
};
