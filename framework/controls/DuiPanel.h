#pragma once
// Panel ("div"): the general container. It holds child controls of any tag placed by their own
// "pos", scrolls them with its own vertical and horizontal bars when they reach beyond its
// rectangle, can take its children from a separate XML file, and routes the messages of its
// children to their actions or page handlers. The tree, grid, list and rich-edit controls derive
// from it.
//
// The two bars are the first two entries of the first child list (ids 1 and 2), so a message with
// id 1 or 2 reaches the bars. "area" and "frame" children go to the second list: drawn first,
// never scrolled, never given input.
//
// A "plugin" attribute hands the panel's drawing and input to a panel object from a DLL (see
// XDuiPanel.h): the operations below then ask the plug-in and return its answer; without one they do
// what a plain panel does.
#include <windows.h>

#include <memory>

#include "framework/ControlBaseFont.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"

struct IDuiHostWnd;
struct IDuiPluginPanel;

class CDuiPanel : public CControlBaseFont
{
public:
    // The host object of a plug-in panel, with the plug-in's DLL and object.
    class XDuiPanel;

    static constexpr const wchar_t* kClassTag = L"div";
    // Deepest nesting of panels loaded from XML; deeper content is refused.
    static constexpr int kMaxNesting = 256;

    CDuiPanel(HWND hWnd, CDuiObject* pParent);
    ~CDuiPanel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    // A child's message goes to RunAction.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // A child asks to be repainted: the request (with later overlapping children) is moved into
    // window coordinates, united with the panel's rectangle and invalidated.
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The attribute pass, then the children of the element.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    // Scrolled drawing through one content-sized bitmap when the content overflows.
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    // Places the bars and grows the content extent from the children.
    void SetRectOnly(const CRect& rc) override;
    // Nested "div" and "tabctrl" children take the same visibility (their own is overwritten).
    void DoSetVisible(BOOL bIsVisible) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL AdjustPointByScroll(CPoint& point) override;
    BOOL CanRespond(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The first child of the first list with that id runs the message; without one the plug-in gets
    // it, or else the panel's own action hook.
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnRButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnRButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnTimerTick() override;

    // The host object with its count raised by one (null without a plug-in).
    IDuiHostWnd* GetHostWnd();
    IDuiPluginPanel* GetPluginPanel() const;
    // The outer plug-in: the plug-in object whose content this panel is, through which the controls
    // inside reach a window and tool tips when no dialog holds the panel. Only a plug-in that builds
    // its content from these controls names one; the program never does. Not owned.
    CPluginPanelBase* GetOuterPluginPanel() const override { return m_pOuterPlugin; }
    void SetOuterPluginPanel(CPluginPanelBase* pPlugin) { m_pOuterPlugin = pPlugin; }
    CString GetPluginFile() const { return m_strPluginFile; }

    // One child per element of the node (tags the factory does not know are skipped).
    virtual void LoadChildren(const CRect& rc, pugi::xml_node xmlNode);

    // Loads a file's "div" element into this panel, logging the failure.
    BOOL LoadXmlFile(const CString& strFileName);
    CControlBase* CreateChildControl(LPCWSTR lpszTag);
    void SetVScrollPos(int nPos);
    int GetVScrollPos() const;

    CDuiScrollVertical* GetVScrollBar() const { return m_pVScrollBar; }
    CDuiScrollHorizontal* GetHScrollBar() const { return m_pHScrollBar; }
    int GetVirtualHeight() const { return m_nVirtualHeight; }
    int GetVirtualWidth() const { return m_nVirtualWidth; }
    int GetScrollWidth() const { return m_nScrollWidth; }
    BOOL IsChildrenLoaded() const { return m_bInit; }
    CString GetXmlFile() const { return m_strXmlFile; }
    // Current scroll offsets of the content (0 in a direction that does not overflow).
    CSize GetScrollOffset() const;

protected:
    BOOL LoadXmlFileImpl(const CString& strFileName, BOOL bReport);
    void GrowExtent(const CControlBase* pControl);
    void UpdateScrollBars();
    BOOL OverflowsVertically() const { return m_nVirtualHeight > m_rc.Height(); }
    BOOL OverflowsHorizontally() const { return m_nVirtualWidth > m_rc.Width(); }
    int VerticalOffset() const;
    int HorizontalOffset() const;
    // Panels above this one (to bound nesting).
    int NestingDepth() const;
    // TRUE when this panel or one above it is loading the file right now.
    BOOL IsLoadingFile(const CString& strFileKey) const;

    BOOL m_bInit = FALSE;  // children loaded
    CString m_strXmlFile;
    CString m_strLoadingFile;  // files whose "div" is being loaded into this panel: lower case, one a line
    int m_nVirtualHeight = 0;
    int m_nVirtualWidth = 0;
    CDuiScrollVertical* m_pVScrollBar = nullptr;    // owned by the first child list
    CDuiScrollHorizontal* m_pHScrollBar = nullptr;  // owned by the first child list
    int m_nScrollWidth = 8;
    int m_nVirtualTop = 0;  // vertical offset of the last scrolled paint
    int m_bEnableScroll = 1;
    int m_nLeftButtonFlag = 0;
    CString m_strPluginFile;
    CPluginPanelBase* m_pOuterPlugin = nullptr;  // not owned

private:
    // "plugin": loads the DLL and object, then Init with the dialog's template id and window.
    BOOL LoadPlugin(const CString& strPlugin);

    std::unique_ptr<XDuiPanel> m_pXDuiPanel;  // released before the children go
};
