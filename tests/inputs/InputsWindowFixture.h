// What the window tests of the input controls share: a modeless dialog opened from a generated
// dialog file, mouse input sent the way the system sends it (the cursor moved there first), a
// stand-in drop-down list that records what the combo box gives it and reports choices like the
// real list, and a plain window that records the characters it gets.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/controls/ComboDropList.h"

namespace inputs_test {

// Sends a client-coordinate mouse message with the cursor placed at the point.
void SendMouse(HWND hWnd, UINT uMsg, WPARAM wParam, int x, int y);
// Move, press, release.
void ClickAt(HWND hWnd, int x, int y);

// Opens the named dialog modeless and lets it settle.
CDlgBase* OpenModeless(mt_windows::Framework& fw, const wchar_t* name);

template <class T>
T* Find(CDlgBase* dlg, const wchar_t* name)
{
    CControlBase* pControl = dlg->FindControl(name);
    if (!pControl)
        pControl = dlg->FindBaseControl(name);
    return dynamic_cast<T*>(pControl);
}

// A drop-down list stand-in: a real popup window that takes the combo box's rows and, on a button
// release or Enter, reports the current row (11) through the popup's notification as the real list
// does; on Delete it reports the delete button (12).
class StandInDropList : public CDlgPopup, public IComboDropList
{
public:
    StandInDropList();
    ~StandInDropList() override;

    CDlgPopup* GetPopup() override { return this; }
    void SetListSize(int nWidth, int nHeight) override;
    void SetScrollImage(const CString& strImage) override { scrollImage = strImage; }
    BOOL SetHeadImageResource(UINT nResourceID, const CString&) override;
    BOOL SetHeadImageFile(const CString& strFile) override;
    BOOL SetDeleteImageResource(UINT nResourceID, const CString&) override;
    BOOL SetDeleteImageFile(const CString& strFile) override;
    void SetFont(const CString& strFace, int nSize, int nStyle) override;
    void SetHoverColor(Gdiplus::ARGB clrHover) override { hoverColor = clrHover; }
    int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc) override;
    BOOL DeleteItem(int nIndex) override;
    void SelectItemByValue(const CString& strValue) override;
    BOOL GetItemName(int nIndex, CString& strName) override;
    BOOL GetItemValue(int nIndex, CString& strValue) override;
    BOOL LoadXmlFile(const CString& strFile) override;

    BOOL OnLButtonUpHook(CPoint point) override;
    BOOL OnKeyDownHook(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    struct Row
    {
        std::wstring name;
        std::wstring value;
    };
    std::vector<Row> rows;
    int current = -1;
    CString scrollImage;
    CString headImage;
    CString deleteImage;
    CString fontFace;
    Gdiplus::ARGB hoverColor = 0;

    // The list made most recently (null once it is gone).
    static StandInDropList* last;
    static int liveCount;
};

// Registers the stand-in list as the combo box's list for the object's lifetime.
class StandInListFactory
{
public:
    StandInListFactory();
    ~StandInListFactory();

private:
    ComboDropListFactory m_pfnOld;
};

// A plain child-capable window that records WM_CHAR and answers it with 1.
class CharProbeWindow
{
public:
    explicit CharProbeWindow(DWORD dwStyle = WS_POPUP | WS_VISIBLE, HWND hParent = nullptr);
    ~CharProbeWindow();
    HWND Get() const { return m_hWnd; }
    // Forgets the window without destroying it (someone else did).
    void Forget() { m_hWnd = nullptr; }
    static std::vector<WPARAM>& Chars();

private:
    HWND m_hWnd = nullptr;
};

}  // namespace inputs_test
