// Boundary of the browser-lock library (MVBrowerLock.dll): nine C functions, imported by name with
// their undecorated names exactly as spelled here. Buffers are wide-character arrays that the caller
// zero-fills; every size argument counts bytes. A function writes only whole texts that fit with
// their NUL inside the size, so bytes past the size are never touched. The library keeps its state
// in HKCU "Software\MVSoft\BrowserLock" only: Init and Clear hold nothing and may be unbalanced.
#pragma once

#include <wchar.h>
#include <windows.h>

enum
{
    kBrowserListChars = 4096,  // list buffer of GetBrowserList
    kBrowserTextChars = 1024,  // every other buffer
    kLockUrlMaxChars = 1023,   // a home page must round-trip through a kBrowserTextChars buffer
};

extern "C" {
// Always 1.
int __cdecl InitialzeBrFunLib(int mode);
// Always 1.
int __cdecl BrLibClear();
// `list`: the browsers of this machine, each name NUL-terminated, ended by an empty name; `current`:
// the one that opens http links (a name of the list, or empty); `program`: that browser's program
// path. `flags` is reserved. Returns the number of names written.
int __cdecl GetBrowserList(wchar_t* list, int listBytes, wchar_t* current, int currentBytes, wchar_t* program,
                           int programBytes, int flags);
// Nonzero when a home page is locked: `homePage` gets it, `info` the default page recorded with it.
// A record that is damaged or does not fit reads as no lock.
int __cdecl GetUserConfIsLockMainPage(wchar_t* info, int infoBytes, wchar_t* homePage, int homePageBytes);
// Nonzero when a default browser is locked; `browser` gets its name (empty when none).
int __cdecl GetUserConfIsLockedDefaultBrowser(wchar_t* browser, int browserBytes);
// Sets the start page and the default page of the current user and records the lock. Both URLs
// must pass IsLockableHomePageUrl (else 0, ERROR_INVALID_PARAMETER, nothing written). Nonzero only
// when every write succeeded; otherwise 0 with SetLastError and the previous values restored.
int __cdecl LockMainPage(const wchar_t* startPage, const wchar_t* defaultPage);
// Removes the home-page record; nonzero on success (also when none was recorded).
int __cdecl UnlockMainPage();
// Takes only a name that GetBrowserList lists: copies that browser's own registered open command
// (never the argument) to the user's http and https open commands and records the lock.
int __cdecl LockDefaultBrowser(const wchar_t* browserName);
// Removes the default-browser record; nonzero on success (also when none was recorded).
int __cdecl UnlockDefaultBrowser();

typedef int(__cdecl* PFN_InitialzeBrFunLib)(int);
typedef int(__cdecl* PFN_BrLibClear)();
typedef int(__cdecl* PFN_GetBrowserList)(wchar_t*, int, wchar_t*, int, wchar_t*, int, int);
typedef int(__cdecl* PFN_GetUserConfIsLockMainPage)(wchar_t*, int, wchar_t*, int);
typedef int(__cdecl* PFN_GetUserConfIsLockedDefaultBrowser)(wchar_t*, int);
typedef int(__cdecl* PFN_LockMainPage)(const wchar_t*, const wchar_t*);
typedef int(__cdecl* PFN_UnlockMainPage)();
typedef int(__cdecl* PFN_LockDefaultBrowser)(const wchar_t*);
typedef int(__cdecl* PFN_UnlockDefaultBrowser)();
}

// The one rule for a home page to lock, shared by the dialog (after it trims and adds "http://" to a
// text without a scheme) and the library (which checks again): "http://" or "https://" in any case,
// a non-empty host (with a numeric port, if any), no C0 or C1 control character, at most
// kLockUrlMaxChars characters.
inline bool IsLockableHomePageUrl(const wchar_t* url)
{
    if (!url) return false;
    size_t length = wcslen(url);
    if (length == 0 || length > kLockUrlMaxChars) return false;
    for (size_t i = 0; i < length; ++i)
    {
        wchar_t c = url[i];
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return false;
    }
    size_t start;
    if (length >= 7 && _wcsnicmp(url, L"http://", 7) == 0) start = 7;
    else if (length >= 8 && _wcsnicmp(url, L"https://", 8) == 0) start = 8;
    else return false;
    size_t end = start;
    while (end < length && url[end] != L'/' && url[end] != L'?' && url[end] != L'#' && url[end] != L'\\') ++end;
    // Authority: [user@]host[:port]; the host must not be empty.
    size_t hostStart = start;
    for (size_t i = start; i < end; ++i)
        if (url[i] == L'@') hostStart = i + 1;
    size_t hostEnd = hostStart;
    if (hostEnd < end && url[hostEnd] == L'[')
    {
        while (hostEnd < end && url[hostEnd] != L']') ++hostEnd;
        if (hostEnd == end || hostEnd == hostStart + 1) return false;
        ++hostEnd;  // past ']'
        if (hostEnd < end && url[hostEnd] != L':') return false;
    }
    else
    {
        while (hostEnd < end && url[hostEnd] != L':') ++hostEnd;
        if (hostEnd == hostStart) return false;
    }
    // A port, when given, is 1 to 5 digits: "http://https://a.org" is a doubled prefix, not a host.
    if (hostEnd == end) return true;
    size_t digits = end - hostEnd - 1;
    if (digits == 0 || digits > 5) return false;
    for (size_t i = hostEnd + 1; i < end; ++i)
        if (url[i] < L'0' || url[i] > L'9') return false;
    return true;
}
