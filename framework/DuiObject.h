#pragma once
// Root of every framework object that a skin file or a page handler can address: dialogs, popups
// and controls. It carries an id, a name, a rectangle and an optional bound handler, and the two
// ways a skin configures an object: one attribute by name, or all attributes of one XML element.
#include <windows.h>
#include "pugixml.hpp"
#include "platform/String.h"
#include "platform/Geometry.h"

class CDuiHandler;
class CControlBase;

class CDuiObject
{
public:
    CDuiObject();
    virtual ~CDuiObject();

    CDuiObject(const CDuiObject&) = delete;
    CDuiObject& operator=(const CDuiObject&) = delete;

    // Virtual operations in the order the derived classes continue.
    virtual BOOL IsClass(LPCWSTR lpszName) const;  // FALSE in the root
    virtual LPCWSTR GetClassName() const;          // null in the root
    virtual LPCWSTR GetBaseClassName() const;      // null in the root
    virtual LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam);
    virtual int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl);
    // "id" and "name"; E_FAIL for any other name. Derived setters call their base first and try their
    // own names only when it answered E_FAIL.
    virtual HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading);
    // Applies the element's attributes in document order with "pos" held back to the end, then
    // OnInit. FALSE (and nothing applied) for an empty node.
    virtual BOOL LoadXmlNode(pugi::xml_node xmlNode);
    virtual BOOL OnInit();
    virtual void SetRect(const CRect& rc);
    virtual CRect GetRect() const;

    UINT GetID() const { return m_uID; }
    void SetID(UINT uID) { m_uID = uID; }
    CString GetName() const { return m_strName; }
    void SetName(const CString& strName) { m_strName = strName; }
    CDuiHandler* GetDuiHandler() const { return m_pDuiHandler; }

    // FALSE for a null handler; otherwise binds it both ways. The handler stays owned by DuiSystem.
    BOOL BindHandler(CDuiHandler* pDuiHandler);
    // FALSE when uID is 0 or strName is empty; else TRUE when either equals this object's.
    BOOL MatchesIdOrName(UINT uID, const CString& strName) const;
    // Replaces "[name]" references by the resource index's strings, in place.
    static void ExpandStringRefs(CString& strText);

    // The next id the object counter will hand out (starts at 1000, never wraps).
    static UINT PeekNextObjectId();

protected:
    UINT m_uID;
    CString m_strName;
    CRect m_rc;
    CDuiHandler* m_pDuiHandler = nullptr;  // not owned
};
