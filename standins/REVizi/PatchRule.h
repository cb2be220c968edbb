// How the engine decides that a patch is installed: a registry key, a registry value (optionally with
// the data it must hold) or a minimum file version. Rules come from the patch list:
//   <rule scheme="regkey"   root="HKLM" key="SOFTWARE\..." [view="32|64"]/>
//   <rule scheme="regvalue" root="HKLM" key="SOFTWARE\..." value="KB..." [data="1"] [type="dword|sz"] [view]/>
//   <rule scheme="filever"  path="%SystemRoot%\system32\x.dll" min="6.1.7601.17514"/>
#pragma once

#include <windows.h>

#include <string>

#include <pugixml.hpp>

class PatchRule
{
public:
    enum Scheme
    {
        kRegKey,
        kRegValue,
        kFileVersion
    };
    enum ValueType
    {
        kDword,
        kString
    };

    // Fills the rule from a <rule> element; false with the reason when it is unusable.
    bool Parse(const pugi::xml_node& node, std::wstring* reason);
    // Reads the machine now. Anything unreadable (missing key or value, wrong type or size, a string
    // without its NUL, a file without version information) counts as not installed.
    bool IsSatisfied() const;

    Scheme scheme = kRegKey;

private:
    bool RegistrySatisfied() const;
    bool ValueMatches(HKEY key) const;
    bool FileVersionSatisfied() const;

    HKEY m_root = nullptr;
    std::wstring m_key;
    std::wstring m_value;
    bool m_hasData = false;
    std::wstring m_data;
    DWORD m_dataNumber = 0;
    ValueType m_type = kDword;
    REGSAM m_view = KEY_WOW64_64KEY;
    std::wstring m_path;
    ULONGLONG m_minVersion = 0;
};
