#pragma once
// The web link of the QQ support chat: a base address (configuration value "supportChatUrl", the
// chat service's own address when the value is absent), the path "/msgrd" and the query
// "v=3&uin=<number>&site=qq&menu=yes". The number comes from "Config.xml" and is percent-encoded,
// so whatever the file holds stays inside the "uin" value.
#include <windows.h>

#include "platform/String.h"

class CSupportChatLink
{
public:
    static const wchar_t kConfigName[];
    static const wchar_t kDefaultBase[];

    // The base address to use: the configured one, else the default.
    static CString ConfiguredBase();
    // TRUE for an address that starts with "http://" or "https://" (any case) and names a host.
    static BOOL IsWebAddress(const CString& strBase);
    // base (one trailing "/" dropped) + "/msgrd?v=3&uin=" + Encode(qq) + "&site=qq&menu=yes".
    static CString Build(const CString& strBase, const CString& strQQ);
    // UTF-8 bytes outside the unreserved set (letters, digits, "-", ".", "_", "~") as "%XX".
    static CString Encode(const CString& strText);
};
