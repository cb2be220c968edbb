/*
 * Loads a patch list XML file into a vector of PatchEntry values and marks, for each one, whether
 * it applies to this machine's architecture and OS version. Load checks that the file exists, is
 * not empty, parses as XML and has a <patchlist> root, then works out the base folder for relative
 * sources. It passes each <patch> child through ParseEntry. An entry with a bad field or a
 * repeated id is dropped with a warning, and the rest are kept in file order. ParseEntry checks
 * the fields in a fixed order and stops at the first failure, leaving that reason for Load to log.
 */
#include "standins/REVizi/PatchList.h"

#include <windows.h>

#include <set>

namespace {

// A decimal number made only of digits, at most `max`.
bool ParseDecimal(const wchar_t* text, unsigned long long max, unsigned long long* out)
{
    // Null or empty text fails, so an absent attribute, which pugixml reads as an empty string, is
    // rejected rather than read as 0.
    if (!text || !*text) return false;
    unsigned long long v = 0;
    for (const wchar_t* p = text; *p; ++p)
    {
        if (*p < L'0' || *p > L'9') return false;
        v = v * 10 + unsigned(*p - L'0');
        // Checking after every digit stops the value growing past the limit. With the limits used
        // here, v never gets near overflow. For example, "5" with max 4 fails as soon as its only
        // digit is read.
        if (v > max) return false;
    }
    *out = v;
    return true;
}

int HexDigit(wchar_t c)
{
    // Any character that is not a hex digit gives -1, and ParseSha256 treats that as a failure.
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool ParseSha256(const wchar_t* text, BYTE* out)
{
    // Exactly 64 characters are required, two hex digits per byte. The text must not be null,
    // because wcslen reads it.
    if (wcslen(text) != 64) return false;
    for (int i = 0; i < 32; ++i)
    {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The first pair of digits becomes out[0]. For example, "a3" gives 10*16+3 = 163.
        out[i] = BYTE(hi * 16 + lo);
    }
    return true;
}

std::wstring FolderOf(const std::wstring& path)
{
    // The trailing separator is kept, so "C:\kit\REVizi_X64.xml" gives "C:\kit\". A bare file name
    // gives an empty folder.
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

bool IsAbsolute(const std::wstring& path)
{
    // A drive prefix of any form counts as absolute, including the drive-relative "C:pkgs", and so
    // does a leading slash or backslash.
    return (path.size() >= 2 && path[1] == L':') || (!path.empty() && (path[0] == L'\\' || path[0] == L'/'));
}

std::wstring FullFolder(const std::wstring& folder)
{
    wchar_t full[MAX_PATH * 2];
    // On success GetFullPathNameW returns the length without the terminator, and when the buffer
    // is too small it returns the size needed. So only 0 < n < buffer size is a result; otherwise
    // the text is kept unresolved.
    DWORD n = GetFullPathNameW(folder.c_str(), ARRAYSIZE(full), full, nullptr);
    std::wstring out = (n > 0 && n < ARRAYSIZE(full)) ? std::wstring(full, n) : folder;
    // The trailing backslash lets a relative source be appended to the base folder directly.
    if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out.push_back(L'\\');
    return out;
}

}  // namespace

std::wstring PatchList::Cut(const wchar_t* text, size_t max)
{
    // Null text is treated as empty.
    std::wstring s = text ? text : L"";
    if (s.size() <= max) return s;
    size_t n = max;
    // If the last character kept is a high surrogate, it is dropped too. For example, max 3 on a,
    // b, high, low gives n=2, so the result is "ab".
    if (n > 0 && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) --n;  // keep a pair whole
    return s.substr(0, n);
}

bool PatchList::Load(const std::wstring& path, const OsIdentity& os, const LeakLog& log)
{
    // The list is cleared first, so every early failure returns with no entries.
    m_entries.clear();
    WIN32_FILE_ATTRIBUTE_DATA attrs = {};
    // One call gives both the size and the directory bit. A directory is reported as not found.
    if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attrs) ||
        (attrs.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        log.Error(L"patch list not found: " + path);
        return false;
    }
    // Both halves of the 64-bit size must be zero for the file to count as empty.
    if (attrs.nFileSizeLow == 0 && attrs.nFileSizeHigh == 0)
    {
        log.Error(L"patch list is empty: " + path);
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(path.c_str(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
    {
        // The pugixml description is a narrow string, and it is widened one char at a time.
        std::string what = parsed.description();
        log.Error(L"patch list is not XML (" + std::wstring(what.begin(), what.end()) + L" at offset " +
                  std::to_wstring(parsed.offset) + L"): " + path);
        return false;
    }
    pugi::xml_node root = doc.document_element();
    // The root name comparison is case-sensitive.
    if (wcscmp(root.name(), L"patchlist") != 0)
    {
        log.Error(L"patch list root is <" + std::wstring(root.name()) + L">, not <patchlist>: " + path);
        return false;
    }
    std::wstring folder = FolderOf(path);
    std::wstring base = root.attribute(L"base").as_string();
    // There are three cases. With no base, the list's own folder is used. An absolute base is used
    // as written. A relative base is appended to the list's folder, so a list in "D:\kit\" with
    // base="pkgs" gives "D:\kit\pkgs\".
    m_base = FullFolder(base.empty() ? folder : (IsAbsolute(base) ? base : folder + base));

    // seen holds the ids of entries that have parsed so far. index counts every <patch>, skipped
    // ones included, so each warning names the entry's position in the file.
    std::set<INT32> seen;
    int index = 0;
    for (pugi::xml_node node = root.child(L"patch"); node; node = node.next_sibling(L"patch"))
    {
        ++index;
        PatchEntry entry;
        std::wstring reason;
        // The duplicate test runs only after a successful parse, so a broken entry does not claim
        // its id. The first valid entry with a given id wins.
        if (ParseEntry(node, os, &entry, &reason) && !seen.insert(entry.id).second) reason = L"duplicate id";
        if (!reason.empty())
        {
            log.Warn(L"patch entry " + std::to_wstring(index) + L" skipped: " + reason);
            continue;
        }
        m_entries.push_back(entry);
    }
    // The trace line reports both the total number of entries and the number that apply to this
    // system.
    log.Trace(L"patch list " + path + L": " + std::to_wstring(m_entries.size()) + L" entries, " +
              std::to_wstring(ApplicableCount()) + L" for this system");
    return true;
}

bool PatchList::ParseEntry(const pugi::xml_node& node, const OsIdentity& os, PatchEntry* entry,
                           std::wstring* reason) const
{
    unsigned long long number = 0;
    // An id from 1 to 0x7FFFFFFF fits INT32, so the cast below cannot change its value.
    if (!ParseDecimal(node.attribute(L"id").as_string(), 0x7FFFFFFF, &number) || number == 0)
    {
        *reason = L"id is not a number above 0";
        return false;
    }
    entry->id = INT32(number);
    // The limit of 4 together with the zero test allows severities 1 to 4 only.
    if (!ParseDecimal(node.attribute(L"severity").as_string(), 4, &number) || number == 0)
    {
        *reason = L"severity is not 1 to 4";
        return false;
    }
    entry->severity = INT32(number);
    // The scan reports the size as an int32, and no patch comes near 2 GiB.
    if (!ParseDecimal(node.attribute(L"size").as_string(), 0x7FFFFFFF, &number) || number == 0)
    {
        *reason = L"size missing, 0 or 2 GiB and over";
        return false;
    }
    // The size is stored unsigned, but the limit above keeps it within INT32.
    entry->size = UINT32(number);
    if (!ParseSha256(node.attribute(L"sha256").as_string(), entry->sha256))
    {
        *reason = L"sha256 is not 64 hex digits";
        return false;
    }
    entry->source = node.attribute(L"source").as_string();
    if (entry->source.empty())
    {
        *reason = L"no source";
        return false;
    }
    // When the rule cannot be used, PatchRule::Parse writes its own reason.
    if (!entry->rule.Parse(node.child(L"rule"), reason)) return false;

    std::wstring arch = node.attribute(L"arch").as_string();
    // An arch that does not match does not reject the entry; it only clears applies. The
    // comparison ignores case, and both an empty arch and "any" match every machine.
    bool archOk = arch.empty() || !_wcsicmp(arch.c_str(), L"any") || !_wcsicmp(arch.c_str(), os.arch.c_str());
    VersionText::Os min, max;
    const wchar_t* minText = node.attribute(L"os-min").as_string();
    const wchar_t* maxText = node.attribute(L"os-max").as_string();
    // An empty bound means no bound. A bound that is present but not a version rejects the whole
    // entry.
    if ((*minText && !VersionText::ParseOs(minText, &min)) || (*maxText && !VersionText::ParseOs(maxText, &max)))
    {
        *reason = L"os-min or os-max is not a version";
        return false;
    }
    // CompareOs looks only at the parts the bound gives. So os-max "10.0" admits every 10.0 build,
    // and OS 6.1.7601 against os-min "6.1" compares equal and passes.
    bool osOk = (!*minText || VersionText::CompareOs(os.version, min) >= 0) &&
                (!*maxText || VersionText::CompareOs(os.version, max) <= 0);
    entry->applies = archOk && osOk;

    // The three texts are cut to their limits, keeping surrogate pairs whole.
    entry->kb = Cut(node.attribute(L"kb").as_string(), kKbChars);
    entry->title = Cut(node.attribute(L"title").as_string(), kTitleChars);
    entry->summary = Cut(node.attribute(L"summary").as_string(), kSummaryChars);
    // Only the exact text "1" sets reboot; "true" or "yes" leave it false.
    entry->reboot = wcscmp(node.attribute(L"reboot").as_string(), L"1") == 0;
    return true;
}

size_t PatchList::ApplicableCount() const
{
    size_t n = 0;
    for (const PatchEntry& e : m_entries) n += e.applies ? 1 : 0;
    return n;
}

const PatchEntry* PatchList::Find(INT32 id) const
{
    // The search is linear and returns the first match. Load keeps ids unique, so at most one
    // entry can match.
    for (const PatchEntry& e : m_entries)
        if (e.id == id) return &e;
    // Null means the id is not in the list.
    return nullptr;
}
