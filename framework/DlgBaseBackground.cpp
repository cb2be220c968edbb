// The window's background: built from the skin's picture or colour, or chosen by the user (file
// dialog, skin picker, dropped file).
#include "framework/DlgBase.h"

#include <gdiplus.h>
#include <shellapi.h>
#include <algorithm>

#include "framework/ControlBase.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "platform/HandleOwners.h"
#include "platform/FileDialog.h"

namespace {

const wchar_t kSkinFileFilter[] = L"Skin picture(*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg||";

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

void CDlgBase::InitBackground()
{
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem* pSystem = DuiSystem::Instance();
    auto loadDefault = [this, pSystem]() {
        LoadBackgroundFile(pSystem->ResolveSkin(L"SKIN_PIC_BK"));
    };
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
        loadValue(m_strBkImg.Left(5) == L"skin:" ? pSystem->ResolveSkin(m_strBkImg) : m_strBkImg);
        return;
    }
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

BOOL CDlgBase::LoadBackgroundFile(const CString& strFile)
{
    if (strFile.IsEmpty() || !DuiSystem::HasInstance())
        return FALSE;
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (!DuiSystem::Instance()->LoadBitmapFile(strFile, bitmap, size))
        return FALSE;
    BuildBackground(bitmap, size);
    return TRUE;
}

BOOL CDlgBase::LoadBackgroundResource(UINT nIDResource, const CString& strType)
{
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (!LoadBitmapFromResource(nIDResource, strType, bitmap, size))
        return FALSE;
    BuildBackground(bitmap, size);
    return TRUE;
}

void CDlgBase::BuildBackground(CBitmap& bitmap, const SIZE& size)
{
    const int W = size.cx;
    const int H = size.cy;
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
    if (bitmap.IsNull() || W <= 0 || H <= 0)
        return;

    m_bDrawImage = TRUE;
    m_sizeBKImage = CSize(W, H);
    m_memDCBk.DeleteDC();
    {
        CWindowDCHandle screen(nullptr);
        m_memDCBk.CreateCompatibleDC(screen);
        m_bitmapBk.CreateCompatibleBitmap(screen, W, H);
    }
    m_memDCBk.SelectObject(m_bitmapBk);

    COLORREF crAverage = m_crlBack;
    if (GetAverageColor(m_memDCBk, bitmap, size, crAverage))
        m_crlBack = crAverage;
    RECT rcAll = {0, 0, W, H};
    CBrushHandle brush(::CreateSolidBrush(m_crlBack));
    if (brush.Get())
        ::FillRect(m_memDCBk, &rcAll, brush);

    CMemoryDC srcDC(m_memDCBk.GetSafeHdc());
    if (srcDC.IsNull() || !srcDC.SelectObject(bitmap))
    {
        RefreshAll();
        return;
    }
    const int fw = m_nFadeWidth;
    const int fh = m_nFadeHeight;
    if (fw > 0 && fh > 0)
    {
        int f = std::min(fw, fh);
        ::BitBlt(m_memDCBk, 0, 0, W - f, H - f, srcDC, 0, 0, SRCCOPY);
        RECT rcCorner = {W - f, H - f, W, H};
        AlphaBlendCornerFade(m_memDCBk, srcDC, rcCorner, f);
        RECT rcRight = {W - f, 0, W, H - f};
        AlphaBlendGradientColumns(m_memDCBk, srcDC, rcRight, POINT{W - f, 0}, 0, 100);
        RECT rcBottom = {0, H - f, W - f, H};
        AlphaBlendGradient(m_memDCBk, srcDC, rcBottom, POINT{0, H - f}, 0, 100);
    }
    else if (fw > 0)
    {
        ::BitBlt(m_memDCBk, 0, 0, W - fw, H, srcDC, 0, 0, SRCCOPY);
        RECT rcRight = {W - fw, 0, W, H};
        AlphaBlendGradientColumns(m_memDCBk, srcDC, rcRight, POINT{W - fw, 0}, 0, 100);
    }
    else if (fh > 0)
    {
        ::BitBlt(m_memDCBk, 0, 0, W, H - fh, srcDC, 0, 0, SRCCOPY);
        RECT rcBottom = {0, H - fh, W, H};
        AlphaBlendGradient(m_memDCBk, srcDC, rcBottom, POINT{0, H - fh}, 0, 100);
    }
    else
    {
        ::BitBlt(m_memDCBk, 0, 0, W, H, srcDC, 0, 0, SRCCOPY);
    }
    srcDC.DeleteDC();
    RefreshAll();
}

void CDlgBase::OnDropFiles(HDROP hDropInfo)
{
    CString strFile;
    UINT nCount = ::DragQueryFileW(hDropInfo, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < nCount; ++i)
    {
        UINT nLength = ::DragQueryFileW(hDropInfo, i, nullptr, 0);
        std::vector<wchar_t> path(nLength + 1, L'\0');
        ::DragQueryFileW(hDropInfo, i, path.data(), nLength + 1);
        CString strPath(path.data());
        DWORD dwAttr = ::GetFileAttributesW(strPath);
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
        if (ChooseBackgroundFile(strPath) && HasPictureExtension(strPath))
            ApplyUserBackground(strPath);
    }
    return 0;
}
