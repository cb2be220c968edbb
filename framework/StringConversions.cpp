/*
 * Wraps the Win32 code-page conversions in two helpers that measure the output first and convert
 * second, and groups integers by thousands.
 */
#include "framework/StringConversions.h"

#include <vector>

namespace {

BOOL ToWide(UINT uCodePage, const char* pszText, CString& strOut)
{
    if (!pszText || !*pszText)
    {
        strOut.Empty();
        return TRUE;
    }
    // With -1 the count includes the terminating zero; the one extra element is a spare zero, so
    // the copy into strOut always stops at a terminator.
    int nLen = MultiByteToWideChar(uCodePage, 0, pszText, -1, nullptr, 0);
    if (nLen <= 0)
        return FALSE;
    std::vector<wchar_t> buffer(static_cast<size_t>(nLen) + 1, L'\0');
    if (MultiByteToWideChar(uCodePage, 0, pszText, -1, buffer.data(), nLen) <= 0)
        return FALSE;
    strOut = buffer.data();
    return TRUE;
}

BOOL ToNarrow(UINT uCodePage, LPCWSTR lpszText, CStringA& strOut)
{
    if (!lpszText || !*lpszText)
    {
        strOut.Empty();
        return TRUE;
    }
    int nLen = WideCharToMultiByte(uCodePage, 0, lpszText, -1, nullptr, 0, nullptr, nullptr);
    if (nLen <= 0)
        return FALSE;
    std::vector<char> buffer(static_cast<size_t>(nLen) + 1, '\0');
    if (WideCharToMultiByte(uCodePage, 0, lpszText, -1, buffer.data(), nLen, nullptr, nullptr) <= 0)
        return FALSE;
    strOut = buffer.data();
    return TRUE;
}

}  // namespace

CString& FormatThousands(CString& strOut, long long n)
{
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing; the sign is
    // put back at the end.
    unsigned long long m = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
    CString strGroup;
    strGroup.Format(m >= 1000 ? L"%03u" : L"%u", static_cast<unsigned>(m % 1000));
    strOut = strGroup;
    // Every group but the leftmost is zero-padded: 1005 first gives "005", then m is 1 and "1," is
    // prepended, for "1,005"; 1234567 builds 567, then 234, then 1.
    for (m /= 1000; m > 0; m /= 1000)
    {
        unsigned g = static_cast<unsigned>(m % 1000);
        strGroup.Format(m >= 1000 ? L"%03u," : L"%u,", g);
        strOut = strGroup + strOut;
    }
    if (n < 0)
        strOut = CString(L"-") + strOut;
    return strOut;
}

BOOL AnsiStringToWide(const char* pszText, CString& strOut)
{
    return ToWide(CP_ACP, pszText, strOut);
}

BOOL Utf8StringToWide(const char* pszText, CString& strOut)
{
    return ToWide(CP_UTF8, pszText, strOut);
}

BOOL WideStringToAnsi(LPCWSTR lpszText, CStringA& strOut)
{
    return ToNarrow(CP_ACP, lpszText, strOut);
}

BOOL WideStringToUtf8(LPCWSTR lpszText, CStringA& strOut)
{
    return ToNarrow(CP_UTF8, lpszText, strOut);
}
