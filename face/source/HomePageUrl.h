#pragma once
// The home page the user asks to lock, as typed into the dialog's combo box. Surrounding blanks go;
// a text with "http://" or "https://" (in any case) is kept as typed, a text without a scheme gets
// "http://" in front, and a text with any other scheme ("javascript:", "file:") is refused. What
// comes out must pass the browser-lock library's own rule (IsLockableHomePageUrl), which the
// library checks again before it writes anything.
#include "platform/String.h"

class CHomePageUrl
{
public:
    // TRUE with strUrl set when the text can be locked; FALSE (strUrl empty) when it is refused.
    static BOOL Normalize(const CString& strTyped, CString& strUrl);
    // TRUE when the text starts with a URL scheme other than a port after a host name: "a.org:8080"
    // has none, "mailto:x" has one.
    static BOOL HasScheme(const CString& strText);
};
