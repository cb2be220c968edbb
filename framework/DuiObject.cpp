#include "framework/DuiObject.h"

#include <atomic>

#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"

namespace {

// Process-wide object counter: every framework object takes the next value as its id.
std::atomic<UINT> g_nextObjectId{1000};

}  // namespace

CDuiObject::CDuiObject() : m_uID(g_nextObjectId.fetch_add(1)),
                           m_rc(0, 0, 0, 0) {}

CDuiObject::~CDuiObject() = default;

UINT CDuiObject::PeekNextObjectId()
{
    return g_nextObjectId.load();
}

BOOL CDuiObject::IsClass(LPCWSTR) const
{
    return FALSE;
}

LPCWSTR CDuiObject::GetClassName() const
{
    return nullptr;
}

LPCWSTR CDuiObject::GetBaseClassName() const
{
    return nullptr;
}

LRESULT CDuiObject::OnMessage(UINT, UINT, WPARAM, LPARAM)
{
    return 0;
}

int CDuiObject::OnControlUpdate(CRect, BOOL, CControlBase*)
{
    return 0;
}

HRESULT CDuiObject::SetAttribute(const CString& strName, const CString& strValue, BOOL)
{
    if (strName == L"id")
    {
        m_uID = static_cast<UINT>(ParseDecimalInt(strValue));
        return 1;
    }
    if (strName == L"name")
    {
        m_strName = strValue;
        return 1;
    }
    return E_FAIL;
}

BOOL CDuiObject::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!xmlNode)
        return FALSE;
    // "pos" goes last: a two-item position takes its size from "width" and "height", wherever those
    // stand in the element.
    CString strPos;
    for (pugi::xml_attribute attr = xmlNode.first_attribute(); attr; attr = attr.next_attribute())
    {
        CString strName = attr.name();
        if (strName == L"pos")
            strPos = attr.value();
        else
            SetAttribute(strName, attr.value(), TRUE);
    }
    if (!strPos.IsEmpty())
        SetAttribute(L"pos", strPos, TRUE);
    OnInit();
    return TRUE;
}

BOOL CDuiObject::OnInit()
{
    return TRUE;
}

void CDuiObject::SetRect(const CRect& rc)
{
    m_rc = rc;
}

CRect CDuiObject::GetRect() const
{
    return m_rc;
}

BOOL CDuiObject::MatchesIdOrName(UINT uID, const CString& strName) const
{
    if (uID == 0 || strName.IsEmpty())
        return FALSE;
    return (uID == m_uID || strName == m_strName) ? TRUE : FALSE;
}

void CDuiObject::ExpandStringRefs(CString& strText)
{
    // No framework yet means no string table: the references stay as written.
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->ExpandStringRefs(strText);
}
