#include "face/source/CheckupScoreView.h"

#include <algorithm>
#include <cwchar>
#include <utility>
#include <vector>

#include "face/source/CheckupTexts.h"
#include "framework/ControlBase.h"
#include "framework/controls/Circle.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/RectangleMorvel.h"

namespace {

const char kModule[] = "立即体检";
const char kSource[] = "face\\source\\DuiHandlerLijitijian";
const wchar_t kSkinFolder[] = L".\\DARuvuRA\\skins\\morveltavrin\\";

const wchar_t* const kButtons[] = {L"btnquxiaotijian", L"btnyijianxiufu", L"textbtnFanhui", L"btnquxiaoxiufu",
                                   L"btnfanhui"};
const wchar_t* const kLayerOne[] = {L"circleleft1", L"circleright1", L"rectmid1"};
const wchar_t* const kLayerTwo[] = {L"circleleft2", L"circleright2", L"rectmid2"};

// The far end of the result line marks a check that ran to its end: a check stopped early shows its
// line without it, coloured only as far as it got.
bool IsShownAt(const wchar_t* pszShape, int nReached)
{
    return nReached >= 100 || std::wcsncmp(pszShape, L"circleright", 11) != 0;
}

// Most findings leave the ring, its colours and the texts as they were: setting them again would
// only ask for a repaint of an unchanged area (and, for the shapes, a render of their picture).
void ShowIfChanged(CControlBase* pControl, bool bShow)
{
    if (pControl && (pControl->GetVisible() != FALSE) != bShow)
        pControl->SetVisible(bShow ? TRUE : FALSE);
}

void PlaceIfChanged(CControlBase* pControl, const CRect& rc)
{
    if (!pControl)
        return;
    const CRect rcNow = pControl->GetRect();
    if (!::EqualRect(&rcNow, &rc))
        pControl->SetRect(rc);
}

template <typename Shape>
void ColourIfChanged(Shape* pShape, UINT32 clr)
{
    if (pShape && pShape->GetColor() != clr)
        pShape->SetColor(clr);
}

// A digit place: which digit, where (centred on (206.5, 60.5) before the shift to the ring).
struct DigitPlace
{
    int nPlace;  // 0 hundreds, 1 tens, 2 units
    int nDigit;
    CRect rc;
};

std::vector<DigitPlace> DigitPlaces(int nScore)
{
    if (nScore == 100)
        return {{0, 1, CRect(174, 45, 195, 76)}, {1, 0, CRect(196, 45, 217, 76)}, {2, 0, CRect(218, 45, 239, 76)}};
    if (nScore >= 10)
        return {{1, nScore / 10, CRect(185, 45, 206, 76)}, {2, nScore % 10, CRect(207, 45, 228, 76)}};
    return {{2, nScore, CRect(196, 45, 217, 76)}};
}

}  // namespace

void CCheckupScoreView::Show(const wchar_t* pszName, bool bShow) const
{
    if (CControlBase* pControl = FindDlgControl(pszName))
        pControl->SetVisible(bShow ? TRUE : FALSE);
}

void CCheckupScoreView::DrawScore(int nScore)
{
    if (nScore < 0 || nScore > 100)
        return;
    CControlBase* pDigits[3] = {FindDlgControl(L"fenshubaiwei"), FindDlgControl(L"fenshushiwei"), FindDlgControl(L"fenshugewei")};
    if (!pDigits[0] || !pDigits[1] || !pDigits[2])
    {
        Info(kModule, "[%s(%d)] 加载图片资源异常", kSource, __LINE__);
        // Said once: the page draws the score after every change.
        if (m_nScoreBoxes++ == 0)
            ::MessageBoxW(nullptr, L"立即体检", L"加载图片资源异常", MB_OK);
        return;
    }
    if (nScore == m_nDrawnScore)
        return;
    m_nDrawnScore = nScore;
    // The digits keep their sizes and spacing and are centred on the ring, wherever the skin puts
    // it.
    CPoint ptShift(0, 0);
    if (CControlBase* pRing = FindDlgControl(L"circle1"))
    {
        const CRect rcRing = pRing->GetRect();
        ptShift.x = (rcRing.left + rcRing.right - (174 + 239)) / 2;
        ptShift.y = (rcRing.top + rcRing.bottom - (45 + 76)) / 2;
    }
    bool bShown[3] = {false, false, false};
    for (const DigitPlace& place : DigitPlaces(nScore))
    {
        CControlBase* pDigit = pDigits[place.nPlace];
        bShown[place.nPlace] = true;
        // A picture is read from its file each time it is set: a place whose digit stays (the
        // tens while the units count down) keeps the one it has.
        if (m_nDigitImage[place.nPlace] != place.nDigit || m_nDigitControlId[place.nPlace] != pDigit->GetID())
        {
            CString strImage;
            strImage.Format(L"%s%d.png", kSkinFolder, place.nDigit);
            pDigit->SetAttribute(L"image", strImage, FALSE);
            m_nDigitImage[place.nPlace] = place.nDigit;
            m_nDigitControlId[place.nPlace] = pDigit->GetID();
            // The new picture is drawn even where the place neither moves nor shows anew.
            pDigit->RepaintViaParent(TRUE);
        }
        CRect rcDigit = place.rc;
        rcDigit.OffsetRect(ptShift.x, ptShift.y);
        PlaceIfChanged(pDigit, rcDigit);
    }
    for (int nPlace = 0; nPlace < 3; ++nPlace)
        ShowIfChanged(pDigits[nPlace], bShown[nPlace]);
}

