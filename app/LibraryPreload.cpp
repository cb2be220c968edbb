#include "app/LibraryPreload.h"

CLibraryPreload::CLibraryPreload(const wchar_t* pszName) : m_pLoad(std::make_shared<Load>())
{
    m_pLoad->strName = pszName;
    auto pShare = std::make_unique<std::shared_ptr<Load>>(m_pLoad);
    m_thread.Reset(::CreateThread(nullptr, 64 * 1024, &CLibraryPreload::Run, pShare.get(), 0, nullptr));
    if (m_thread.IsValid())
        pShare.release();
}

CLibraryPreload::~CLibraryPreload() { CLibraryHandle(Take()); }

HMODULE CLibraryPreload::Take()
{
    if (!m_pLoad)
        return nullptr;
    HMODULE hModule = nullptr;
    if (m_thread.IsValid() && ::WaitForSingleObject(m_thread.Get(), kWaitMs) == WAIT_OBJECT_0)
        hModule = m_pLoad->hModule;
    // A thread still running keeps the load it makes: the library's count only grows.
    if (!hModule)
        hModule = ::LoadLibraryW(m_pLoad->strName.c_str());
    m_pLoad.reset();
    m_thread.Close();
    return hModule;
}

DWORD WINAPI CLibraryPreload::Run(void* pParam)
{
    std::unique_ptr<std::shared_ptr<Load>> pShare(static_cast<std::shared_ptr<Load>*>(pParam));
    (*pShare)->hModule = ::LoadLibraryW((*pShare)->strName.c_str());
    return 0;
}
