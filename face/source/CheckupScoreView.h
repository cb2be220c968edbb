#pragma once
// The top of the check-up page: the score as up to three digit pictures centred on the ring, the
// ring's colours, the progress fills, the result shapes of a finished check and the one command
// button of the page state. The controls are looked up by name at every drawing (they come and go
// with the skin); what is kept is only what a drawing would otherwise redo for nothing: the score
// the digits show and the picture each place was last given.
#include <windows.h>

#include <functional>

class CControlBase;

class CCheckupScoreView
{
public:
    // The page's states as the buttons follow them.
    enum class State
    {
        kChecking,
        kChecked,
        kRepairing,
        kRepaired,
    };

    using FindFn = std::function<CControlBase*(const wchar_t* pszName)>;
    explicit CCheckupScoreView(FindFn findFn) : m_findFn(std::move(findFn)) {}

    // The digits of a score within 0..100; a missing digit picture is said once in a message box.
    void DrawScore(int nScore);
    // The fills show nValue percent while bBusy; the ring and fills take the score's colours.
    void AnimateProgressRing(int nScore, int nValue, bool bBusy);
    // nReached: how far the check got, in percent of the result line (100 for a check that ran to
    // its end).
    void UpdateButtons(State state, int nScore, int nReached);
    // The result shapes of a finished check in the score's colours. The line is coloured as far as
    // the check got; its far end shows only when the check ran to its end.
    void ColourResultShapes(int nScore, int nReached);

    int MessageBoxesShown() const { return m_nScoreBoxes; }

private:
    CControlBase* FindDlgControl(const wchar_t* pszName) const { return m_findFn(pszName); }
    void Show(const wchar_t* pszName, bool bShow) const;
    // The coloured lines over the grey track "rectmid", nReached percent of its length.
    void PlaceResultLine(int nReached) const;

    FindFn m_findFn;
    int m_nScoreBoxes = 0;
    // The score the digits show now (-1: none yet); redrawing the same score would load three
    // pictures for nothing, and most findings change nothing shown.
    int m_nDrawnScore = -1;
    // The digit picture each score place was last given (-1: none from this page), and the id of
    // the control it went to: a control made anew (another skin) shows its own picture.
    int m_nDigitImage[3] = {-1, -1, -1};
    UINT m_nDigitControlId[3] = {0, 0, 0};
};
