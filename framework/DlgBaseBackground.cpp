// The window's background: built from the skin's picture or colour, or chosen by the user (file
// dialog, skin picker, dropped file).
#include "framework/DlgBase.h"

#include <gdiplus.h>
#include <shellapi.h>
#include <algorithm>

#include "framework/BackgroundPicture.h"
#include "framework/ControlBase.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "platform/HandleOwners.h"
#include "platform/FileDialog.h"

namespace {

// Description and pattern pairs separated by bars and closed by a double bar, the form the file
// dialog's filter takes.
const wchar_t kSkinFileFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||";

// Only the last three characters are compared, ignoring case, and no dot is required: "photo.Jpg"
// passes, "photo.jpeg" fails, and a path under three characters is refused.
BOOL HasPictureExtension(const CString& strPath)
{
    if (strPath.GetLength() < 3)
        return FALSE;
    CString strExt = strPath.Right(3);
    return (strExt.CompareNoCase(L"bmp") == 0 || strExt.CompareNoCase(L"jpg") == 0 ||
            strExt.CompareNoCase(L"png") == 0)
               ? TRUE
               : FALSE;
}

}  // namespace

// The first source that is set wins: the bkimg value, then a non-zero background colour, then the
// skin background kept by the system, then the default "SKIN_PIC_BK" picture. Without a system
// instance the background is left as it is.
void CDlgBase::InitBackground()
{
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem* pSystem = DuiSystem::Instance();
    auto loadDefault = [this, pSystem]() {
        LoadBackgroundFile(pSystem->ResolveSkin(L"SKIN_PIC_BK"));
    };
    // A value with a dot is a file name. Otherwise it is read as a decimal resource id loaded as
    // PNG. For example, "bk.png" loads the file, "205" loads resource 205, and an id of 0 falls
    // back to the default picture.
    auto loadValue = [this, &loadDefault](const CString& strValue) {
        if (strValue.Find(L'.') >= 0)
        {
            LoadBackgroundFile(strValue);
            return;
        }
        UINT nID = static_cast<UINT>(ParseDecimalInt(strValue));
        if (nID != 0)
            LoadBackgroundResource(nID, L"PNG");
        else
            loadDefault();
    };
    if (!m_strBkImg.IsEmpty())
    {
        // A "skin:" value is first resolved through the skin, and the result then takes the same
        // file-or-id choice.
        loadValue(m_strBkImg.Left(5) == L"skin:" ? pSystem->ResolveSkin(m_strBkImg) : m_strBkImg);
        return;
    }
    // Zero counts as unset here, so a black colour (0) falls through to the skin background.
    if (m_crlBK != 0)
    {
        m_crlBack = m_crlBK;
        m_bDrawImage = FALSE;
        RefreshAll();
        return;
    }
    int nType = -1;
    UINT uID = 0;
    COLORREF clr = 0;
    CString strFile;
    if (!pSystem->GetSkinBackground(nType, uID, clr, strFile))
    {
        loadDefault();
        return;
    }
    // Type 0 is a resource id, 1 a colour and 2 a file; any other type leaves the background
    // unchanged.
    switch (nType)
    {
    case 0:
        if (uID != 0)
            LoadBackgroundResource(uID, L"PNG");
        else
            loadDefault();
        break;
    case 1:
        m_crlBack = clr;
        m_bDrawImage = FALSE;
        RefreshAll();
        break;
    case 2:
        LoadBackgroundFile(strFile);
        break;
    default:
        break;
    }
}

// Returns FALSE on an empty name, a missing system or a failed load, and the current background
// stays.
BOOL CDlgBase::LoadBackgroundFile(const CString& strFile)
{
    if (strFile.IsEmpty() || !DuiSystem::HasInstance())
        return FALSE;
    BackgroundPicture background;
    if (!DuiSystem::Instance()->LoadBackgroundPicture(strFile, background))
        return FALSE;
    BuildBackground(background);
    return TRUE;
}

BOOL CDlgBase::LoadBackgroundResource(UINT nIDResource, const CString& strType)
{
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (!LoadBitmapFromResource(nIDResource, strType, bitmap, size))
        return FALSE;
    BackgroundPicture background;
    background.SetPicture(bitmap, size);
    BuildBackground(background);
    return TRUE;
}

