/*
 * Enumerates the single control held since construction. The first Next hands out a pointer with a
 * reference added, and later calls return S_FALSE until Reset rewinds the position.
 */
#include "framework/controls/ActiveXEnum.h"

CActiveXEnum::CActiveXEnum(IUnknown* pControl) : m_pControl(pControl)
{
    if (m_pControl)
        m_pControl->AddRef();
}

CActiveXEnum::~CActiveXEnum()
{
    if (m_pControl)
        m_pControl->Release();
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::QueryInterface(REFIID riid, void** ppvObject)
{
    if (!ppvObject)
        return E_POINTER;
    *ppvObject = nullptr;
    if (riid != __uuidof(IUnknown) && riid != __uuidof(IEnumUnknown))
        return E_NOINTERFACE;
    *ppvObject = static_cast<IEnumUnknown*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE CActiveXEnum::AddRef()
{
    return static_cast<ULONG>(++m_cRef);
}

ULONG STDMETHODCALLTYPE CActiveXEnum::Release()
{
    LONG cRef = --m_cRef;
    if (cRef == 0)
        delete this;
    return static_cast<ULONG>(cRef);
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Next(ULONG, IUnknown** rgelt, ULONG* pceltFetched)
{
    if (pceltFetched)
        *pceltFetched = 0;
    if (!rgelt)
        return E_POINTER;
    // m_iPos counts calls, so only the first call after construction or Reset succeeds; a Skip(1)
    // beforehand makes that call return S_FALSE. At most one element is written, whatever celt
    // asks for.
    if (++m_iPos > 1 || !m_pControl)
        return S_FALSE;
    *rgelt = m_pControl;
    m_pControl->AddRef();
    if (pceltFetched)
        *pceltFetched = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Skip(ULONG celt)
{
    m_iPos += static_cast<LONG>(celt);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Reset()
{
    m_iPos = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CActiveXEnum::Clone(IEnumUnknown** ppenum)
{
    if (ppenum)
        *ppenum = nullptr;
    return E_NOTIMPL;
}
