/*
 * Performs late-bound IDispatch calls by member name. Each call first looks up the member's DISPID
 * and then invokes it as a property put or as a method with no arguments. Any failure from the
 * lookup or the call is returned unchanged.
 */
#include "framework/controls/DispatchCall.h"

namespace {

HRESULT FindMember(IDispatch* pDispatch, LPCWSTR pszName, DISPID& dispid)
{
    // A null interface or name stops before any COM call.
    if (!pDispatch || !pszName)
        return E_POINTER;
    // The name array is only read, so the cast merely fits the GetIDsOfNames signature.
    LPOLESTR pszMember = const_cast<LPOLESTR>(pszName);
    return pDispatch->GetIDsOfNames(IID_NULL, &pszMember, 1, LOCALE_USER_DEFAULT, &dispid);
}

}  // namespace

HRESULT PutDispatchString(IDispatch* pDispatch, LPCWSTR pszName, LPCWSTR pszValue)
{
    DISPID dispid = DISPID_UNKNOWN;
    HRESULT hr = FindMember(pDispatch, pszName, dispid);
    if (FAILED(hr))
        return hr;
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_BSTR;
    // A null value is sent as an empty BSTR, so the property always gets a string.
    value.bstrVal = ::SysAllocString(pszValue ? pszValue : L"");
    // A property put names its single argument DISPID_PROPERTYPUT, which is the IDispatch
    // convention for the new value.
    DISPID dispidNamed = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &dispidNamed, 1, 1};
    hr = pDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                           nullptr);
    ::VariantClear(&value);
    return hr;
}

HRESULT CallDispatchMethod(IDispatch* pDispatch, LPCWSTR pszName)
{
    DISPID dispid = DISPID_UNKNOWN;
    HRESULT hr = FindMember(pDispatch, pszName, dispid);
    if (FAILED(hr))
        return hr;
    // No arguments and no result are passed; only the call's HRESULT is returned.
    DISPPARAMS params = {nullptr, nullptr, 0, 0};
    return pDispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr,
                             nullptr);
}
