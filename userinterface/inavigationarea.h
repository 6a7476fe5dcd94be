// The tree through which the user picks the view to show, as the layout parser, the controller and
// the edit models use it.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/TreeView.h"

#include <string>

// One tree item: the view it stands for and the state its icon shows; also the item's data.
struct TreeItemInfo {
    TreeItemInfo(ULONG viewId, HTREEITEM item) : viewId(viewId), item(item) {}

    ULONG viewId;
    HTREEITEM item;
    ULONG state = 0;  // a view state, 0 to 4
    std::wstring tag; // the navigation entry's tag
};

// How item icons follow the views' states.
enum NavigationIconMode : int {
    kNavigationNoIcons = 0,
    kNavigationStatesFromOutside = 1, // SetViewStates
    kNavigationStatesFromViews = 2,   // each item shows the worst state of its subtree's views
};

class CPopupHandler;

// Lookups that find nothing answer null or false.
class INavigationArea {
public:
    virtual ~INavigationArea() = default;
    virtual void ExpandAll() = 0;
    virtual void CollapseAll() = 0;
    virtual void SetIconMode(int mode) = 0;
    virtual void UpdateViewState(ULONG viewId) = 0;
    virtual void DeleteAllItems() = 0;
    // Refuses an item with children.
    virtual bool DeleteItem(HTREEITEM item) = 0;
    // The area owns the answer.
    virtual TreeItemInfo* AddItem(ULONG viewId, const std::wstring& label, HTREEITEM parent,
                                  HTREEITEM insertAfter) = 0;
    virtual void DeleteChildren(HTREEITEM item) = 0;
    virtual TreeItemInfo* FindItemByTag(const std::wstring& tag) = 0;
    // With several items of the view, the first inserted.
    virtual HTREEITEM GetItemByViewId(ULONG viewId) = 0;
    virtual TreeItemInfo* GetItemInfo(HTREEITEM item) = 0;
    // Selecting activates the view.
    virtual bool SelectView(ULONG viewId) = 0;
    // The worst state of the root items as last computed.
    virtual ULONG GetMaxItemState() = 0;
    // "//ApplicationView" elements with "viewID" and "state"; only with states from outside.
    virtual void SetViewStates(const std::wstring& xml) = 0;
    virtual void ResetStateIcons() = 0;
    // iconId: a shared icon.
    virtual void SetStateIcon(ULONG state, int iconId) = 0;
    // The area owns the handler; null removes the popup menu.
    virtual void SetPopupHandler(CPopupHandler* handler) = 0;
};
