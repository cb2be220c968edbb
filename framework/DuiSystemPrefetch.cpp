// Decoding a dialog's pictures ahead of the window that shows them.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <utility>

#include "framework/DuiSystem.h"

namespace {

// Includes of includes are followed this deep; the skin nests two levels.
const int kMaxIncludeDepth = 4;
// Building the font list takes a tenth of a second on a busy machine; only a stuck thread takes this
// long, and the window goes on without it rather than hang.
const DWORD kFontWarmUpBoundMs = 10000;
// The premultiplied tab pictures are a few decodes; a thread not past them after this long is stuck.
const DWORD kPrefetchBoundMs = 10000;

// Tab strips draw each tab's picture from a premultiplied copy of it, made ahead with the decode.
bool IsTabPicture(const pugi::xml_node& node, const pugi::xml_attribute& attr)
{
    return std::wcscmp(node.name(), L"tab") == 0 && std::wcscmp(attr.name(), L"image") == 0;
}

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
    std::vector<std::wstring> paths, premultiplied;
    std::vector<std::wstring> seen;
    for (const CString& name : dialogNames)
        CollectDialogPictures(name, 0, paths, premultiplied, seen);
    // The skin's own background, which a window shows unless its file or the user names another.
    CString strBackground, item;
    if (FindSkinFile(ResolveSkin(L"SKIN_PIC_BK"), strBackground, item) != Found::Disk)
        strBackground.Empty();
    m_prefetch.Start(std::move(paths), std::wstring(strBackground.GetString()), std::move(premultiplied));
}

BOOL DuiSystem::TakePremultipliedPicture(const Gdiplus::Image* pImage, CBitmap& bitmap)
{
    if (!m_prefetch.WaitPremultiplied(kPrefetchBoundMs))
        return FALSE;
    return m_images.TakePremultiplied(pImage, bitmap) ? TRUE : FALSE;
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
                                      std::vector<std::wstring>& premultiplied, std::vector<std::wstring>& seen)
{
    if (nDepth > kMaxIncludeDepth || !TakeFirstTime(seen, L"xml|" + std::wstring(name.GetString())))
        return;
    pugi::xml_document doc;
    if (!LoadXmlFile(doc, name))
        return;
    // Document order: the window asks for the pictures in the order it builds its controls.
    struct Walker : pugi::xml_tree_walker
    {
        std::vector<std::pair<CString, bool>> values;  // with whether it is a tab's picture
        bool for_each(pugi::xml_node& node) override
        {
            for (pugi::xml_attribute attr : node.attributes())
                values.emplace_back(attr.value(), IsTabPicture(node, attr));
            return true;
        }
    } walker;
    doc.traverse(walker);
    for (auto& entry : walker.values)
    {
        CString value = entry.first;
        if (EndsWithNoCase(value, L".xml"))
        {
            CollectDialogPictures(value, nDepth + 1, paths, premultiplied, seen);
            continue;
        }
        if (value.Left(5) == L"skin:")
            value = ResolveSkin(value);
        if (!IsPictureName(value))
            continue;
        CString path, item;
        if (FindSkinFile(value, path, item) != Found::Disk)
            continue;
        std::wstring strPath(path.GetString());
        if (entry.second && std::find(premultiplied.begin(), premultiplied.end(), strPath) == premultiplied.end())
            premultiplied.push_back(strPath);
        if (TakeFirstTime(seen, strPath))
            paths.push_back(strPath);
    }
}
