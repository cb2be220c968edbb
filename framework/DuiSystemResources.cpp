// The resource index: choosing it, reading it (with its includes) into the skin tables, and the
// lookups the rest of the framework makes in those tables.
#include "framework/DuiSystem.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <new>

#include "framework/OsVersion.h"
#include "platform/WholeFile.h"

namespace {

// The index name used when the configured ".ui" file is missing or a res: id does not open, and
// the name under which the index is read once an archive is opened.
const wchar_t kDefaultResourceFile[] = L"DARuvuRA\\xml\\resource.xml";
const wchar_t kResPrefix[] = L"res:";
const wchar_t kSkinPrefix[] = L"skin:";

// Keys are exact wide strings of the CString's length, so every table lookup is case-sensitive; a
// null C string gives an empty key.
std::wstring Key(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }
std::wstring Key(const wchar_t* s) { return std::wstring(s ? s : L""); }
CString FromKey(const std::wstring& s) { return CString(s.c_str(), static_cast<int>(s.size())); }

// The prefix test is case-sensitive.
bool StartsWith(const CString& s, const wchar_t* prefix)
{
    size_t n = std::wcslen(prefix);
    return static_cast<size_t>(s.GetLength()) >= n && std::wcsncmp(s.GetString(), prefix, n) == 0;
}

// Only an existing path that is not a directory counts; an empty path returns false without a
// system call.
bool FileExists(const CString& path)
{
    if (path.IsEmpty()) return false;
    DWORD attr = GetFileAttributesW(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring LowerKey(const CString& s)
{
    CString lower = s;
    lower.MakeLower();
    return Key(lower);
}

// The identity of a file on disk for the include guard: its full path, ignoring case.
std::wstring DiskIdentity(const CString& path)
{
    // The first call asks for the buffer size including the terminator; a result of 0 means the
    // path could not be resolved, so the lower-cased path itself is used.
    DWORD n = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (n == 0) return LowerKey(path);
    CString full;
    wchar_t* buf = full.GetBuffer(static_cast<int>(n));
    DWORD got = GetFullPathNameW(path, n, buf, nullptr);
    // On success the second call returns the length without the terminator, which is below n; any
    // other result releases an empty buffer, and the original path is used below.
    full.ReleaseBuffer(got > 0 && got < n ? static_cast<int>(got) : 0);
    return LowerKey(full.IsEmpty() ? path : full);
}

// Only the exact lower-case "true" counts; "True" or "1" are false.
bool IsTrue(const pugi::xml_attribute& a) { return std::wcscmp(a.value(), L"true") == 0; }

// Decimal integer with the C library's leniency: leading blanks and a sign, digits up to the first
// other character; no digits gives 0.
int DecimalOrZero(const wchar_t* text)
{
    // A null text parses as empty and gives 0; results beyond int are clamped to its range.
    long v = std::wcstol(text ? text : L"", nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

// ---- choosing and loading the index ---------------------------------------------------------------

void DuiSystem::ClearTables()
{
    // The prefetch thread is stopped first, so no prefetch work runs while the tables and image
    // caches are emptied.
    m_prefetch.Stop();
    m_cfg.clear();
    m_styleTable.clear();
    m_xml.clear();
    m_img.clear();
    m_str.clear();
    m_fonts.clear();
    // The archive itself stays open; only its cached item buffers are freed.
    ClearMemFiles();
    m_images.Clear();
}

BOOL DuiSystem::LoadResources()
{
    ClearTables();
    // The test is a case-sensitive search for ".ui" anywhere in the program-folder path.
    CString path = GetExePath() + m_resourceFile;
    CString name = m_resourceFile;
    if (path.Find(L".ui") >= 0)
    {
        // A missing archive file falls back to the default index, and m_resourceFile is rewritten
        // so later reloads use that index directly.
        if (!FileExists(path))
        {
            m_resourceFile = kDefaultResourceFile;
            name = m_resourceFile;
        }
        else if (OpenArchiveFile(path))
        {
            // With the archive open, the default index name is still tried loose on disk first and
            // then inside the archive.
            name = kDefaultResourceFile;
        }
        // A ".ui" file that is not an archive is handed on by name and fails to parse.
    }
    else if (StartsWith(m_resourceFile, kResPrefix))
    {
        // The digits after "res:" give the resource id, e.g. "res:101" opens UI resource 101; a
        // zero, non-numeric or unopenable id falls back to the default index.
        UINT id = static_cast<UINT>(DecimalOrZero(m_resourceFile.GetString() + std::wcslen(kResPrefix)));
        if (id != 0 && OpenArchiveResource(id))
        {
            name = kDefaultResourceFile;
        }
        else
        {
            m_resourceFile = kDefaultResourceFile;
            name = m_resourceFile;
        }
    }
    // LoadResourceXml works on a copy of m_style, which a defaultStyle cfg may fill.
    return LoadResourceXml(name, m_style);
}

BOOL DuiSystem::OpenArchiveFile(const CString& path)
{
    // The old archive is closed before the read, so a failed or empty read leaves no archive open.
    m_archive.Close();
    std::optional<WholeFile> file = ReadWholeFile(path);
    if (!file || file->size == 0) return FALSE;
    return m_archive.Open(std::move(file->data), file->size);
}

BOOL DuiSystem::OpenArchiveResource(UINT resourceId)
{
    // A missing resource returns before Close, so the current archive stays open in that case.
    HRSRC res = FindResourceW(m_hInst, MAKEINTRESOURCEW(resourceId), L"UI");
    if (!res) return FALSE;
    m_archive.Close();
    HGLOBAL loaded = LoadResource(m_hInst, res);
    DWORD size = SizeofResource(m_hInst, res);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return FALSE;
    // Resource memory belongs to the module, so the archive is opened on its own copy.
    return m_archive.OpenCopy(static_cast<const BYTE*>(bytes), size);
}

BOOL DuiSystem::LoadResourceXml(const CString& fileName, const CString& style)
{
    // The copy lets a defaultStyle cfg choose the style for this index and its includes without
    // changing the argument.
    CString current = style;
    return LoadResourceXmlImpl(fileName, current, false);
}

BOOL DuiSystem::LoadResourceXmlImpl(const CString& fileName, CString& style, bool isInclude)
{
    pugi::xml_document doc;
    std::wstring loadKey;
    if (!ParseResourceDocument(doc, fileName, isInclude, loadKey)) return FALSE;
    // m_loading holds the keys of the documents whose entries are being applied, outermost first;
    // an include that leads back to one of them is refused, which breaks include cycles.
    if (std::find(m_loading.begin(), m_loading.end(), loadKey) != m_loading.end())
    {
        m_log.Write(DUILOG_ERROR, L"DuiSystem::LoadResourceXml %s skipped, already being loaded",
                    fileName.GetString());
        return FALSE;
    }
    // The key stays on the stack only while this document's entries, nested includes among them,
    // are applied.
    m_loading.push_back(loadKey);
    ApplyResourceEntries(doc.child(L"root"), style);
    m_loading.pop_back();
    return TRUE;
}

BOOL DuiSystem::ParseResourceDocument(pugi::xml_document& doc, const CString& fileName, bool isInclude,
                                      std::wstring& loadKey)
{
    if (fileName.IsEmpty()) return FALSE;
    // Without a skin archive an include is looked for in the program folder only.
    const bool onlyProgramFolder = isInclude && !m_archive.IsOpen();
    CString candidates[3] = {GetExePath() + fileName, GetXmlFolder() + fileName, fileName};
    // Only the program-folder candidate is tried when onlyProgramFolder holds.
    const int count = onlyProgramFolder ? 1 : 3;
    for (int i = 0; i < count; ++i)
    {
        if (!FileExists(candidates[i])) continue;
        // A disk file's key is its full lower-cased path, so different spellings of one file match
        // the guard.
        loadKey = DiskIdentity(candidates[i]);
        // The first existing file is parsed and that result returned; a parse failure does not
        // fall back to later candidates or to the archive.
        return ParseXmlFile(doc, candidates[i]);
    }
    if (!m_archive.IsOpen()) return FALSE;
    CString item = fileName;
    item.Replace(L'\\', L'/');
    if (!m_archive.HasItem(item)) return FALSE;
    // Archive keys carry a "zip:" prefix so they never collide with disk paths.
    loadKey = L"zip:" + LowerKey(item);
    // An item already being loaded is not read again: the guard in the caller reports it.
    if (std::find(m_loading.begin(), m_loading.end(), loadKey) != m_loading.end()) return TRUE;
    return LoadArchiveXml(doc, item);
}

void DuiSystem::ApplyResourceEntries(const pugi::xml_node& root, CString& style)
{
    const CString language = GetLanguageName();
    // An entry with no style attribute matches any style. style is captured by reference, so a
    // defaultStyle cfg earlier in the document affects the entries after it.
    auto styleMatches = [&style](const pugi::xml_node& res) {
        const wchar_t* s = res.attribute(L"style").value();
        return *s == 0 || style.Compare(s) == 0;
    };
    // An entry with no lang attribute matches any language; otherwise the name must match exactly.
    auto langMatches = [&language](const pugi::xml_node& res) {
        const wchar_t* l = res.attribute(L"lang").value();
        return *l == 0 || language.Compare(l) == 0;
    };
    // Entries apply in document order, and a later entry overwrites an earlier one of the same
    // name, whether the earlier one came from this file or an include.
    for (pugi::xml_node res = root.child(L"res"); res; res = res.next_sibling(L"res"))
    {
        const wchar_t* type = res.attribute(L"type").value();
        if (std::wcscmp(type, L"res") == 0)
        {
            // An include is applied at its position among the entries and shares this style
            // variable; it is filtered by language only, not by style.
            if (langMatches(res)) LoadResourceXmlImpl(res.attribute(L"file").value(), style, true);
        }
        else if (std::wcscmp(type, L"cfg") == 0)
        {
            const wchar_t* name = res.attribute(L"name").value();
            const wchar_t* value = res.attribute(L"value").value();
            m_cfg[Key(name)] = Key(value);
            // defaultStyle sets the style only while none is chosen: with an empty style and
            // defaultStyle "blue", later entries marked style "blue" apply, and m_style becomes
            // "blue".
            if (style.IsEmpty() && std::wcscmp(name, L"defaultStyle") == 0)
            {
                style = value;
                m_style = style;
            }
        }
        else if (std::wcscmp(type, L"style") == 0)
        {
            // Style entries are stored whatever the current style or language.
            m_styleTable[Key(res.attribute(L"name").value())] = Key(res.attribute(L"value").value());
        }
        else if (std::wcscmp(type, L"xml") == 0)
        {
            if (styleMatches(res)) m_xml[Key(res.attribute(L"name").value())] = Key(res.attribute(L"file").value());
        }
        else if (std::wcscmp(type, L"img") == 0)
        {
            if (styleMatches(res)) m_img[Key(res.attribute(L"name").value())] = Key(res.attribute(L"file").value());
        }
        else if (std::wcscmp(type, L"str") == 0)
        {
            // Strings must match both the language and the style.
            if (langMatches(res) && styleMatches(res))
                m_str[Key(res.attribute(L"name").value())] = Key(res.attribute(L"value").value());
        }
        else if (std::wcscmp(type, L"font") == 0)
        {
            ApplyFontEntry(res);
        }
    }
}

void DuiSystem::ApplyFontEntry(const pugi::xml_node& res)
{
    DuiFontInfo info;
    info.strName = res.attribute(L"name").value();
    info.strFont = ChooseDefaultFont(res.attribute(L"font").value());
    // A missing or non-numeric size gives 0.
    info.nFontSize = DecimalOrZero(res.attribute(L"size").value());
    info.strOS = res.attribute(L"os").value();
    if (IsTrue(res.attribute(L"bold"))) info.nFontStyle |= DUI_FONT_BOLD;
    if (IsTrue(res.attribute(L"italic"))) info.nFontStyle |= DUI_FONT_ITALIC;
    if (IsTrue(res.attribute(L"underline"))) info.nFontStyle |= DUI_FONT_UNDERLINE;
    if (IsTrue(res.attribute(L"strikeout"))) info.nFontStyle |= DUI_FONT_STRIKEOUT;
    // An entry whose os list excludes this system is dropped and leaves any earlier font of the
    // same name in place; an entry without os always applies.
    if (!info.strOS.IsEmpty() && !MatchOsList(info.strOS)) return;
    m_fonts[Key(info.strName)] = info;
}

// ---- lookups ---------------------------------------------------------------------------------------

CString DuiSystem::GetXmlFile(const CString& name) const
{
    auto it = m_xml.find(Key(name));
    return it == m_xml.end() ? CString() : FromKey(it->second);
}

CString DuiSystem::ResolveSkin(const CString& imageValue) const
{
    // An optional "skin:" prefix is removed first; a name not in the img table gives an empty
    // string, not the name itself.
    CString name = StartsWith(imageValue, kSkinPrefix) ? imageValue.Mid(static_cast<int>(std::wcslen(kSkinPrefix)))
                                                       : imageValue;
    auto it = m_img.find(Key(name));
    return it == m_img.end() ? CString() : FromKey(it->second);
}

CString DuiSystem::LookupString(const CString& name)
{
    auto it = m_str.find(Key(name));
    if (it == m_str.end()) return CString();
    CString value = FromKey(it->second);
    // The stored value is expanded on each lookup; the table keeps the unexpanded text.
    ExpandStringRefs(value);
    return value;
}

void DuiSystem::ExpandStringRefs(CString& text)
{
    std::wstring s = Key(text);
    size_t open = s.find(L'[');
    if (open == std::wstring::npos) return;
    int substitutions = 0;
    std::wstring stoppedAt;
    while (open != std::wstring::npos && stoppedAt.empty())
    {
        size_t close = s.find(L']', open + 1);
        // A bracket with no ']' after it, an empty "[]", or a name not in the string table stays
        // as written.
        if (close != std::wstring::npos && close > open + 1)
        {
            std::wstring name = s.substr(open + 1, close - open - 1);
            auto it = m_str.find(name);
            if (it != m_str.end())
            {
                // A value that refers to itself, directly or through others, would grow the text
                // forever: stop at a bound and leave the rest as written.
                if (substitutions >= kMaxStringSubstitutions)
                {
                    stoppedAt = name;
                    break;
                }
                ++substitutions;
                const std::wstring ref = L"[" + name + L"]";
                const std::wstring& value = it->second;
                std::wstring out;
                // length tracks the size the text would reach after the replacements made so far,
                // and grown the size after the next one.
                size_t pos = 0, hit, length = s.size();
                while ((hit = s.find(ref, pos)) != std::wstring::npos)
                {
                    size_t grown = length - ref.size() + value.size();
                    // A replacement is refused only when the result would both exceed
                    // kMaxExpandedLength and be longer than now; values of equal or shorter length
                    // always apply.
                    if (grown > static_cast<size_t>(kMaxExpandedLength) && grown > length)
                    {
                        stoppedAt = name;
                        break;
                    }
                    out.append(s, pos, hit - pos);
                    out += value;
                    pos = hit + ref.size();
                    length = grown;
                }
                // After a stop the rest from pos is copied unchanged, so occurrences already
                // replaced keep their value.
                out.append(s, pos, std::wstring::npos);
                s.swap(out);
            }
        }
        // The scan resumes just after the current '[', so text just substituted there is searched
        // for further references: with a = "x[b]" and b = "y", "[a]!" becomes "x[b]!" and then
        // "xy!".
        open = s.find(L'[', open + 1);
    }
    if (!stoppedAt.empty())
        m_log.Write(DUILOG_ERROR, L"DuiSystem::ExpandStringRefs stopped at [%s] after %d substitutions",
                    stoppedAt.c_str(), substitutions);
    text = FromKey(s);
}

BOOL DuiSystem::LookupFont(const CString& name, DuiFontInfo& info) const
{
    auto it = m_fonts.find(Key(name));
    if (it == m_fonts.end()) return FALSE;
    // The caller receives a copy of the stored entry.
    info = it->second;
    return TRUE;
}

CString DuiSystem::ChooseDefaultFont(const CString& face) const
{
    // The face is chosen from the requested face, the OS major version and the language name.
    return FontFaceForSystem(face, GetOsMajorVersion(), GetLanguageName());
}

// The os list is checked against the current OS name.
BOOL DuiSystem::MatchOsList(const CString& osList) const { return OsListContains(osList, GetOsName()); }
