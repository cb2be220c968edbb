#pragma once
// Radio button ("radiobtn"): a click, space on the focused button or its shortcut checks it and
// unchecks the visible, enabled members of its group ("group") in the list that holds it: a
// container's children, or a dialog's base or body list, or a popup's controls. Two panels that
// use the same group name hold two independent groups.
#include "framework/controls/CheckStateButton.h"

#include <vector>

class CDuiRadioButton : public CCheckStateButton
{
public:
    static constexpr const wchar_t* kClassTag = L"radiobtn";

    CDuiRadioButton(HWND hWnd, CDuiObject* pParent);
    CDuiRadioButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = CString(),
                    BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiRadioButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // A changed flag unchecks the group before the repaint.
    BOOL SetCheck(BOOL bCheck) override;

    CString GetGroupName() const { return m_strGroupName; }
    CString GetValue() const { return m_strValue; }
    // The value of the group's checked member (this button included), else empty.
    CString GetGroupValue() const;
    // Unchecks the other members; 0 without a parent.
    BOOL UncheckGroup();

protected:
    void ApplyClick() override;
    BOOL ApplyKeyToggle() override;

private:
    // The sibling list that holds this button; null when there is none.
    const std::vector<CControlBase*>* FindSiblingList() const;
    BOOL IsGroupMember(const CControlBase* pControl) const;

    CString m_strGroupName;
    CString m_strValue;
};
