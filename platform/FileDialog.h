#pragma once
// The system's open-file (or save-file) dialog, with the filter written as "text|patterns|...||".
#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "platform/String.h"

class CFileDialog
{
public:
    CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags, LPCWSTR lpszFilter,
                HWND hWndOwner, int nPathChars = MAX_PATH);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    void SetTitle(LPCWSTR lpszTitle);
    // IDOK or IDCANCEL (also for an error of the dialog).
    INT_PTR DoModal();
    CString GetPathName() const;

    OPENFILENAMEW m_ofn;

private:
    BOOL m_bOpen;
    CString m_strTitle;
    CString m_strDefExt;
    std::vector<wchar_t> m_filter;
    std::vector<wchar_t> m_path;
};
