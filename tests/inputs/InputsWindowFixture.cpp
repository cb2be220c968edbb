/*
 * Carries out the shared helpers of the input-control window tests. The mouse helpers turn client
 * coordinates into screen coordinates and move the real cursor before sending the message, so code
 * that reads the cursor sees the same point as the message. StandInDropList keeps its rows in a
 * vector with a current index and reports choices to its owner through NotifyOwner, while the
 * static last and liveCount track the newest instance and how many exist. StandInListFactory
 * installs a factory for StandInDropList in its constructor and puts back the previous factory in
 * its destructor. CharProbeWindow registers a window class whose procedure appends every WM_CHAR
 * to one static vector.
 */
#include "InputsWindowFixture.h"

namespace inputs_test {

void SendMouse(HWND hWnd, UINT uMsg, WPARAM wParam, int x, int y)
{
    POINT pt = {x, y};
    ClientToScreen(hWnd, &pt);
    SetCursorPos(pt.x, pt.y);
    SendMessageW(hWnd, uMsg, wParam, MAKELPARAM(x, y));
}

void ClickAt(HWND hWnd, int x, int y)
{
    SendMouse(hWnd, WM_MOUSEMOVE, 0, x, y);
    SendMouse(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    SendMouse(hWnd, WM_LBUTTONUP, 0, x, y);
}

CDlgBase* OpenModeless(mt_windows::Framework& fw, const wchar_t* name)
{
    // The cursor is parked at the screen corner before the dialog exists, so its controls do not
    // start out under a cursor position left by earlier input.
    SetCursorPos(0, 0);
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(name, nullptr, CString(), FALSE);
    // A null result from CreateDialogFromXml is returned as is; only a created dialog is brought
    // to the foreground and pumped.
    if (dlg)
    {
        SetForegroundWindow(dlg->GetSafeHwnd());
        mt_windows::PumpUntilSettled(dlg);
    }
    return dlg;
}

// ---- stand-in list ----------------------------------------------------------------------------------

StandInDropList* StandInDropList::last = nullptr;
int StandInDropList::liveCount = 0;

StandInDropList::StandInDropList()
{
    // Every new list becomes last; the destructor clears last only when it still points at this
    // list, so last never refers to a destroyed list, though it can be null while an older list is
    // still alive.
    last = this;
    ++liveCount;
}

StandInDropList::~StandInDropList()
{
    if (last == this)
        last = nullptr;
    --liveCount;
}

void StandInDropList::SetListSize(int nWidth, int nHeight)
{
    m_nWidth = nWidth;
    // A height of zero or below falls back to 100, so SetListSize(80, 0) stores 80 by 100.
    m_nHeight = nHeight > 0 ? nHeight : 100;
}

BOOL StandInDropList::SetHeadImageResource(UINT nResourceID, const CString&)
{
    // A resource image is recorded as "#" followed by its ID, e.g. ID 42 becomes "#42".
    headImage.Format(L"#%u", nResourceID);
    return TRUE;
}

BOOL StandInDropList::SetHeadImageFile(const CString& strFile)
{
    headImage = strFile;
    return TRUE;
}

BOOL StandInDropList::SetDeleteImageResource(UINT nResourceID, const CString&)
{
    deleteImage.Format(L"#%u", nResourceID);
    return TRUE;
}

BOOL StandInDropList::SetDeleteImageFile(const CString& strFile)
{
    deleteImage = strFile;
    return TRUE;
}

void StandInDropList::SetFont(const CString& strFace, int, int)
{
    fontFace = strFace;
}

// Only the name and the value are kept. The first row added makes row 0 current, while later rows
// leave the current row alone, and the result is the new row count, so the first add returns 1.
int StandInDropList::AddItem(const CString& strName, const CString&, const CString& strValue, int, const CString&,
                             Gdiplus::ARGB, Gdiplus::ARGB)
{
    rows.push_back({strName.GetString(), strValue.GetString()});
    if (current < 0)
        current = 0;
    return static_cast<int>(rows.size());
}

BOOL StandInDropList::DeleteItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(rows.size()))
        return FALSE;
    rows.erase(rows.begin() + nIndex);
    // A current index that now lies past the end moves to the last row; with 3 rows, current 2 and
    // row 2 deleted, current becomes 1, and deleting the only row leaves -1.
    if (current >= static_cast<int>(rows.size()))
        current = static_cast<int>(rows.size()) - 1;
    return TRUE;
}

