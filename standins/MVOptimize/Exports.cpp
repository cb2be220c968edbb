// The library's four entry points. Engines are handed out for version 6 only; freeing an engine
// stops its passes and joins their threads first.
#include <new>

#include "interfaces/MVOptimize.h"
#include "standins/MVOptimize/RunOptEngine.h"
#include "standins/MVOptimize/SysOptEngine.h"

extern "C" {

__declspec(dllexport) IRunOptEng* __cdecl DllGetRunOptEng(int version)
{
    if (version != kOptimiserVersion) return nullptr;
    return new (std::nothrow) mvopt::RunOptEngine;
}

__declspec(dllexport) void __cdecl DllFreeRunOptEng(IRunOptEng* engine)
{
    auto* e = static_cast<mvopt::RunOptEngine*>(engine);
    if (!e) return;
    e->Close();
    delete e;
}

__declspec(dllexport) ISysOptEng* __cdecl DllGetSysOptEng(int version)
{
    if (version != kOptimiserVersion) return nullptr;
    return new (std::nothrow) mvopt::SysOptEngine;
}

__declspec(dllexport) void __cdecl DllFreeSysOptEng(ISysOptEng* engine)
{
    auto* e = static_cast<mvopt::SysOptEngine*>(engine);
    if (!e) return;
    e->Close();
    delete e;
}

}  // extern "C"
