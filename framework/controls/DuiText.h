#pragma once
// Text control ("text"): the title as word-wrapped text in the control's font, with an optional
// image at its left, an optional one-pixel shadow, a hover colour, a back colour or a washed copy of
// the window background, and its own vertical scroll bar when the text is taller than the control.
// One substring of the title can be marked: the title is then drawn on one line in three pieces,
// the marked piece in its own colour. Pages put text controls into tree cells and set their title,
// mark and font at run time.
//
// With "ellipsis" set the title keeps to one line: a title wider than the control is cut at its end
// with an ellipsis (a marked title loses the end of the piece before its mark, so the mark stays in
// sight), and the control says it was cut so that its container can show the whole title as a tip.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/ControlBaseFont.h"

class CArea;
class CDuiScrollVertical;

class CDuiText : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"text";

    CDuiText(HWND hWnd, CDuiObject* pParent);
    CDuiText(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
             BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bRresponse = TRUE);
    ~CDuiText() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    // Messages of the bar and the area go to RunAction.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The bar's and the area's repaint requests go on to the parent as this control's own.
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // Each stores its values and repaints only when one of them differs from what is stored.
    void SetMarkText(const CString& strTitle, const CString& strMark, Gdiplus::ARGB clrMark, int nStart);
    void SetMarkAndColor(const CString& strMark, Gdiplus::ARGB clrMark, int nStart);
    void SetTitleAndMark(const CString& strTitle, const CString& strMark);
    void SetMark(const CString& strMark);
    // A font of the resource index; an empty or unknown name changes nothing.
    void SetFontByName(const CString& strFontName);
    // One line cut with an ellipsis (TRUE) or the title wrapped (FALSE, the default).
    void SetEllipsis(BOOL bEllipsis);
    // With the ellipsis: the title did not fit its line at the last paint.
    BOOL IsTitleCut() const { return m_bTitleCut; }

    CString GetMark() const { return m_strMark; }
    Gdiplus::ARGB GetMarkColor() const { return m_clrMark; }
    int GetMarkStart() const { return m_nStart; }
    int GetMouseState() const { return m_enButtonState; }
    // Height of the wrapped title as of the last paint.
    int GetTextHeight() const { return m_nTextHeight; }
    CDuiScrollVertical* GetVScrollBar() const { return m_pVScroll; }
    BOOL IsScrollBarEnabled() const { return m_bEnableScroll; }
    // Offset of the text shown, as of the last paint.
    int GetScrollOffset() const { return m_nScrollOffset; }

    // Text colour ("crtext"). Pages write it directly and then repaint with the update flag.
    Gdiplus::ARGB m_clrText = 0xFE000000;

protected:
    void Construct();
    void RepaintIfChanged(bool bChanged);
    // Text start x: after the image's first frame and 5 pixels, else 0.
    int TextStart() const;
    // The width the text is wrapped in when drawn.
    int WrapWidth() const;
    // Measures the title wrapped at the drawn width (kept while title, font and width stay), shows
    // the bar when the text is taller than the control and sets its range.
    void CalcTextHeight();
    static Gdiplus::StringFormat* MeasureFormat(Gdiplus::StringFormat& format);
    // Near alignment, no wrap, no clip, trailing spaces measured.
    static Gdiplus::StringFormat* OneLineFormat(Gdiplus::StringFormat& format);
    void SplitIntoBlocks(const Gdiplus::Font& font, int nWidth);
    // The title on one line in the width: its height, and the text shown (cut when it is wider).
    void MeasureOneLine(const Gdiplus::Font& font, int nWidth);
    // The longest start of the text that fits the width with an ellipsis after it, and the ellipsis.
    static CString CutToWidth(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const CString& strText,
                              long long nWidth);
    int ComputeScrollOffset() const;
    void Render(HDC hDC, int nWidth, int nHeight, int nOffset);
    // The control's font, made again only when face, size or style changed; null when none can be made.
    const Gdiplus::Font* GetDrawingFont();
    void DrawMarkedTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nMark, int x, int y);

    CDuiScrollVertical* m_pVScroll = nullptr;  // owned by the first child list
    CArea* m_pArea = nullptr;                  // owned by the first child list
    BOOL m_bEnableScroll = FALSE;
    int m_nScrollWidth = 8;
    BOOL m_bEnableHover = FALSE;
    BOOL m_bEnableShadow = FALSE;
    BOOL m_bBack = FALSE;
    Gdiplus::ARGB m_clrBack = 0xFF008000;
    Gdiplus::ARGB m_clrTextHover = 0xFF805050;
    Gdiplus::ARGB m_clrTextShadow = 0xFF505050;
    Gdiplus::ARGB m_clrMark = 0xFFED801B;
    CString m_strMark;
    int m_nStart = 0;
    int m_enButtonState = 0;  // 0 normal, 1 mouse over, 2 pressed
    int m_nTextHeight = 0;
    int m_nBkTransparent = 0;
    int m_nScrollOffset = 0;
    int m_nRenderedOffset = -1;
    BOOL m_bEllipsis = FALSE;
    BOOL m_bTitleCut = FALSE;
    CString m_strOneLine;  // with the ellipsis: the title as its line shows it

    // The title as laid out: one block, or pieces of a long title one under the other.
    struct TextBlock
    {
        int nStart;
        int nLength;
        int nTop;
        int nHeight;
    };
    static constexpr int kBlockLength = 2000;
    std::vector<TextBlock> m_vecBlocks;

    struct FontHolder;
    std::unique_ptr<FontHolder> m_pFont;

    // What the last measure was made from.
    CString m_strMeasuredTitle;
    CString m_strMeasuredFont;
    int m_nMeasuredSize = -1;
    int m_nMeasuredStyle = -1;
    int m_nMeasuredWidth = -1;
    BOOL m_bMeasuredEllipsis = FALSE;
};