// For example, a 600x400 window with a 500x450 picture gives fade width min(498, 100) = 100 and
// fade height 0, because 450 is not below 398. An 800x600 picture gives no fade in either
// direction. The fades are stored even when the picture is then refused below.
void CDlgBase::BuildBackground(BackgroundPicture& background)
{
    const int W = background.Size().cx;
    const int H = background.Size().cy;
    if (W < m_nWidth - 2 || H < m_nHeight - 2 || m_bResize)
    {
        m_nFadeWidth = (W < m_nWidth - 2) ? std::min(W - 2, 100) : 0;
        m_nFadeHeight = (H < m_nHeight - 2) ? std::min(H - 2, 100) : 0;
    }
    else
    {
        m_nFadeWidth = 0;
        m_nFadeHeight = 0;
    }
    if (!background.HasPicture() || W <= 0 || H <= 0)
        return;

    // The skin's own background comes composed from the thread that decoded it; any other picture,
    // or one composed for other fades, is composed here.
    if (!background.IsComposedFor(m_nFadeWidth, m_nFadeHeight))
        background.Compose(m_nFadeWidth, m_nFadeHeight, m_crlBack);
    m_bDrawImage = TRUE;
    m_sizeBKImage = CSize(W, H);
    // The picture's fill colour becomes the colour for any area the picture does not cover.
    m_crlBack = background.FillColour();
    // The old DC is deleted before the holder takes the new bitmap, so no DC keeps the previous
    // bitmap selected while it is replaced.
    m_memDCBk.DeleteDC();
    m_bitmapBk.Attach(background.DetachComposed());
    // A window that has not painted yet paints into the spare made with the picture, when it has one.
    CBitmap spare(background.DetachSpare());
    // A kept picture of size 0x0 means nothing has been painted yet. Detach moves the spare's
    // ownership to the kept picture.
    if (!spare.IsNull() && m_picture.GetSize() == CSize(0, 0))
        m_picture.OfferSpare(spare.Detach(), CSize(W, H));
    {
        // The screen DC holder lives only in this block, so it goes as soon as the compatible DC
        // exists.
        CWindowDCHandle screen(nullptr);
        m_memDCBk.CreateCompatibleDC(screen);
    }
    m_memDCBk.SelectObject(m_bitmapBk);
    RefreshAll();
}

void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    CString strFile;
    // An index of 0xFFFFFFFF asks for the number of dropped files. The first non-directory file
    // with a picture extension is used, and the rest are ignored.
    UINT nCount = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i)
    {
        UINT nLength = ::DragQueryFileW(hDropInfo, i, nullptr, 0);
        // The reported length leaves out the terminator, hence the extra character.
        std::vector<wchar_t> path(nLength + 1, L'\0');
        ::DragQueryFileW(hDropInfo, i, path.data(), nLength + 1);
        CString strPath(path.data());
        DWORD dwAttr = ::GetFileAttributesW(strPath);
        // A name whose attributes cannot be read is not treated as a directory and still goes to
        // the extension test.
        if (dwAttr != INVALID_FILE_ATTRIBUTES && (dwAttr & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (HasPictureExtension(strPath))
        {
            strFile = strPath;
            break;
        }
    }
    ::DragFinish(hDropInfo);
    if (!strFile.IsEmpty())
        ApplyUserBackground(strFile);
}

// Only a picture that loaded is recorded in the system, as type 2 (file), after which every dialog
// reloads its background.
BOOL CDlgBase::ApplyUserBackground(const CString& strFile)
{
    if (!LoadBackgroundFile(strFile))
        return FALSE;
    if (DuiSystem::HasInstance())
    {
        DuiSystem::Instance()->SetSkinBackground(2, 0, 0, strFile);
        DuiSystem::Instance()->ReloadDialogBackgrounds();
    }
    return TRUE;
}

BOOL CDlgBase::ChooseBackgroundFile(CString& strPath)
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSkinFileFilter, m_hWnd, MAX_PATH);
    dlg.SetTitle(L"Open");
    if (dlg.DoModal() != IDOK)
        return FALSE;
    strPath = dlg.GetPathName();
    return TRUE;
}

LRESULT CDlgBase::OnSkinChoice(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kSkinChooseColorOrImage)
    {
        const auto* pChoice = reinterpret_cast<const SkinChoice*>(lParam);
        if (!pChoice || !DuiSystem::HasInstance())
            return 0;
        DuiSystem* pSystem = DuiSystem::Instance();
        if (pChoice->nKind == 1)
        {
            // The alpha is dropped and the ARGB bytes are reordered into a COLORREF: 0xFF3366CC
            // becomes RGB(0x33, 0x66, 0xCC), stored as type 1.
            UINT32 rgb = pChoice->crColor & 0x00FFFFFF;
            m_crlBack = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
            m_bDrawImage = FALSE;
            RefreshAll();
            pSystem->SetSkinBackground(1, 0, m_crlBack, CString());
            pSystem->ReloadDialogBackgrounds();
        }
        else if (pChoice->nKind == 0)
        {
            CString strName;
            // For example, index 3 resolves the skin name "SKIN_PIC_3".
            strName.Format(L"SKIN_PIC_%d", pChoice->nIndex);
            CString strFile = pSystem->ResolveSkin(strName);
            LoadBackgroundFile(strFile);
            pSystem->SetSkinBackground(2, 0, 0, strFile);
            pSystem->ReloadDialogBackgrounds();
        }
    }
    else if (wParam == kSkinChooseFile)
    {
        CString strPath;
        // The extension is checked again because a name typed into the dialog is not limited by
        // the filter.
        if (ChooseBackgroundFile(strPath) && HasPictureExtension(strPath))
            ApplyUserBackground(strPath);
    }
    return 0;
}
