#include "youhuajiashu/RunOptLoader.h"

namespace {

template <typename Fn>
Fn Entry(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CRunOptLoader::CRunOptLoader(const CString& folder)
{
    CString path = folder.IsEmpty() ? CString(L"MVOptimize.dll") : folder + L"\\MVOptimize.dll";
    m_module.Reset(LoadLibraryW(path));
    if (!m_module.IsLoaded()) return;
    auto getRun = Entry<PFN_DllGetRunOptEng>(m_module.Get(), "DllGetRunOptEng");
    auto freeRun = Entry<PFN_DllFreeRunOptEng>(m_module.Get(), "DllFreeRunOptEng");
    auto getSys = Entry<PFN_DllGetSysOptEng>(m_module.Get(), "DllGetSysOptEng");
    auto freeSys = Entry<PFN_DllFreeSysOptEng>(m_module.Get(), "DllFreeSysOptEng");
    if (getRun && freeRun)
    {
        DllGetRunOptEng = getRun;
        DllFreeRunOptEng = freeRun;
    }
    if (getSys && freeSys)
    {
        DllGetSysOptEng = getSys;
        DllFreeSysOptEng = freeSys;
    }
}

IRunOptEng* CRunOptLoader::GetRunEngine() const
{
    return DllGetRunOptEng ? DllGetRunOptEng(kOptimiserVersion) : nullptr;
}

void CRunOptLoader::FreeRunEngine(IRunOptEng* engine) const
{
    if (engine && DllFreeRunOptEng) DllFreeRunOptEng(engine);
}

ISysOptEng* CRunOptLoader::GetSysEngine() const
{
    return DllGetSysOptEng ? DllGetSysOptEng(kOptimiserVersion) : nullptr;
}

void CRunOptLoader::FreeSysEngine(ISysOptEng* engine) const
{
    if (engine && DllFreeSysOptEng) DllFreeSysOptEng(engine);
}

CRunOptLoader* GetRunOptLoader(const CString& folder)
{
    // Built once, thread-safely, and never destroyed: the library stays loaded until the process
    // has ended. At exit, statics are destroyed while other threads still run, and an engine's pass
    // that outran the exit's bounded join may still be running code of the library, or be about to
    // return into it; the system unloads it only after every thread has gone.
    static CRunOptLoader* const loader = new CRunOptLoader(folder);
    return loader;
}
