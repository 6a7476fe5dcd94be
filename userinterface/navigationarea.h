// The tree at the left of a user control: one item per view, selecting an item shows its view, and
// state icons summarise the views' states.
#pragma once

#include "userinterface/iinternalupdateui.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/sharedicons.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/Menu.h"
#include "platform/ui/TreeView.h"
#include "platform/win32/WindowImpl.h"

#include <map>
#include <memory>
#include <string>

class IUIController;
class ITextResource;

// A popup menu of the tree; the chosen command comes back through OnMenuCommand.
class CPopupHandler {
public:
    CPopupHandler();
    virtual ~CPopupHandler() = default;
    CPopupHandler(const CPopupHandler&) = delete;
    CPopupHandler& operator=(const CPopupHandler&) = delete;

    virtual void OnMenuCommand(UINT commandId, UINT reserved) = 0;

    void AddMenuItem(const std::wstring& text, UINT commandId);
    // The command arrives at window as WM_COMMAND.
    void TrackPopup(HWND window, POINT screen);

private:
    CMenu m_menu;
};

// "Collapse" (100) and "Expand" (101); any other command collapses.
class CDefaultPopupHandler : public CPopupHandler {
public:
    enum : UINT { kCollapse = 100, kExpand = 101 };

    CDefaultPopupHandler(INavigationArea* area, ITextResource* textResource);
    void OnMenuCommand(UINT commandId, UINT reserved) override;

private:
    INavigationArea* m_area;
};

// Superclasses the tree view under a class name of its own module, so that modules linking the
// framework never run each other's window procedure.
class CNavigationArea : public CWindowImpl<CNavigationArea, CTreeViewCtrl, CControlWinTraits>,
                        public IInternalUpdateUI,
                        public INavigationArea {
public:
    DECLARE_WND_SUPERCLASS(nullptr, WC_TREEVIEWW)

    BEGIN_MSG_MAP_EX(CNavigationArea)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_USER, OnUser)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    CNavigationArea();
    ~CNavigationArea() override;

    void SetController(IUIController* controller) { m_controller = controller; }

    // Only with states from outside: every item of the view.
    virtual void SetViewState(ULONG viewId, ULONG state);
    // The view state stored with the item, 0 without one.
    ULONG GetItemState(HTREEITEM item);
    using CTreeViewCtrl::GetItemState;
    // The states of every item from its view and the views below it (states from the views).
    void RefreshAllStateIcons();

    // INavigationArea
    void ExpandAll() override;
    void CollapseAll() override;
    void SetIconMode(int mode) override;
    void UpdateViewState(ULONG viewId) override;
    void DeleteAllItems() override;
    bool DeleteItem(HTREEITEM item) override;
    TreeItemInfo* AddItem(ULONG viewId, const std::wstring& label, HTREEITEM parent,
                          HTREEITEM insertAfter) override;
    void DeleteChildren(HTREEITEM item) override;
    TreeItemInfo* FindItemByTag(const std::wstring& tag) override;
    HTREEITEM GetItemByViewId(ULONG viewId) override;
    TreeItemInfo* GetItemInfo(HTREEITEM item) override;
    bool SelectView(ULONG viewId) override;
    ULONG GetMaxItemState() override;
    void SetViewStates(const std::wstring& xml) override;
    void ResetStateIcons() override;
    void SetStateIcon(ULONG state, int iconId) override;
    void SetPopupHandler(CPopupHandler* handler) override;

    // IInternalUpdateUI: the tree follows no notification.
    void OnUpdateUI(int id, const std::wstring& data) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnUser(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    void OnRightClick();
    void ShowPopupMenu(POINT screen);

    ULONG ComputeItemState(HTREEITEM item, bool applyImage);
    void SetItemStateImage(HTREEITEM item, ULONG state);
    void ResetItemImages();
    void ExpandSubtree(HTREEITEM item, UINT action);
    template <class Visit> void ForEachRoot(Visit visit);

    // By handle, which is the order of insertion.
    std::map<HTREEITEM, std::unique_ptr<TreeItemInfo>> m_oItemData;
    CIconMapping m_iconMapping;
    IUIController* m_controller = nullptr;
    int m_iconMode = kNavigationNoIcons;
    CImageList m_imageList;
    std::unique_ptr<CPopupHandler> m_popupHandler;
};
