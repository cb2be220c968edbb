// Child program of the crash tests: installs the program's crash handler with the dump folder it is
// given, then crashes in the way it is told.
//   app_crash_probe <access|overflow|purecall|invalid|twothreads> <dump folder>
#include <windows.h>

#include <cwchar>

#include "app/DuiHandlerMain.h"

namespace {

struct Base
{
    Base();
    virtual ~Base() = default;
    virtual void Pure() = 0;
};

__attribute__((noinline)) void CallPure(Base* p) { p->Pure(); }

// While the base part is being built, the object's table is the base's, whose slot is the runtime's
// pure-call stub.
Base::Base() { CallPure(this); }

struct Derived : Base
{
    void Pure() override {}
};

volatile int* volatile g_null = nullptr;

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    return Recurse(depth + 1) + frame[0];
}

HANDLE g_go = nullptr;

DWORD WINAPI CrashOnSignal(LPVOID)
{
    WaitForSingleObject(g_go, INFINITE);
    *g_null = 1;
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    const wchar_t* mode = argv[1];
    // The runtime whose secure functions report an invalid parameter (the system's own msvcrt may
    // only fail them with EINVAL): it is in the process before the handler is installed.
    HMODULE hUcrt = wcscmp(mode, L"invalid") == 0 ? LoadLibraryW(L"ucrtbase.dll") : nullptr;
    CDuiHandlerMain::InstallCrashHandler(argv[2]);
    if (wcscmp(mode, L"access") == 0)
    {
        *g_null = 1;
    }
    else if (wcscmp(mode, L"overflow") == 0)
    {
        return Recurse(0);
    }
    else if (wcscmp(mode, L"purecall") == 0)
    {
        Derived d;
    }
    else if (wcscmp(mode, L"invalid") == 0)
    {
        using StrcpyS = int(__cdecl*)(char*, size_t, const char*);
        auto pfn = reinterpret_cast<StrcpyS>(GetProcAddress(hUcrt, "strcpy_s"));
        if (!pfn)
            return 3;
        pfn(nullptr, 10, "crash");
    }
    else if (wcscmp(mode, L"twothreads") == 0)
    {
        g_go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE threads[2] = {CreateThread(nullptr, 0, CrashOnSignal, nullptr, 0, nullptr),
                             CreateThread(nullptr, 0, CrashOnSignal, nullptr, 0, nullptr)};
        Sleep(100);
        SetEvent(g_go);
        WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    }
    return 4;
}
