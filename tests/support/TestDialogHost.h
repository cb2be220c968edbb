// The "dlg" that control tests put their controls in: a top-level window object on the narrow
// dialog base, with or without a hidden window. It keeps body areas and body controls, paints them
// into a 32-bit DIB the way the top-level window does (background fill, areas, controls; later
// overlapping controls marked stale on a repaint request), turns Click/Move/Wheel/Key into the
// window's dispatch calls, and records repaint requests, control messages, focus and tool tips.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/ControlBase.h"
#include "framework/DuiDialogHost.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

class CDuiHandler;

namespace mt_test {

class TestDialogHost : public CDuiDialogHost
{
public:
    struct UpdateRequest
    {
        CRect rc;
        BOOL bUpdate;
        CControlBase* pControl;
    };
    struct ControlMessage
    {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };

    // The client area is rcClient; with bWithWindow a hidden top-level window of that size exists.
    explicit TestDialogHost(bool bWithWindow = false, const CRect& rcClient = CRect(0, 0, 400, 300));
    ~TestDialogHost() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    HWND GetDialogHwnd() const override { return m_hWnd; }
    CDuiObject* GetOwnerObject() const override { return m_pOwner; }
    void SetOwnerObject(CDuiObject* pOwner) { m_pOwner = pOwner; }
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    void ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL bWidthFromRect,
                     int nTipWidth) override;
    void ClearTooltip() override;

    // ---- controls ------------------------------------------------------------------------------
    // Appends a body control (owned); areas and frames go to the body areas, as the window does.
    template <class T>
    T* Add(T* pControl)
    {
        AddControl(pControl);
        return pControl;
    }
    void AddControl(CControlBase* pControl);
    // Creates the control of the element's tag through the factory with this host as parent, loads
    // it from the element and appends it; null when the text does not parse or the tag is unknown.
    CControlBase* AddFromXml(const wchar_t* pszXml);
    // Deletes one body control after the host forgot it.
    void RemoveControl(CControlBase* pControl);
    const std::vector<CControlBase*>& Controls() const { return m_vecControls; }
    const std::vector<CControlBase*>& Areas() const { return m_vecAreas; }

    // ---- painting --------------------------------------------------------------------------------
    // Fills the update rectangle with the background colour and draws areas, then controls.
    void Paint();
    void Paint(const CRect& rcUpdate);
    COLORREF Pixel(int x, int y) const;
    HDC CanvasDC() const { return m_canvasDC; }
    void SetBackground(COLORREF clr) { m_clrBackground = clr; }
    // Marks every control stale (a skin change).
    void RefreshAll();

    // ---- input, as the top-level window turns mouse and key messages into dispatch calls -----------
    void Move(int x, int y, UINT nFlags = 0);
    void Down(int x, int y, UINT nFlags = MK_LBUTTON);
    void Up(int x, int y, UINT nFlags = 0);
    void DblClick(int x, int y, UINT nFlags = MK_LBUTTON);
    // Move, press and release at one point.
    void Click(int x, int y);
    // One wheel notch; bDown is the wheel turned toward the user.
    BOOL Wheel(int x, int y, bool bDown);
    // The window's modifier code: ALT 0x12, else SHIFT 0x10, else 0; CTRL ORs in 0x11.
    static UINT ModifierCode(bool bCtrl, bool bShift, bool bAlt);
    BOOL Key(UINT nVirtualKey, bool bCtrl = false, bool bShift = false, bool bAlt = false);
    // Mouse leaves the window.
    void Leave();

    // ---- records ---------------------------------------------------------------------------------
    std::vector<UpdateRequest> updates;
    std::vector<ControlMessage> messages;
    std::wstring tooltipText;
    CRect tooltipRect;
    int tooltipShows = 0;
    int tooltipClears = 0;

    // Messages waiting in the hidden window's queue with that id (removed as they are read).
    std::vector<MSG> TakePosted(UINT uMsg);
    // The hidden window's pending update rectangle (empty when none).
    CRect PendingUpdate() const;
    void ValidateAll();

    // Installs a framework singleton when none exists (controls read fonts and images through it).
    static void EnsureFramework();

protected:
    HWND m_hWnd = nullptr;
    CDuiObject* m_pOwner = nullptr;
    std::vector<CControlBase*> m_vecAreas;     // owned
    std::vector<CControlBase*> m_vecControls;  // owned
    CBitmap m_canvas;
    CMemoryDC m_canvasDC;
    COLORREF m_clrBackground = RGB(0xBA, 0xE2, 0xEF);
    bool m_bButtonHeld = false;
};

// Binds a handler pointer to an object for routing tests (the handler is never called directly:
// deliveries go through the action services).
void SetHandlerForTest(CDuiObject* pObject, CDuiHandler* pHandler);

}  // namespace mt_test
