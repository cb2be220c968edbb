/*
 * Parses a <rule> element into a PatchRule and later tests the live machine against it. Parse
 * chooses the scheme from the scheme attribute and checks only the attributes that scheme uses.
 * IsSatisfied then runs either a registry test or a file version test. The registry test needs the
 * key to exist and, for regvalue, also a value of the set type and, when given, matching data. The
 * file version test compares the file's fixed version with a minimum a.b.c.d. A failed Parse can
 * leave some fields already written.
 */
#include "standins/REVizi/PatchRule.h"

#include <vector>

#include "standins/REVizi/VersionText.h"

namespace {

class RegKeyReader
{
public:
    // The key is opened for querying values only, and the WOW64 view flag chooses the 32-bit or
    // 64-bit registry view.
    RegKeyReader(HKEY root, const std::wstring& path, REGSAM view)
    {
        // A failed open leaves a null key, and RegistrySatisfied reads that as not installed.
        if (RegOpenKeyExW(root, path.c_str(), 0, KEY_QUERY_VALUE | view, &m_key) != ERROR_SUCCESS) m_key = nullptr;
    }
    ~RegKeyReader()
    {
        if (m_key) RegCloseKey(m_key);
    }
    RegKeyReader(const RegKeyReader&) = delete;
    RegKeyReader& operator=(const RegKeyReader&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

bool ParseRoot(const wchar_t* text, HKEY* root)
{
    // Only HKLM and HKCU are accepted, in short or long form and in any case.
    if (!_wcsicmp(text, L"HKLM") || !_wcsicmp(text, L"HKEY_LOCAL_MACHINE")) *root = HKEY_LOCAL_MACHINE;
    else if (!_wcsicmp(text, L"HKCU") || !_wcsicmp(text, L"HKEY_CURRENT_USER")) *root = HKEY_CURRENT_USER;
    else return false;
    return true;
}

bool ParseDword(const std::wstring& text, DWORD* out)
{
    // DWORD's largest value, 4294967295, has 10 digits. Ten digits cannot overflow the 64-bit
    // accumulator, and the range check after the loop rejects values above it.
    if (text.empty() || text.size() > 10) return false;
    unsigned long long v = 0;
    for (wchar_t c : text)
    {
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + unsigned(c - L'0');
    }
    if (v > 0xFFFFFFFFull) return false;
    *out = DWORD(v);
    return true;
}

}  // namespace

bool PatchRule::Parse(const pugi::xml_node& node, std::wstring* reason)
{
    if (!node)
    {
        *reason = L"no rule";
        return false;
    }
    std::wstring kind = node.attribute(L"scheme").as_string();
    if (kind == L"regkey" || kind == L"regvalue")
    {
        // Both registry schemes share the root, key and view parsing below.
        scheme = kind == L"regkey" ? kRegKey : kRegValue;
        m_key = node.attribute(L"key").as_string();
        if (!ParseRoot(node.attribute(L"root").as_string(), &m_root) || m_key.empty())
        {
            *reason = L"rule needs root HKLM or HKCU and a key";
            return false;
        }
        std::wstring view = node.attribute(L"view").as_string();
        // With no view attribute the 64-bit view is used. Any text other than "32" or "64" is an
        // error.
        if (view == L"32") m_view = KEY_WOW64_32KEY;
        else if (view.empty() || view == L"64") m_view = KEY_WOW64_64KEY;
        else
        {
            *reason = L"rule view must be 32 or 64";
            return false;
        }
        if (scheme == kRegValue)
        {
            m_value = node.attribute(L"value").as_string();
            std::wstring type = node.attribute(L"type").as_string();
            // With no type attribute the value is treated as a DWORD.
            if (type == L"sz") m_type = kString;
            else if (type.empty() || type == L"dword") m_type = kDword;
            else
            {
                *reason = L"rule type must be dword or sz";
                return false;
            }
            pugi::xml_attribute data = node.attribute(L"data");
            // m_hasData tells an absent data attribute apart from data="". With type sz, data=""
            // requires the stored string to be empty.
            m_hasData = !data.empty();
            m_data = data.as_string();
            // DWORD data is turned into a number once, here. String data is kept as text for a
            // direct comparison.
            if (m_hasData && m_type == kDword && !ParseDword(m_data, &m_dataNumber))
            {
                *reason = L"rule data is not a DWORD";
                return false;
            }
        }
        return true;
    }
    if (kind == L"filever")
    {
        scheme = kFileVersion;
        m_path = node.attribute(L"path").as_string();
        // min must have one to four parts, each 0-65535. The path may hold environment variables,
        // which are expanded only when the rule is tested.
        if (m_path.empty() || !VersionText::ParseFour(node.attribute(L"min").as_string(), &m_minVersion))
        {
            *reason = L"rule needs a path and a version a.b.c.d";
            return false;
        }
        return true;
    }
    *reason = L"unknown rule scheme \"" + kind + L"\"";
    return false;
}

bool PatchRule::IsSatisfied() const
{
    // kRegKey and kRegValue both go to the registry test.
    return scheme == kFileVersion ? FileVersionSatisfied() : RegistrySatisfied();
}

bool PatchRule::RegistrySatisfied() const
{
    RegKeyReader key(m_root, m_key, m_view);
    if (!key.Get()) return false;
    // For kRegKey, opening the key is enough.
    return scheme == kRegKey || ValueMatches(key.Get());
}

bool PatchRule::ValueMatches(HKEY key) const
{
    // Room for the expected text and its NUL plus one character, so a longer value cannot match.
    std::vector<BYTE> buffer((m_data.size() + 2) * sizeof(wchar_t) + sizeof(DWORD));
    // For example, data "1" gives (1+2)*2+4 = 10 bytes. Even with no data the buffer is 8 bytes,
    // so a 4-byte DWORD always fits.
    DWORD type = 0, size = DWORD(buffer.size());
    LONG rc = RegQueryValueExW(key, m_value.c_str(), nullptr, &type, buffer.data(), &size);
    if (m_type == kDword)
    {
        // A DWORD matches only with REG_DWORD and exactly 4 bytes. Any other type or size means
        // not installed.
        if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(DWORD)) return false;
        DWORD number;
        // memcpy reads the number without depending on the buffer's alignment.
        memcpy(&number, buffer.data(), sizeof number);
        return !m_hasData || number == m_dataNumber;
    }
    if (rc == ERROR_MORE_DATA) return !m_hasData && type == REG_SZ;  // present, longer than any expected text
    // The size must be a whole number of wchar_t units and at least one unit, the terminator.
    if (rc != ERROR_SUCCESS || type != REG_SZ || size < sizeof(wchar_t) || size % sizeof(wchar_t)) return false;
    const wchar_t* text = reinterpret_cast<const wchar_t*>(buffer.data());
    size_t chars = size / sizeof(wchar_t);
    if (text[chars - 1] != L'\0') return false;  // stored without its NUL: not trusted
    // The lengths must be equal and the characters identical; the comparison is case-sensitive.
    return !m_hasData || (chars - 1 == m_data.size() && m_data.compare(0, m_data.size(), text, chars - 1) == 0);
}

bool PatchRule::FileVersionSatisfied() const
{
    wchar_t path[MAX_PATH * 2];
    // ExpandEnvironmentStringsW counts the terminator, and it returns the size it needs when the
    // buffer is too small. So n greater than the buffer size means the path was truncated.
    DWORD n = ExpandEnvironmentStringsW(m_path.c_str(), path, ARRAYSIZE(path));
    if (n == 0 || n > ARRAYSIZE(path)) return false;
    DWORD ignored = 0;
    // A size of 0 means there is no version resource, or the file could not be read.
    DWORD size = GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return false;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(path, 0, size, info.data())) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root query "\\" returns VS_FIXEDFILEINFO. Its size and the fixed-info signature are
    // checked before any field is used.
    if (!VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) || !fixed ||
        fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return false;
    // This is the same packing as VersionText::ParseFour, so the two compare directly. For
    // example, 6.1.7601.17514 gives MS 0x00060001 and LS 0x1DB1446A.
    ULONGLONG version = (ULONGLONG(fixed->dwFileVersionMS) << 32) | fixed->dwFileVersionLS;
    return version >= m_minVersion;
}
