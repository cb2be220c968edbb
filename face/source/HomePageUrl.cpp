#include "face/source/HomePageUrl.h"

#include <cwctype>

#include "interfaces/BrowserLock.h"

namespace {

bool IsSchemeChar(wchar_t c, bool bFirst)
{
    bool bAlpha = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    if (bFirst)
        return bAlpha;
    return bAlpha || (c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.';
}

bool StartsWithNoCase(const CString& strText, const wchar_t* pszPrefix)
{
    int nLength = static_cast<int>(wcslen(pszPrefix));
    return strText.GetLength() >= nLength && _wcsnicmp(strText.GetString(), pszPrefix, nLength) == 0;
}

}  // namespace

BOOL CHomePageUrl::HasScheme(const CString& strText)
{
    const wchar_t* psz = strText.GetString();
    int nLength = strText.GetLength();
    int nColon = -1;
    for (int i = 0; i < nLength; ++i)
    {
        if (psz[i] == L':')
        {
            nColon = i;
            break;
        }
        // A character not allowed in a scheme before the first colon means no scheme: "a/b:c"
        // stops at the slash and gives FALSE.
        if (!IsSchemeChar(psz[i], i == 0))
            return FALSE;
    }
    // No colon, or a colon at the very start, is no scheme.
    if (nColon <= 0)
        return FALSE;
    // "host:port", "host:port/path": digits up to the end of the authority are a port.
    int i = nColon + 1;
    int nDigits = 0;
    while (i < nLength && psz[i] >= L'0' && psz[i] <= L'9')
    {
        ++i;
        ++nDigits;
    }
    bool bAuthorityEnds = i == nLength || psz[i] == L'/' || psz[i] == L'?' || psz[i] == L'#';
    // "a.org:8080/x" has digits up to the slash and reads as a port (FALSE); "mailto:x" and "c:\x"
    // have no digits there and read as schemes (TRUE).
    return nDigits > 0 && bAuthorityEnds ? FALSE : TRUE;
}

BOOL CHomePageUrl::Normalize(const CString& strTyped, CString& strUrl)
{
    strUrl.Empty();
    CString strText = strTyped;
    // White space at the ends goes; a control character left inside is refused below, never
    // silently turned into another address.
    strText.Trim();
    if (strText.IsEmpty())
        return FALSE;
    CString strCandidate;
    if (StartsWithNoCase(strText, L"http://") || StartsWithNoCase(strText, L"https://"))
        strCandidate = strText;
    else if (HasScheme(strText))
        return FALSE;
    else
        strCandidate = L"http://" + strText;
    if (!IsLockableHomePageUrl(strCandidate.GetString()))
        return FALSE;
    strUrl = strCandidate;
    return TRUE;
}
