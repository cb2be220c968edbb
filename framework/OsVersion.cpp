/*
 * Reports the running Windows version and maps version data to the short names and font faces that
 * skins use. QueryVersion fills a zeroed structure by asking for the extended form first and then
 * the plain one. GetOsMajorVersion and GetOsName query the version again on every call. The table
 * functions below them are pure and depend only on their arguments.
 */
#include "framework/OsVersion.h"

namespace {

// GetVersionExW is deprecated in the SDK headers but is exactly what the skins' "os" lists were
// written against: the version as this process's manifest lets it see.
BOOL QueryVersion(OSVERSIONINFOEXW& info)
{
    // Zeroed so that any field the call leaves unset reads as zero rather than stack garbage.
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    if (GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) return TRUE;
    // When the extended size is refused, the structure is cleared again and the plain size is
    // tried; only the base fields are then filled, and the extended ones stay zero.
    info = OSVERSIONINFOEXW{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info));
}

}  // namespace

int GetOsMajorVersion()
{
    OSVERSIONINFOEXW info;
    // When both queries fail the result is 0, and FontFaceForSystem treats that like an old
    // version (5 or below).
    return QueryVersion(info) ? static_cast<int>(info.dwMajorVersion) : 0;
}

CString GetOsName()
{
    OSVERSIONINFOEXW info;
    if (!QueryVersion(info)) return CString();
    return OsNameForVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion);
}

CString OsNameForVersion(DWORD platformId, DWORD major, DWORD minor)
{
    if (platformId == VER_PLATFORM_WIN32_WINDOWS)
    {
        // Only major 4 has names on this platform; for example 4.10 gives "win98", while 4.20 or
        // 5.0 gives empty.
        if (major != 4) return CString();
        switch (minor)
        {
        case 0: return L"win95";
        case 10: return L"win98";
        case 90: return L"winme";
        default: return CString();
        }
    }
    if (platformId != VER_PLATFORM_WIN32_NT) return CString();
    // Every NT major of 4 or below shares one name; for 5 and 6 an unlisted minor, and any major
    // from 7 up, gives empty.
    if (major <= 4) return L"winnt";
    if (major == 5)
    {
        switch (minor)
        {
        case 0: return L"win2000";
        case 1: return L"winxp";
        case 2: return L"win2003";
        default: return CString();
        }
    }
    if (major == 6)
    {
        switch (minor)
        {
        case 0: return L"vista";
        case 1: return L"win7";
        case 2: return L"win8";
        default: return CString();
        }
    }
    return CString();
}

CString FontFaceForSystem(const CString& face, int osMajor, const CString& languageName)
{
    if (!face.IsEmpty())
    {
        // On major 5 or below, including 0 from a failed query, the two newer faces become Tahoma;
        // any other named face passes through unchanged.
        if (osMajor <= 5 && (face.Compare(L"微软雅黑") == 0 || face.Compare(L"Segoe UI") == 0)) return L"Tahoma";
        return face;
    }
    // An empty face is chosen by version: from major 6, the Chinese face for "zh-cn" and Segoe UI
    // for every other language; below 6, Tahoma.
    if (osMajor >= 6) return languageName.Compare(L"zh-cn") == 0 ? L"微软雅黑" : L"Segoe UI";
    return L"Tahoma";
}

CString LanguageNameForId(LANGID langId)
{
    switch (langId)
    {
    // These three ids give "zh-tw"; every id not listed, including 0, falls to "en-us".
    case 1028:
    case 3076:
    case 4100: return L"zh-tw";
    case 2052: return L"zh-cn";
    default: return L"en-us";
    }
}

BOOL OsListContains(const CString& list, const CString& osName)
{
    int start = 0;
    for (;;)
    {
        // Trace for "winxp,win7" and "win7": Find gives 5, item "winxp" does not match, start
        // becomes 6; Find then gives -1, and Mid(6) is "win7", which matches. An empty list yields
        // a single empty item.
        int comma = list.Find(L',', start);
        CString item = comma < 0 ? list.Mid(start) : list.Mid(start, comma - start);
        if (item.CompareNoCase(osName) == 0) return TRUE;
        if (comma < 0) return FALSE;
        start = comma + 1;
    }
}
