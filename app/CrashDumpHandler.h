#pragma once
// Writes a minidump of the process when it crashes: on an unhandled exception, when the C runtime
// reports an invalid parameter, and on a pure virtual call (which the C++ runtime turns into
// std::terminate). Everything a crash needs is obtained at install time: a writer thread that
// loads dbghelp's dump writer and then waits for work. The thread that crashed only hands its
// exception record to the writer and waits, so a crash on an exhausted stack (a stack overflow)
// still gets its dump. The first crash wins; a second thread that crashes meanwhile waits for the
// process to end. Once the callback has run the process ends with the exception code, so no
// system crash dialog follows.
//
// The dump is "<folder>\<id>.dmp", id a new GUID in lower case (8-4-4-4-12, no braces).
#include <windows.h>

#include <dbghelp.h>

#include <string>
#include <vector>

#include "platform/HandleOwners.h"

class CCrashDumpHandler
{
public:
    enum HandlerKind
    {
        kHandleException = 1,
        kHandleInvalidParameter = 2,
        kHandlePureCall = 4,
        kHandleAll = 7,
    };
    // Runs before the dump is written; false skips it. Not used by the program (null).
    using Filter = bool (*)(void* pContext, EXCEPTION_POINTERS* pExceptionInfo);
    // Runs on the writer thread once the dump is written (or failed); returns whether it handled
    // the crash.
    using MinidumpCallback = bool (*)(const wchar_t* pszDumpFolder, const wchar_t* pszDumpId, void* pContext,
                                      EXCEPTION_POINTERS* pExceptionInfo, void* pAssertion, bool bSucceeded);

    // One handler per process: a second one replaces the first until it goes.
    CCrashDumpHandler(const std::wstring& strDumpFolder, Filter pfnFilter, MinidumpCallback pfnCallback,
                      void* pContext, int nHandlerKinds);
    ~CCrashDumpHandler();
    CCrashDumpHandler(const CCrashDumpHandler&) = delete;
    CCrashDumpHandler& operator=(const CCrashDumpHandler&) = delete;

    // True when the writer thread runs (a dump library it cannot load makes every dump fail).
    bool IsReady() const { return m_writerThread.IsValid(); }
    const std::wstring& DumpFolder() const { return m_strDumpFolder; }

    // A new dump id: lower-case GUID text without braces.
    static std::wstring NewDumpId();
    // A pure virtual call: handled (the process ends) when the installed handler takes pure calls;
    // returns otherwise.
    static void ReportPureCall();

private:
    struct Request
    {
        EXCEPTION_POINTERS* pExceptionInfo;
        DWORD dwThreadId;
    };

    static LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* pExceptionInfo);
    static void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t);
    static void __cdecl OnPureCall();
    static void OnTerminate();
    static DWORD WINAPI WriterThread(LPVOID pSelf);
    // Called on the crashing thread with as little stack as possible; never returns.
    [[noreturn]] void HandOverAndEnd(EXCEPTION_POINTERS* pExceptionInfo);
    // Builds an exception record for a crash that raised none, then hands it over.
    [[noreturn]] static void CrashWithoutException(DWORD dwCode);
    using PFN_MiniDumpWriteDump = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                                PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
    // On the writer thread, with the dump writer it loaded (null when it could not).
    void WriteDump(PFN_MiniDumpWriteDump pfnWrite);

    std::wstring m_strDumpFolder;
    Filter m_pfnFilter;
    MinidumpCallback m_pfnCallback;
    void* m_pContext;
    int m_nKinds;

    CKernelHandle m_requestEvent;  // auto-reset: a crash (or the stop) is waiting
    CKernelHandle m_doneEvent;     // manual-reset: the dump and the callback are done
    CKernelHandle m_writerThread;
    volatile LONG m_nClaimed = 0;
    volatile LONG m_nStop = 0;
    Request m_request = {};

    struct RuntimeHooks
    {
        HMODULE hRuntime;
        void* pfnPreviousInvalidParameter;
        void* pfnPreviousPureCall;
    };

    LPTOP_LEVEL_EXCEPTION_FILTER m_pfnPreviousFilter = nullptr;
    std::vector<RuntimeHooks> m_runtimes;  // C runtimes loaded at install time
    void (*m_pfnPreviousTerminate)() = nullptr;
    CCrashDumpHandler* m_pPrevious = nullptr;
};
