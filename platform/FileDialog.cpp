/*
 * Holds an OPENFILENAMEW and the buffers it points into (filter, path, default extension and
 * title), which must live as long as the structure does. DoModal runs the open or save dialog on
 * it.
 */
#include "platform/FileDialog.h"

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, HWND hWndOwner, int nPathChars)
    : m_ofn(),
      m_bOpen(bOpenFileDialog),
      m_strDefExt(lpszDefExt),
      m_path(static_cast<size_t>(nPathChars > 1 ? nPathChars : MAX_PATH), L'\0')
{
    // "a|b|c|d||" becomes "a\0b\0c\0d\0\0".
    if (lpszFilter)
    {
        for (const wchar_t* p = lpszFilter; *p; ++p)
            m_filter.push_back(*p == L'|' ? L'\0' : *p);
    }
    // The first null ends the last string and the second ends the list. With no filter only these
    // two are left, so no filter is passed.
    m_filter.push_back(L'\0');
    m_filter.push_back(L'\0');
    if (lpszFileName)
        lstrcpynW(m_path.data(), lpszFileName, static_cast<int>(m_path.size()));

    m_ofn.lStructSize = sizeof(m_ofn);
    m_ofn.hwndOwner = hWndOwner;
    m_ofn.hInstance = ::GetModuleHandleW(nullptr);
    m_ofn.lpstrFilter = m_filter.size() > 2 ? m_filter.data() : nullptr;
    // 1 selects the first filter pair.
    m_ofn.nFilterIndex = 1;
    m_ofn.lpstrFile = m_path.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_path.size());
    m_ofn.Flags = dwFlags | OFN_EXPLORER | OFN_ENABLESIZING;
    m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

void CFileDialog::SetTitle(LPCWSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    m_ofn.lpstrTitle = m_strTitle.IsEmpty() ? nullptr : m_strTitle.GetString();
}

INT_PTR CFileDialog::DoModal()
{
    BOOL bOk = m_bOpen ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // Both cancel and failure come out as IDCANCEL.
    return bOk ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const
{
    return CString(m_path.data());
}
