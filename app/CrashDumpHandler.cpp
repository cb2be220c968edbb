#include "app/CrashDumpHandler.h"

#include <dbghelp.h>
#include <objbase.h>
#include <stdlib.h>

#include <cwchar>
#include <exception>

namespace {

// The system and runtime hooks carry no context of their own.
CCrashDumpHandler* s_pCurrent = nullptr;

using PFN_SetInvalidParameterHandler = _invalid_parameter_handler(__cdecl*)(_invalid_parameter_handler);
using PFN_SetPureCallHandler = _purecall_handler(__cdecl*)(_purecall_handler);

// Invalid parameters and pure calls are reported by a C runtime to the handlers set in that same
// runtime. The program's own runtime may not offer the setters (older system runtimes do not), and
// other runtimes may be loaded beside it, so the handlers go into every runtime of the process that
// offers them.
const wchar_t* const kRuntimeNames[] = {L"msvcrt.dll", L"ucrtbase.dll", L"msvcr120.dll", L"msvcr110.dll",
                                        L"msvcr100.dll", L"msvcr90.dll", L"msvcr80.dll"};

template <typename T>
T RuntimeEntry(HMODULE hRuntime, const char* pszName)
{
    return hRuntime ? reinterpret_cast<T>(::GetProcAddress(hRuntime, pszName)) : nullptr;
}

const DWORD kStatusInvalidParameter = 0xC000000D;
const DWORD kStatusNoncontinuable = 0xC0000025;

}  // namespace

CCrashDumpHandler::CCrashDumpHandler(const std::wstring& strDumpFolder, Filter pfnFilter, MinidumpCallback pfnCallback,
                                     void* pContext, int nHandlerKinds)
    : m_strDumpFolder(strDumpFolder),
      m_pfnFilter(pfnFilter),
      m_pfnCallback(pfnCallback),
      m_pContext(pContext),
      m_nKinds(nHandlerKinds),
      m_requestEvent(::CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_doneEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (m_requestEvent.IsValid() && m_doneEvent.IsValid())
        m_writerThread.Reset(::CreateThread(nullptr, 64 * 1024, &CCrashDumpHandler::WriterThread, this, 0, nullptr));

    m_pPrevious = s_pCurrent;
    s_pCurrent = this;
    if (m_nKinds & kHandleException)
        m_pfnPreviousFilter = ::SetUnhandledExceptionFilter(&CCrashDumpHandler::OnUnhandledException);
    for (const wchar_t* pszRuntime : kRuntimeNames)
    {
        HMODULE hRuntime = ::GetModuleHandleW(pszRuntime);
        if (!hRuntime)
            continue;
        RuntimeHooks hooks = {hRuntime, nullptr, nullptr};
        auto pfnSetIph = RuntimeEntry<PFN_SetInvalidParameterHandler>(hRuntime, "_set_invalid_parameter_handler");
        if ((m_nKinds & kHandleInvalidParameter) && pfnSetIph)
            hooks.pfnPreviousInvalidParameter = reinterpret_cast<void*>(pfnSetIph(&CCrashDumpHandler::OnInvalidParameter));
        auto pfnSetPure = RuntimeEntry<PFN_SetPureCallHandler>(hRuntime, "_set_purecall_handler");
        if ((m_nKinds & kHandlePureCall) && pfnSetPure)
            hooks.pfnPreviousPureCall = reinterpret_cast<void*>(pfnSetPure(&CCrashDumpHandler::OnPureCall));
        m_runtimes.push_back(hooks);
    }
    if (m_nKinds & kHandlePureCall)
    {
        // A pure call in code of this compiler ends in std::terminate.
        m_pfnPreviousTerminate = std::set_terminate(&CCrashDumpHandler::OnTerminate);
    }
}

CCrashDumpHandler::~CCrashDumpHandler()
{
    if (m_nKinds & kHandleException)
        ::SetUnhandledExceptionFilter(m_pfnPreviousFilter);
    for (const RuntimeHooks& hooks : m_runtimes)
    {
        auto pfnSetIph = RuntimeEntry<PFN_SetInvalidParameterHandler>(hooks.hRuntime, "_set_invalid_parameter_handler");
        if ((m_nKinds & kHandleInvalidParameter) && pfnSetIph)
            pfnSetIph(reinterpret_cast<_invalid_parameter_handler>(hooks.pfnPreviousInvalidParameter));
        auto pfnSetPure = RuntimeEntry<PFN_SetPureCallHandler>(hooks.hRuntime, "_set_purecall_handler");
        if ((m_nKinds & kHandlePureCall) && pfnSetPure)
            pfnSetPure(reinterpret_cast<_purecall_handler>(hooks.pfnPreviousPureCall));
    }
    if (m_nKinds & kHandlePureCall)
    {
        std::set_terminate(m_pfnPreviousTerminate);
    }
    if (s_pCurrent == this)
        s_pCurrent = m_pPrevious;

    if (m_writerThread.IsValid())
    {
        ::InterlockedExchange(&m_nStop, 1);
        ::SetEvent(m_requestEvent.Get());
        ::WaitForSingleObject(m_writerThread.Get(), 2000);
    }
}

std::wstring CCrashDumpHandler::NewDumpId()
{
    GUID guid = {};
    if (FAILED(::CoCreateGuid(&guid)))
        return std::wstring();
    wchar_t text[40];
    swprintf(text, 40, L"%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", static_cast<unsigned long>(guid.Data1),
             guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4],
             guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

LONG WINAPI CCrashDumpHandler::OnUnhandledException(EXCEPTION_POINTERS* pExceptionInfo)
{
    CCrashDumpHandler* self = s_pCurrent;
    if (!self || !self->IsReady())
        return EXCEPTION_CONTINUE_SEARCH;
    self->HandOverAndEnd(pExceptionInfo);
}

void __cdecl CCrashDumpHandler::OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int,
                                                   uintptr_t)
{
    CrashWithoutException(kStatusInvalidParameter);
}

