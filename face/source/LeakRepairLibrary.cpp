/*
 * Loads the engine library once and looks up its two exports, keeping both pointers or neither, so
 * GetTask and FreeTask do nothing until Load has succeeded.
 */
#include "face/source/LeakRepairLibrary.h"

BOOL CLeakRepairLibrary::Load(const CString& strFolder)
{
    if (m_pfnGet && m_pfnFree)
        return TRUE;
    // A module loaded earlier whose exports were missing is kept, and a later call only repeats
    // the lookups.
    if (!m_module.IsLoaded())
    {
        CString strPath = strFolder + kFileName;
        // The altered search path makes the library's own imports resolve from its folder too.
        m_module.Reset(::LoadLibraryExW(strPath.GetString(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    }
    if (!m_module.IsLoaded())
        return FALSE;
    m_pfnGet = reinterpret_cast<PFN_GetLeakRepairTask>(
        reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), "GetLeakRepairTask")));
    m_pfnFree = reinterpret_cast<PFN_FreeLeakRepairTask>(
        reinterpret_cast<void*>(::GetProcAddress(m_module.Get(), "FreeLeakRepairTask")));
    if (!m_pfnGet || !m_pfnFree)
    {
        m_pfnGet = nullptr;
        m_pfnFree = nullptr;
        return FALSE;
    }
    return TRUE;
}

ILeakRepairTask* CLeakRepairLibrary::GetTask() const
{
    return m_pfnGet ? m_pfnGet() : nullptr;
}

void CLeakRepairLibrary::FreeTask(ILeakRepairTask* pTask) const
{
    if (pTask && m_pfnFree)
        m_pfnFree(pTask);
}
