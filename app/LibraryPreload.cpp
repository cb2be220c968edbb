#include "app/LibraryPreload.h"

namespace {

// The library's full name in the system folder; empty when that folder cannot be read. A bare name
// would be looked for in the program's folder (and the search path's) before the system's.
std::wstring InSystemFolder(const wchar_t* pszName)
{
    wchar_t szFolder[MAX_PATH] = {};
    const UINT nLength = ::GetSystemDirectoryW(szFolder, MAX_PATH);
    if (nLength == 0 || nLength >= MAX_PATH)
        return std::wstring();
    return std::wstring(szFolder, nLength) + L"\\" + pszName;
}

// Loads by full name only: an empty name loads nothing.
HMODULE LoadByFullName(const std::wstring& strPath)
{
    return strPath.empty() ? nullptr : ::LoadLibraryW(strPath.c_str());
}

}  // namespace

CLibraryPreload::CLibraryPreload(const wchar_t* pszName) : m_pLoad(std::make_shared<Load>())
{
    m_pLoad->strPath = InSystemFolder(pszName);
    m_thread.Start([pLoad = m_pLoad] { pLoad->hModule = LoadByFullName(pLoad->strPath); }, 64 * 1024);
}

CLibraryPreload::~CLibraryPreload()
{
    // Named: "CLibraryHandle(Take());" alone would declare a function, and take nothing.
    CLibraryHandle untaken(Take());
}

HMODULE CLibraryPreload::Take()
{
    if (!m_pLoad)
        return nullptr;
    HMODULE hModule = nullptr;
    if (m_thread.Join(kWaitMs))
        hModule = m_pLoad->hModule;
    // A thread still running keeps the load it makes: the library's count only grows.
    if (!hModule)
        hModule = LoadByFullName(m_pLoad->strPath);
    m_pLoad.reset();
    return hModule;
}
