#pragma once
// The container's object enumerator: it lists the one hosted control.
#include <windows.h>
#include <objidl.h>

class CActiveXEnum : public IEnumUnknown
{
public:
    // Holds one reference of the control (null: an empty list).
    explicit CActiveXEnum(IUnknown* pControl);
    virtual ~CActiveXEnum();
    CActiveXEnum(const CActiveXEnum&) = delete;
    CActiveXEnum& operator=(const CActiveXEnum&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // The first step hands out the control, every later one S_FALSE. The fetched count may be null
    // when one element is asked for.
    HRESULT STDMETHODCALLTYPE Next(ULONG celt, IUnknown** rgelt, ULONG* pceltFetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumUnknown** ppenum) override;

private:
    LONG m_iPos = 0;
    LONG m_cRef = 1;
    IUnknown* m_pControl;
};
