/*
 * Answers the framework's background requests by mapping each code to one RegValueHelper read or
 * write under kSkinBackgroundKey in HKEY_CURRENT_USER. DwordValueName picks the DWORD value for a
 * kind. The file kind alone goes through a string value, and any other kind reads nothing.
 */
#include "shell/SkinBackground.h"

#include "shell/RegValueHelper.h"

const wchar_t kSkinBackgroundKey[] = L"Software\\MorvelTavrin\\ZerIvurid\\Config";

namespace {

enum SkinCode
{
    kReadKind = 1,
    kReadValue = 2,
    kStore = 3
};
enum SkinKind
{
    kKindImage = 0,
    kKindColour = 1,
    kKindFile = 2
};

// Null for the file kind and for any unknown kind; the callers handle both separately.
const wchar_t* DwordValueName(WPARAM kind)
{
    switch (kind)
    {
    case kKindImage:
        return L"BkPicRes";
    case kKindColour:
        return L"BkColor";
    default:
        return nullptr;
    }
}

}  // namespace

LRESULT OnSkinBackground(UINT, const CString&, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    RegValueHelper reg(HKEY_CURRENT_USER);
    switch (uMsg)
    {
    case kReadKind:
    {
        auto* pKind = reinterpret_cast<INT32*>(wParam);
        if (!pKind)
            return 0;
        *pKind = static_cast<INT32>(reg.GetDWORD(kSkinBackgroundKey, L"BkType", 0));
        return 1;
    }
    case kReadValue:
        if (!lParam)
            return 0;
        if (const wchar_t* pszName = DwordValueName(wParam))
        {
            *reinterpret_cast<UINT32*>(lParam) = reg.GetDWORD(kSkinBackgroundKey, pszName, 0);
            return 1;
        }
        if (wParam == kKindFile)
        {
            *reinterpret_cast<CString*>(lParam) = reg.GetString(kSkinBackgroundKey, L"BkPicFile", CString());
            return 1;
        }
        return 0;
    case kStore:
        if (wParam == kKindFile && !lParam)
            return 0;
        // BkType is written first for any kind, even one that names no value, so kind 5 stores
        // only the kind and still returns 1.
        reg.SetDWORD(HKEY_CURRENT_USER, kSkinBackgroundKey, L"BkType", static_cast<DWORD>(wParam));
        if (const wchar_t* pszName = DwordValueName(wParam))
            reg.SetDWORD(HKEY_CURRENT_USER, kSkinBackgroundKey, pszName, static_cast<DWORD>(lParam));
        else if (wParam == kKindFile)
            reg.SetString(HKEY_CURRENT_USER, kSkinBackgroundKey, L"BkPicFile",
                          reinterpret_cast<const CString*>(lParam)->GetString());
        return 1;
    default:
        return 0;
    }
}
