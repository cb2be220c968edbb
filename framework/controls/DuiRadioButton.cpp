/*
 * Implements radio grouping on top of the check-state button. Checking one button clears the other
 * visible, enabled radios with the same group name in the sibling list that FindSiblingList picks
 * according to the parent's type. UncheckGroup and GetGroupValue both walk that list, so the group
 * is decided at the time of the call, not at load. Group name and value are kept as strings, with
 * references expanded when the attribute is set.
 */
#include "framework/controls/DuiRadioButton.h"

#include <algorithm>
#include <cwchar>

#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"

namespace {

bool Holds(const std::vector<CControlBase*>& list, const CControlBase* pControl)
{
    return std::find(list.begin(), list.end(), pControl) != list.end();
}

}  // namespace

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent) : CCheckStateButton(hWnd, pParent) {}

CDuiRadioButton::CDuiRadioButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                                 BOOL bIsVisible, BOOL bIsDisable)
    : CCheckStateButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
}

CDuiRadioButton::~CDuiRadioButton() = default;

BOOL CDuiRadioButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CDuiRadioButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CCheckStateButton::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"group")
    {
        m_strGroupName = strValue;
        ExpandStringRefs(m_strGroupName);
        return 1;
    }
    if (strName == L"value")
    {
        m_strValue = strValue;
        ExpandStringRefs(m_strValue);
        return 1;
    }
    return E_FAIL;
}

BOOL CDuiRadioButton::SetCheck(BOOL bCheck)
{
    if (m_bIsDisable)
        return m_bCheck;
    int nOldState = m_enButtonState;
    if (StoreCheck(bCheck))
        UncheckGroup();
    if (nOldState != m_enButtonState)
        Repaint(FALSE);
    return m_bCheck;
}

void CDuiRadioButton::ApplyClick()
{
    // A click always ends checked and unchecks the group, even when the button was already
    // checked; no repaint happens here.
    StoreCheck(TRUE);
    UncheckGroup();
}

BOOL CDuiRadioButton::ApplyKeyToggle()
{
    // A disabled button still reports the key as handled; the key can only check a button, never
    // uncheck it.
    if (m_bIsDisable)
        return TRUE;
    int nOldState = m_enButtonState;
    if (StoreCheck(TRUE))
        UncheckGroup();
    if (nOldState != m_enButtonState)
        Repaint(FALSE);
    return TRUE;
}

const std::vector<CControlBase*>* CDuiRadioButton::FindSiblingList() const
{
    CDuiObject* pParent = GetParent();
    if (!pParent)
        return nullptr;
    // Parent types are tried in this order; any other parent leaves the button without a group.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(pParent))
    {
        // The list that holds the button: a radio in "base" groups with base controls only. A button
        // still loading is in neither list yet; the dialog loads "base" before "body", so the body
        // list is then the one being filled (or still empty).
        if (Holds(pDialog->GetBaseControls(), this))
            return &pDialog->GetBaseControls();
        return &pDialog->GetBodyControls();
    }
    if (auto* pPopup = dynamic_cast<CDlgPopup*>(pParent))
        return &pPopup->GetControls();
    if (auto* pControl = dynamic_cast<CControlBase*>(pParent))
        return &pControl->GetControls();
    return nullptr;
}

BOOL CDuiRadioButton::IsGroupMember(const CControlBase* pControl) const
{
    // The button's own state counts too: a hidden or disabled radio is in no group. It keeps its
    // check when another radio is clicked, and GetGroupValue skips it, even when asked through
    // that same button.
    if (!pControl->IsClass(kClassTag) || !pControl->GetVisible() || pControl->GetDisable())
        return FALSE;
    auto* pRadio = dynamic_cast<const CDuiRadioButton*>(pControl);
    // Names compare exactly, and an empty name forms a group like any other.
    return (pRadio && pRadio->m_strGroupName == m_strGroupName) ? TRUE : FALSE;
}

BOOL CDuiRadioButton::UncheckGroup()
{
    const std::vector<CControlBase*>* pList = FindSiblingList();
    if (!pList)
        return FALSE;
    // Members are cleared directly rather than through SetCheck, so no second group pass runs;
    // each one is repainted even if it was already unchecked.
    for (CControlBase* pControl : *pList)
    {
        if (pControl == this || !IsGroupMember(pControl))
            continue;
        auto* pRadio = static_cast<CDuiRadioButton*>(pControl);
        pRadio->m_bCheck = FALSE;
        pRadio->m_enButtonState = enUnchecked;
        pRadio->Repaint(FALSE);
    }
    return TRUE;
}

CString CDuiRadioButton::GetGroupValue() const
{
    const std::vector<CControlBase*>* pList = FindSiblingList();
    if (!pList)
        return CString();
    for (CControlBase* pControl : *pList)
    {
        // The first checked member in list order wins.
        if (IsGroupMember(pControl) && static_cast<CDuiRadioButton*>(pControl)->m_bCheck)
            return static_cast<CDuiRadioButton*>(pControl)->m_strValue;
    }
    return CString();
}