void StandInDropList::SelectItemByValue(const CString& strValue)
{
    // The first row with an equal value becomes current; with no match the current row stays as it
    // was.
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].value == strValue.GetString())
        {
            current = static_cast<int>(i);
            return;
        }
    }
}

BOOL StandInDropList::GetItemName(int nIndex, CString& strName)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(rows.size()))
        return FALSE;
    strName = rows[static_cast<size_t>(nIndex)].name.c_str();
    return TRUE;
}

BOOL StandInDropList::GetItemValue(int nIndex, CString& strValue)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(rows.size()))
        return FALSE;
    strValue = rows[static_cast<size_t>(nIndex)].value.c_str();
    return TRUE;
}

BOOL StandInDropList::LoadXmlFile(const CString& strFile)
{
    return CDlgPopup::LoadXmlFile(strFile);
}

BOOL StandInDropList::OnLButtonUpHook(CPoint)
{
    // A release reports the current row as code 11 wherever it happens, and TRUE marks the release
    // as handled by the hook.
    NotifyOwner(GetMessageID(), 11, current);
    return TRUE;
}

BOOL StandInDropList::OnKeyDownHook(UINT nChar, UINT, UINT)
{
    if (nChar == VK_RETURN)
    {
        // As the list reports Enter: the current row, -1 when it has none.
        NotifyOwner(GetMessageID(), 11, current);
        return TRUE;
    }
    if (nChar == VK_DELETE)
    {
        // Delete reports code 12 with the current row; every other key returns FALSE, so the hook
        // leaves it unhandled.
        NotifyOwner(GetMessageID(), 12, current);
        return TRUE;
    }
    return FALSE;
}

StandInListFactory::StandInListFactory()
    : m_pfnOld(SetComboDropListFactory([]() -> IComboDropList* { return new StandInDropList; }))
{
}

StandInListFactory::~StandInListFactory()
{
    SetComboDropListFactory(m_pfnOld);
}

// ---- character probe --------------------------------------------------------------------------------

namespace {

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_CHAR)
    {
        // All probe windows share this one vector, so it keeps growing across windows until a test
        // clears it; returning 1 keeps the character away from DefWindowProcW.
        CharProbeWindow::Chars().push_back(wParam);
        return 1;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

const wchar_t kProbeClass[] = L"InputsCharProbe";

}  // namespace

std::vector<WPARAM>& CharProbeWindow::Chars()
{
    // A function-local static, so the vector exists on first use from either the window procedure
    // or a test.
    static std::vector<WPARAM> chars;
    return chars;
}

CharProbeWindow::CharProbeWindow(DWORD dwStyle, HWND hParent)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kProbeClass;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // After the first probe window, registration fails because the class already exists; the
    // result is not checked, and creation uses the class registered first.
    RegisterClassW(&wc);
    m_hWnd = CreateWindowExW(0, kProbeClass, L"", dwStyle, 0, 0, 50, 30, hParent, nullptr, GetModuleHandleW(nullptr),
                             nullptr);
}

CharProbeWindow::~CharProbeWindow()
{
    // The IsWindow check covers a window already destroyed elsewhere, for example along with its
    // parent, when Forget was not called.
    if (m_hWnd && IsWindow(m_hWnd))
        DestroyWindow(m_hWnd);
}

}  // namespace inputs_test
