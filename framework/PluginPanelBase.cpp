/*
 * Init keeps only the hosting window and the host object and ignores its other arguments.
 */
#include "framework/PluginPanelBase.h"

BOOL STDMETHODCALLTYPE CPluginPanelBase::Init(UINT, HWND hWnd, CString, CRect, IDuiHostWnd* pDuiHostWnd)
{
    m_hWnd = hWnd;
    m_pDuiHostWnd = pDuiHostWnd;
    return TRUE;
}