void CCheckupScoreView::AnimateProgressRing(int nScore, int nValue, bool bBusy)
{
    auto* pBar = dynamic_cast<CDuiProgressMorvel*>(FindDlgControl(L"progressCheckPgr"));
    int nWidth = 0;
    if (pBar)
    {
        nWidth = pBar->GetRect().Width() * nValue / 100;
        pBar->SetProgress(nValue);
        ShowIfChanged(pBar, false);
    }
    auto* pFill1 = dynamic_cast<CRectangleMorvel*>(FindDlgControl(L"rectbk1"));
    auto* pFill2 = dynamic_cast<CRectangleMorvel*>(FindDlgControl(L"rectbk2"));
    for (CRectangleMorvel* pFill : {pFill1, pFill2})
    {
        if (pFill)
        {
            CRect rc = pFill->GetRect();
            rc.right = rc.left + (bBusy ? nWidth : 0);
            PlaceIfChanged(pFill, rc);
        }
    }
    const ScoreBand band = ScoreBand::Of(nScore);
    if (band.kind == ScoreBand::Kind::kNone)
        return;
    auto* pCircle1 = dynamic_cast<CCircle*>(FindDlgControl(L"circle1"));
    auto* pCircle2 = dynamic_cast<CCircle*>(FindDlgControl(L"circle2"));
    const bool bBlend = band.kind == ScoreBand::Kind::kBlend;
    ColourIfChanged(pCircle1, band.upper);
    ShowIfChanged(pCircle1, true);
    if (bBlend)
        ColourIfChanged(pCircle2, band.lower);
    ShowIfChanged(pCircle2, bBlend);
    ColourIfChanged(pFill1, band.paleUpper);
    ShowIfChanged(pFill1, bBusy);
    if (bBlend)
        ColourIfChanged(pFill2, band.paleLower);
    ShowIfChanged(pFill2, bBlend && bBusy);
}

void CCheckupScoreView::UpdateButtons(State state, int nScore, int nReached)
{
    for (const wchar_t* pszButton : kButtons)
        Show(pszButton, false);
    const bool bBlend = ScoreBand::Of(nScore).kind == ScoreBand::Kind::kBlend;
    const bool bShapes = state == State::kChecked;
    for (const wchar_t* pszShape : kLayerOne)
        Show(pszShape, bShapes && IsShownAt(pszShape, nReached));
    Show(L"rectmid", bShapes);
    for (const wchar_t* pszShape : kLayerTwo)
        Show(pszShape, bShapes && bBlend && IsShownAt(pszShape, nReached));
    if (bShapes)
        PlaceResultLine(nReached);
    switch (state)
    {
    case State::kChecking:
        Show(L"btnquxiaotijian", true);
        break;
    case State::kChecked:
        Show(L"btnyijianxiufu", true);
        Show(L"textbtnFanhui", true);
        break;
    case State::kRepairing:
        Show(L"btnquxiaoxiufu", true);
        break;
    case State::kRepaired:
        Show(L"btnfanhui", true);
        break;
    }
}

void CCheckupScoreView::PlaceResultLine(int nReached) const
{
    CControlBase* pTrack = FindDlgControl(L"rectmid");
    if (!pTrack)
        return;
    CRect rcLine = pTrack->GetRect();
    rcLine.right = rcLine.left + rcLine.Width() * std::max(0, std::min(nReached, 100)) / 100;
    PlaceIfChanged(FindDlgControl(L"rectmid1"), rcLine);
    PlaceIfChanged(FindDlgControl(L"rectmid2"), rcLine);
}

void CCheckupScoreView::ColourResultShapes(int nScore, int nReached)
{
    for (const wchar_t* pszShape : kLayerOne)
        Show(pszShape, false);
    for (const wchar_t* pszShape : kLayerTwo)
        Show(pszShape, false);
    const ScoreBand band = ScoreBand::Of(nScore);
    if (band.kind == ScoreBand::Kind::kNone)
        return;
    auto colour = [this, nReached](const wchar_t* pszName, UINT32 clr) {
        CControlBase* pControl = FindDlgControl(pszName);
        if (auto* pCircle = dynamic_cast<CCircle*>(pControl))
            pCircle->SetColor(clr);
        else if (auto* pRect = dynamic_cast<CRectangleMorvel*>(pControl))
            pRect->SetColor(clr);
        if (pControl && IsShownAt(pszName, nReached))
            pControl->SetVisible(TRUE);
    };
    PlaceResultLine(nReached);
    for (const wchar_t* pszShape : kLayerOne)
        colour(pszShape, band.upper);
    if (band.kind == ScoreBand::Kind::kBlend)
    {
        for (const wchar_t* pszShape : kLayerTwo)
            colour(pszShape, band.lower);
    }
}
