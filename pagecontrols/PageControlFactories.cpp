/*
 * Registers the product's page controls with a DuiFactory. Each row is added only when its tag is
 * not yet in the factory's table, and it is placed before the tag it is given.
 */
#include "pagecontrols/PageControlFactories.h"

#include <cwchar>

#include "framework/DuiFactory.h"
#include "framework/controls/Circle.h"
#include "pagecontrols/DuiButtonMorvel.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiPictureMorvel.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/RectangleMorvel.h"

namespace {

bool IsListed(const DuiFactory& factory, LPCWSTR lpszTag)
{
    // A linear scan by index over the table; entries without a tag never match.
    for (size_t i = 0; i < factory.GetControlFactoryCount(); ++i)
    {
        LPCWSTR lpszName = factory.GetControlFactoryTag(i);
        if (lpszName && wcscmp(lpszName, lpszTag) == 0)
            return true;
    }
    return false;
}

// The row of T before the entry of lpszBeforeTag (at the end when that is null or not listed).
template <class T>
void InsertRow(DuiFactory& factory, LPCWSTR lpszBeforeTag)
{
    // Checking T's own tag first is what makes a repeated registration add nothing.
    if (!IsListed(factory, T::kClassTag))
        factory.InsertControlFactory(NewControlFactoryEntry<T>(), lpszBeforeTag);
}

}  // namespace

void RegisterPageControlFactories(DuiFactory& factory)
{
    // Each of these three is inserted just before circle, so they end up ahead of it in this
    // order. The last four are appended in turn.
    InsertRow<CDuiProgressMorvel>(factory, CCircle::kClassTag);
    InsertRow<CDuiGridCtrlMorvel>(factory, CCircle::kClassTag);
    InsertRow<CDuiTreeCtrlMorvel>(factory, CCircle::kClassTag);
    InsertRow<CDuiTabCtrlMorvel>(factory, nullptr);
    InsertRow<CRectangleMorvel>(factory, nullptr);
    InsertRow<CDuiPictureMorvel>(factory, nullptr);
    InsertRow<CDuiButtonMorvel>(factory, nullptr);
}
