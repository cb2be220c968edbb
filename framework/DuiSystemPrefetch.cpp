// Decoding a dialog's pictures ahead of the window that shows them.
#include <algorithm>
#include <cwctype>

#include "framework/DuiSystem.h"

namespace {

// Includes of includes are followed this deep; the skin nests two levels.
const int kMaxIncludeDepth = 4;
// Building the font list takes a tenth of a second on a busy machine; only a stuck thread takes this
// long, and the window goes on without it rather than hang.
const DWORD kFontWarmUpBoundMs = 10000;

bool EndsWithNoCase(const CString& text, const wchar_t* pszSuffix)
{
    int n = static_cast<int>(wcslen(pszSuffix));
    return text.GetLength() >= n && text.Right(n).CompareNoCase(pszSuffix) == 0;
}

bool IsPictureName(const CString& value)
{
    for (const wchar_t* pszExt : {L".png", L".bmp", L".jpg", L".jpeg", L".gif"})
        if (EndsWithNoCase(value, pszExt))
            return true;
    return false;
}

bool TakeFirstTime(std::vector<std::wstring>& seen, const std::wstring& key)
{
    if (std::find(seen.begin(), seen.end(), key) != seen.end())
        return false;
    seen.push_back(key);
    return true;
}

}  // namespace

void DuiSystem::PrefetchDialogImages(const std::vector<CString>& dialogNames)
{
    std::vector<std::wstring> paths;
    std::vector<std::wstring> seen;
    for (const CString& name : dialogNames)
        CollectDialogPictures(name, 0, paths, seen);
    // The skin's own background, which a window shows unless its file or the user names another.
    CString strBackground, item;
    if (FindSkinFile(ResolveSkin(L"SKIN_PIC_BK"), strBackground, item) != Found::Disk)
        strBackground.Empty();
    m_prefetch.Start(std::move(paths), std::wstring(strBackground.GetString()));
}

BOOL DuiSystem::WaitImagePrefetch(DWORD dwMs) const { return m_prefetch.WaitDone(dwMs) ? TRUE : FALSE; }

BOOL DuiSystem::WaitBackgroundPrefetch(DWORD dwMs) const
{
    return m_prefetch.WaitBackground(dwMs) ? TRUE : FALSE;
}

void DuiSystem::WarmUpFonts()
{
    if (m_gdiplusStarted)
        m_fontWarmUp.Start(std::wstring(ChooseDefaultFont(CString()).GetString()));
}

void DuiSystem::WaitFontWarmUp()
{
    if (!m_fontWarmUp.Wait(kFontWarmUpBoundMs))
        m_log.Write(DUILOG_ERROR, L"font list not built after %lu ms", kFontWarmUpBoundMs);
}

void DuiSystem::CollectDialogPictures(const CString& name, int nDepth, std::vector<std::wstring>& paths,
                                      std::vector<std::wstring>& seen)
{
    if (nDepth > kMaxIncludeDepth || !TakeFirstTime(seen, L"xml|" + std::wstring(name.GetString())))
        return;
    pugi::xml_document doc;
    if (!LoadXmlFile(doc, name))
        return;
    // Document order: the window asks for the pictures in the order it builds its controls.
    struct Walker : pugi::xml_tree_walker
    {
        std::vector<CString> values;
        bool for_each(pugi::xml_node& node) override
        {
            for (pugi::xml_attribute attr : node.attributes())
                values.emplace_back(attr.value());
            return true;
        }
    } walker;
    doc.traverse(walker);
    for (CString value : walker.values)
    {
        if (EndsWithNoCase(value, L".xml"))
        {
            CollectDialogPictures(value, nDepth + 1, paths, seen);
            continue;
        }
        if (value.Left(5) == L"skin:")
            value = ResolveSkin(value);
        if (!IsPictureName(value))
            continue;
        CString path, item;
        if (FindSkinFile(value, path, item) == Found::Disk && TakeFirstTime(seen, std::wstring(path.GetString())))
            paths.emplace_back(path.GetString());
    }
}