void __cdecl CCrashDumpHandler::OnPureCall() { CrashWithoutException(kStatusNoncontinuable); }

void CCrashDumpHandler::ReportPureCall()
{
    CCrashDumpHandler* self = s_pCurrent;
    if (self && (self->m_nKinds & kHandlePureCall))
        CrashWithoutException(kStatusNoncontinuable);
}

void CCrashDumpHandler::OnTerminate() { CrashWithoutException(kStatusNoncontinuable); }

void CCrashDumpHandler::CrashWithoutException(DWORD dwCode)
{
    CCrashDumpHandler* self = s_pCurrent;
    CONTEXT context;
    ::RtlCaptureContext(&context);
    EXCEPTION_RECORD record = {};
    record.ExceptionCode = dwCode;
    record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
#if defined(_M_X64) || defined(__x86_64__)
    record.ExceptionAddress = reinterpret_cast<PVOID>(context.Rip);
#else
    record.ExceptionAddress = reinterpret_cast<PVOID>(context.Eip);
#endif
    EXCEPTION_POINTERS pointers = {&record, &context};
    if (self && self->IsReady())
        self->HandOverAndEnd(&pointers);
    ::TerminateProcess(::GetCurrentProcess(), dwCode);
    for (;;)
        ::Sleep(INFINITE);
}

void CCrashDumpHandler::HandOverAndEnd(EXCEPTION_POINTERS* pExceptionInfo)
{
    DWORD dwCode = pExceptionInfo && pExceptionInfo->ExceptionRecord ? pExceptionInfo->ExceptionRecord->ExceptionCode : 1;
    // The writer itself crashed: nobody is left to write.
    if (::GetThreadId(m_writerThread.Get()) == ::GetCurrentThreadId())
        ::TerminateProcess(::GetCurrentProcess(), dwCode);
    // One dump per process: later crashes wait for the first to end the process.
    if (::InterlockedCompareExchange(&m_nClaimed, 1, 0) != 0)
    {
        for (;;)
            ::Sleep(INFINITE);
    }
    m_request.pExceptionInfo = pExceptionInfo;
    m_request.dwThreadId = ::GetCurrentThreadId();
    ::SetEvent(m_requestEvent.Get());
    ::WaitForSingleObject(m_doneEvent.Get(), INFINITE);
    ::TerminateProcess(::GetCurrentProcess(), dwCode);
    for (;;)
        ::Sleep(INFINITE);
}

DWORD WINAPI CCrashDumpHandler::WriterThread(LPVOID pSelf)
{
    auto* self = static_cast<CCrashDumpHandler*>(pSelf);
    // Loading the dump library takes long enough under some systems to hold up the window that
    // installs the handler; here it costs nobody a wait. A crash that comes first is queued on the
    // request event and written as soon as the library is in.
    CLibraryHandle dbgHelp(::LoadLibraryW(L"dbghelp.dll"));
    auto pfnWrite = dbgHelp.IsLoaded()
                        ? reinterpret_cast<PFN_MiniDumpWriteDump>(::GetProcAddress(dbgHelp.Get(), "MiniDumpWriteDump"))
                        : nullptr;
    for (;;)
    {
        ::WaitForSingleObject(self->m_requestEvent.Get(), INFINITE);
        if (self->m_nStop)
            return 0;
        if (self->m_nClaimed)
        {
            self->WriteDump(pfnWrite);
            ::SetEvent(self->m_doneEvent.Get());
        }
    }
}

void CCrashDumpHandler::WriteDump(PFN_MiniDumpWriteDump pfnWrite)
{
    EXCEPTION_POINTERS* pExceptionInfo = m_request.pExceptionInfo;
    if (m_pfnFilter && !m_pfnFilter(m_pContext, pExceptionInfo))
        return;
    std::wstring strId = NewDumpId();
    std::wstring strPath = m_strDumpFolder.empty() ? strId + L".dmp" : m_strDumpFolder + L"\\" + strId + L".dmp";
    bool bSucceeded = false;
    if (!strId.empty())
    {
        CKernelHandle file(::CreateFileW(strPath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.IsValid() && pfnWrite)
        {
            MINIDUMP_EXCEPTION_INFORMATION info = {};
            info.ThreadId = m_request.dwThreadId;
            info.ExceptionPointers = pExceptionInfo;
            info.ClientPointers = FALSE;
            bSucceeded = pfnWrite(::GetCurrentProcess(), ::GetCurrentProcessId(), file.Get(), MiniDumpNormal,
                                  pExceptionInfo ? &info : nullptr, nullptr, nullptr) != FALSE;
            file.Close();
            if (!bSucceeded)
                ::DeleteFileW(strPath.c_str());
        }
    }
    if (m_pfnCallback)
        m_pfnCallback(m_strDumpFolder.c_str(), strId.c_str(), m_pContext, pExceptionInfo, nullptr, bSucceeded);
}

// This compiler's tables point pure slots at __cxa_pure_virtual, which the runtime DLL does not
// supply to an executable here (the slot would stay null and the call would land at address 0). The
// program's own definition reports the pure call like the runtime's would, through std::terminate.
extern "C" void __cxa_pure_virtual()
{
    CCrashDumpHandler::ReportPureCall();
    static const char kMessage[] = "pure virtual method called\n";
    DWORD dwWritten = 0;
    ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kMessage, sizeof(kMessage) - 1, &dwWritten, nullptr);
    std::terminate();
}
