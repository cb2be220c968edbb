/*
 * Builds the support chat's web address from a base and a number. The base is the trimmed
 * configuration value when the UI system exists, else the default, so an absent or blank value
 * falls back. IsWebAddress checks a base, and Build joins base, path and query. Encode keeps any
 * text inside the query value.
 */
#include "face/source/SupportChatLink.h"

#include <string>

#include "framework/DuiSystem.h"

const wchar_t CSupportChatLink::kConfigName[] = L"supportChatUrl";
const wchar_t CSupportChatLink::kDefaultBase[] = L"https://wpa.qq.com";

CString CSupportChatLink::ConfiguredBase()
{
    CString strBase;
    if (DuiSystem::HasInstance())
        strBase = DuiSystem::Instance()->GetConfigValue(kConfigName);
    strBase.Trim();
    return strBase.IsEmpty() ? CString(kDefaultBase) : strBase;
}

BOOL CSupportChatLink::IsWebAddress(const CString& strBase)
{
    for (const wchar_t* pszScheme : {L"http://", L"https://"})
    {
        int n = static_cast<int>(wcslen(pszScheme));
        if (strBase.GetLength() > n && strBase.Left(n).CompareNoCase(pszScheme) == 0)
            return strBase[n] != L'/';
    }
    return FALSE;
}

CString CSupportChatLink::Build(const CString& strBase, const CString& strQQ)
{
    CString strLink = strBase;
    if (!strLink.IsEmpty() && strLink[strLink.GetLength() - 1] == L'/')
        strLink = strLink.Left(strLink.GetLength() - 1);
    strLink += L"/msgrd?v=3&uin=";
    strLink += Encode(strQQ);
    strLink += L"&site=qq&menu=yes";
    return strLink;
}

CString CSupportChatLink::Encode(const CString& strText)
{
    std::string utf8;
    // The first call only measures. Empty text gives 0, leaves utf8 empty and yields an empty
    // result.
    int n = ::WideCharToMultiByte(CP_UTF8, 0, strText.GetString(), strText.GetLength(), nullptr, 0, nullptr, nullptr);
    if (n > 0)
    {
        utf8.resize(n);
        ::WideCharToMultiByte(CP_UTF8, 0, strText.GetString(), strText.GetLength(), &utf8[0], n, nullptr, nullptr);
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::wstring out;
    out.reserve(utf8.size() * 3);
    for (unsigned char c : utf8)
    {
        // Only these unreserved bytes pass unchanged. Every other byte, including each byte of a
        // multibyte character, is escaped.
        bool bUnreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (bUnreserved)
        {
            out += static_cast<wchar_t>(c);
        }
        else
        {
            out += L'%';
            // The high nibble comes first: byte 0xC3 gives 12 then 3, so "%C3". A space becomes
            // "%20".
            out += static_cast<wchar_t>(kHex[c >> 4]);
            out += static_cast<wchar_t>(kHex[c & 0xF]);
        }
    }
    return CString(out.c_str(), static_cast<int>(out.size()));
}
