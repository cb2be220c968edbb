#pragma once
// The control factory: XML tags to new control objects. An ordered list of entries, one per tag,
// registered once when DuiSystem is constructed; whoever builds a control tree from XML asks it for
// each child element. DuiSystem derives from this class, so the operations are DuiSystem's.
#include <windows.h>

#include <cwchar>
#include <new>
#include <vector>

class CDuiObject;
class CControlBase;

// One entry of the factory list, owned by the list.
struct ControlFactoryEntry
{
    // The tag the entry creates.
    LPCWSTR(*pfnGetClassName)
    () = nullptr;
    // A new, unloaded control when the tag equals the entry's tag exactly; null otherwise.
    CControlBase* (*pfnCreate)(LPCWSTR lpszTag, HWND hWnd, CDuiObject* pParent) = nullptr;
    // Called when the entry is released; none of this program's entries has one.
    void (*pfnRelease)() = nullptr;
};

// An entry for a control class T with a (host window, parent) constructor and a kClassTag. The tag
// is compared before anything is allocated.
template <class T>
ControlFactoryEntry* NewControlFactoryEntry()
{
    auto* pEntry = new ControlFactoryEntry;
    pEntry->pfnGetClassName = []() -> LPCWSTR {
        return T::kClassTag;
    };
    pEntry->pfnCreate = [](LPCWSTR lpszTag, HWND hWnd, CDuiObject* pParent) -> CControlBase* {
        if (!lpszTag || wcscmp(lpszTag, T::kClassTag) != 0)
            return nullptr;
        try
        {
            return new T(hWnd, pParent);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    };
    return pEntry;
}

class DuiFactory
{
public:
    DuiFactory() = default;
    DuiFactory(const DuiFactory&) = delete;
    DuiFactory& operator=(const DuiFactory&) = delete;

    // Adds the entries of the framework's own control classes, in table order.
    void RegisterControlFactories();
    // Appends the entry (taking ownership) unless the same pointer is already listed.
    void AddControlFactory(ControlFactoryEntry* pEntry);
    // Puts the entry (taking ownership) before the first entry of the tag, or at the end when no entry
    // has that tag; nothing when the same pointer is already listed. Every tag occurs once, so a
    // place only decides how soon a lookup finds its entry.
    void InsertControlFactory(ControlFactoryEntry* pEntry, LPCWSTR lpszBeforeTag);
    // The first control an entry makes for the tag, in list order; null when none accepts it.
    CControlBase* CreateControlFromTag(LPCWSTR lpszTag, HWND hWnd, CDuiObject* pParent) const;
    // Removes and frees the first entry of that tag; FALSE when none.
    BOOL UnregisterControlFactory(LPCWSTR lpszTag);
    // Calls each entry's release function when it has one and frees it.
    void ReleaseControlFactories();
    size_t GetControlFactoryCount() const { return m_vecControlFactory.size(); }
    // The tag of the entry at that place of the list; null past the end.
    LPCWSTR GetControlFactoryTag(size_t nIndex) const;

protected:
    ~DuiFactory();

private:
    std::vector<ControlFactoryEntry*> m_vecControlFactory;
};
