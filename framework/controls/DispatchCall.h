#pragma once
// Late-bound calls on an IDispatch by member name, for the hosted controls whose interfaces are
// dual and whose vtable layout is not ours to rely on.
#include <windows.h>
#include <oaidl.h>

// Puts a string property; the member's result.
HRESULT PutDispatchString(IDispatch* pDispatch, LPCWSTR pszName, LPCWSTR pszValue);
// Calls a method without arguments; the member's result.
HRESULT CallDispatchMethod(IDispatch* pDispatch, LPCWSTR pszName);
