// The boundary between the framework and a UI plug-in DLL: the DLL exports "CreateObject" (C calling
// convention, undecorated name from a .def file) and hands out an object implementing
// IDuiPluginPanel; the hosting panel gives it an IDuiHostWnd. Both are COM-style vtables of
// __stdcall functions whose order is fixed: a slot moved, or an argument added or dropped, breaks
// every plug-in already built (on 32-bit x86 the callee pops its arguments, so a wrong count
// corrupts the caller's stack).
//
// Strings cross by value as CString: the receiving side destroys its copy. That is safe only because
// every module frees string blocks on the one shared C runtime heap and the empty string owns no
// block (platform/String.h).
#pragma once

#include <windows.h>
#include <unknwn.h>

#include "platform/Geometry.h"
#include "platform/String.h"

// Interface name the panel asks CreateObject for.
#define DUI_PLUGIN_PANEL_INTERFACE L"IDuiPluginPanel"
// Name of the factory export.
#define DUI_PLUGIN_CREATE_OBJECT "CreateObject"

// What the plug-in may ask of the panel that hosts it and of the framework.
struct IDuiHostWnd : public IUnknown
{
    virtual CString STDMETHODCALLTYPE GetAppName() = 0;         // 3
    virtual CString STDMETHODCALLTYPE GetAppPath() = 0;         // 4: ends in "\"
    virtual CString STDMETHODCALLTYPE GetAppVersion() = 0;      // 5
    virtual int STDMETHODCALLTYPE GetLanguageId() = 0;          // 6
    virtual CString STDMETHODCALLTYPE GetAppRegistry() = 0;     // 7: configuration value
    virtual CString STDMETHODCALLTYPE GetAppCopyright() = 0;    // 8
    virtual CString STDMETHODCALLTYPE GetAppHomeUrl() = 0;      // 9
    virtual CString STDMETHODCALLTYPE GetAppDownloadUrl() = 0;  // 10
    // 11-14: kept for plug-ins built against them; they answer 0. The argument counts are part of
    // the contract (2, 2, 4 and 3).
    virtual LRESULT STDMETHODCALLTYPE Reserved11(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT STDMETHODCALLTYPE Reserved12(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT STDMETHODCALLTYPE Reserved13(WPARAM wParam1, LPARAM lParam1, WPARAM wParam2,
                                                 LPARAM lParam2) = 0;
    virtual LRESULT STDMETHODCALLTYPE Reserved14(WPARAM wParam1, LPARAM lParam1, WPARAM wParam2) = 0;
    virtual int STDMETHODCALLTYPE GetAppId() = 0;  // 15
    virtual BOOL STDMETHODCALLTYPE GetSkinBackground(int& nType, UINT& uIDResource, COLORREF& clr,
                                                     CString& strFile) = 0;  // 16
    virtual BOOL STDMETHODCALLTYPE SetSkinBackground(int nType, UINT uIDResource, COLORREF clr,
                                                     LPCWSTR lpszFile) = 0;  // 17
    virtual void STDMETHODCALLTYPE ClientToScreen(CPoint& point) = 0;        // 18
    virtual HWND STDMETHODCALLTYPE GetHwnd() = 0;                            // 19
    virtual void STDMETHODCALLTYPE ShowTooltip(UINT uToolID, LPCWSTR lpszTooltip, CRect rc,
                                               int nTipWidth) = 0;     // 20
    virtual void STDMETHODCALLTYPE ClearTooltip() = 0;                 // 21
    virtual void STDMETHODCALLTYPE SetTooltipOwner(UINT uToolID) = 0;  // 22
    virtual UINT STDMETHODCALLTYPE GetTooltipOwner() = 0;              // 23
};

// The plug-in's panel object. Everything is called on the window thread.
struct IDuiPluginPanel : public IUnknown
{
    // 3: never called by the host; kept so that the slots after it stay where plug-ins expect them.
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    // 4: once, while the panel's attributes are applied: its rectangle is usually still empty and its
    // name set only when "name" came before "plugin". Template id 0 and a null window without a dialog.
    virtual BOOL STDMETHODCALLTYPE Init(UINT nIDTemplate, HWND hWnd, CString strName, CRect rc,
                                        IDuiHostWnd* pDuiHostWnd) = 0;
    virtual void STDMETHODCALLTYPE SetRect(CRect rc) = 0;                             // 5
    virtual void STDMETHODCALLTYPE SetVisible(BOOL bIsVisible) = 0;                   // 6
    virtual void STDMETHODCALLTYPE SetDisable(BOOL bIsDisable) = 0;                   // 7
    virtual BOOL STDMETHODCALLTYPE SetFocus(BOOL bFocus) = 0;                         // 8
    virtual void STDMETHODCALLTYPE DrawControl(HDC hDC, CRect rcUpdate) = 0;          // 9
    virtual BOOL STDMETHODCALLTYPE OnTimer(UINT uTimerID, CString strTimerName) = 0;  // 10
    virtual LRESULT STDMETHODCALLTYPE OnControlMessage(UINT uID, UINT uMsg, WPARAM wParam,
                                                       LPARAM lParam) = 0;                   // 11
    virtual BOOL STDMETHODCALLTYPE AdjustPoint(CPoint& point) = 0;                           // 12
    virtual BOOL STDMETHODCALLTYPE OnCheckMouseResponse(UINT nFlags, CPoint point) = 0;      // 13
    virtual BOOL STDMETHODCALLTYPE OnMouseMove(UINT nFlags, CPoint point) = 0;               // 14
    virtual BOOL STDMETHODCALLTYPE OnLButtonDown(UINT nFlags, CPoint point) = 0;             // 15
    virtual BOOL STDMETHODCALLTYPE OnLButtonUp(UINT nFlags, CPoint point) = 0;               // 16
    virtual BOOL STDMETHODCALLTYPE OnScroll(BOOL bVertical, UINT nFlags, CPoint point) = 0;  // 17
    virtual BOOL STDMETHODCALLTYPE OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) = 0;     // 18
    virtual BOOL STDMETHODCALLTYPE OnLButtonDblClk(UINT nFlags, CPoint point) = 0;           // 19
    virtual void STDMETHODCALLTYPE SetUpdate(BOOL bUpdate, COLORREF clr) = 0;                // 20
    virtual BOOL STDMETHODCALLTYPE OnRButtonDown(UINT nFlags, CPoint point) = 0;             // 21
    virtual BOOL STDMETHODCALLTYPE OnRButtonUp(UINT nFlags, CPoint point) = 0;               // 22
    virtual BOOL STDMETHODCALLTYPE OnRButtonDblClk(UINT nFlags, CPoint point) = 0;           // 23
};

// The export: the caller sets *pnResult to 0 first; the result is the object for that interface name,
// or null. The caller removes the arguments.
extern "C" typedef void*(__cdecl* DuiPluginCreateObjectFn)(LPCWSTR lpszInterfaceName, int* pnResult,
                                                           void* pReserved);

// The values that cross by value are the platform's own small types: a rectangle and a point keep
// their structure layout, a string is one pointer.
static_assert(sizeof(CRect) == sizeof(RECT), "CRect crosses as a RECT");
static_assert(sizeof(CPoint) == sizeof(POINT), "CPoint crosses as a POINT");
static_assert(sizeof(CString) == sizeof(void*), "CString crosses as one pointer");
#if defined(__i386__)
static_assert(sizeof(CRect) == 16 && sizeof(CPoint) == 8 && sizeof(CString) == 4, "32-bit layout");
#endif
