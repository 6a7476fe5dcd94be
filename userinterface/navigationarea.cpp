#include "userinterface/navigationarea.h"

#include "userinterface/globalutilities.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/textprovider.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"

#include "platform/win32/Input.h"
#include "platform/win32/Message.h"

#include <algorithm>
#include <exception>

namespace {

enum : int { kCollapseTextId = 31, kExpandTextId = 32 };

// The shared icon of each view state, in the order the image list takes them.
constexpr int kStateIcons[] = {34, 29, 16, 31, 30};

// Help requests from the tree carry this source.
constexpr int kNavigationHelpSource = -2;

} // namespace

CPopupHandler::CPopupHandler() {
    m_menu.CreatePopupMenu();
}

void CPopupHandler::AddMenuItem(const std::wstring& text, UINT commandId) {
    m_menu.AppendMenu(MF_STRING, commandId, text.c_str());
}

void CPopupHandler::TrackPopup(HWND window, POINT screen) {
    m_menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, window);
}

CDefaultPopupHandler::CDefaultPopupHandler(INavigationArea* area, ITextResource* textResource)
    : m_area(area) {
    auto text = [textResource](int id) {
        return textResource ? textResource->GetTextById(id) : std::wstring();
    };
    AddMenuItem(text(kCollapseTextId), kCollapse);
    AddMenuItem(text(kExpandTextId), kExpand);
}

void CDefaultPopupHandler::OnMenuCommand(UINT commandId, UINT) {
    if (!m_area)
        return;
    if (commandId == kExpand)
        m_area->ExpandAll();
    else
        m_area->CollapseAll();
}

CNavigationArea::CNavigationArea() = default;

CNavigationArea::~CNavigationArea() {
    if (IsWindow())
        DestroyWindow();
}

LRESULT CNavigationArea::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    m_imageList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 2);
    ResetStateIcons();
    handled = FALSE;
    return 0;
}

LRESULT CNavigationArea::OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == TVN_SELCHANGED) {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        const TreeItemInfo* info = GetItemInfo(change->itemNew.hItem);
        if (m_controller && info)
            m_controller->ActivateView(static_cast<int>(info->viewId));
        return 0;
    }
    if (header->code == NM_RCLICK) {
        OnRightClick();
        return 0;
    }
    handled = FALSE;
    return 0;
}

void CNavigationArea::OnRightClick() {
    const DWORD position = ::GetMessagePos();
    const POINT screen{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
    POINT client = screen;
    ScreenToClient(&client);
    if (HTREEITEM item = HitTest(client, nullptr))
        SelectItem(item);
    ShowPopupMenu(screen);
}

void CNavigationArea::ShowPopupMenu(POINT screen) {
    // A monitor left of or above the primary one gives negative positions, where the menu would
    // open off the work area.
    if (screen.x >= 0 && screen.y >= 0 && m_popupHandler)
        m_popupHandler->TrackPopup(m_hWnd, screen);
}

LRESULT CNavigationArea::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    if (m_popupHandler)
        m_popupHandler->OnMenuCommand(LOWORD(wParam), 0);
    return 0;
}

LRESULT CNavigationArea::OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
    if (m_controller && help)
        m_controller->OnHelpRequest(kNavigationHelpSource, static_cast<int>(help->dwContextId));
    return 0;
}

TreeItemInfo* CNavigationArea::AddItem(ULONG viewId, const std::wstring& label, HTREEITEM parent,
                                       HTREEITEM insertAfter) {
    const int image = m_iconMapping.GetIndex(0);
    auto info = std::make_unique<TreeItemInfo>(viewId, nullptr);
    HTREEITEM item =
        InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label.c_str(), image, image, 0,
                   0, reinterpret_cast<LPARAM>(info.get()), parent, insertAfter);
    if (!item)
        return nullptr;
    info->item = item;
    TreeItemInfo* stored = info.get();
    m_oItemData[item] = std::move(info);
    return stored;
}

bool CNavigationArea::DeleteItem(HTREEITEM item) {
    if (GetChildItem(item))
        return false;
    CTreeViewCtrl::DeleteItem(item);
    m_oItemData.erase(item);
    return true;
}

void CNavigationArea::DeleteChildren(HTREEITEM item) {
    while (HTREEITEM child = GetChildItem(item)) {
        if (GetChildItem(child))
            DeleteChildren(child);
        if (!DeleteItem(child))
            return;
    }
}

void CNavigationArea::DeleteAllItems() {
    m_oItemData.clear();
    CTreeViewCtrl::DeleteAllItems();
}

HTREEITEM CNavigationArea::GetItemByViewId(ULONG viewId) {
    for (const auto& [item, info] : m_oItemData)
        if (info->viewId == viewId)
            return item;
    return nullptr;
}

TreeItemInfo* CNavigationArea::FindItemByTag(const std::wstring& tag) {
    for (const auto& entry : m_oItemData)
        if (entry.second->tag == tag)
            return entry.second.get();
    return nullptr;
}

TreeItemInfo* CNavigationArea::GetItemInfo(HTREEITEM item) {
    if (!item)
        return nullptr;
    TVITEMW read{};
    read.mask = TVIF_PARAM;
    read.hItem = item;
    if (!GetItem(&read))
        return nullptr;
    return reinterpret_cast<TreeItemInfo*>(read.lParam);
}

ULONG CNavigationArea::GetItemState(HTREEITEM item) {
    const TreeItemInfo* info = GetItemInfo(item);
    return info ? info->state : 0;
}

bool CNavigationArea::SelectView(ULONG viewId) {
    HTREEITEM item = GetItemByViewId(viewId);
    if (!item)
        return false;
    SelectItem(item);
    return true;
}

template <class Visit> void CNavigationArea::ForEachRoot(Visit visit) {
    for (HTREEITEM root = GetRootItem(); root; root = GetNextSiblingItem(root))
        visit(root);
}

void CNavigationArea::ExpandSubtree(HTREEITEM item, UINT action) {
    Expand(item, action);
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        ExpandSubtree(child, action);
}

void CNavigationArea::ExpandAll() {
    HTREEITEM selected = GetSelectedItem();
    ForEachRoot([this](HTREEITEM root) { ExpandSubtree(root, TVE_EXPAND); });
    if (selected)
        EnsureVisible(selected);
}

void CNavigationArea::CollapseAll() {
    ForEachRoot([this](HTREEITEM root) { ExpandSubtree(root, TVE_COLLAPSE); });
}

void CNavigationArea::SetStateIcon(ULONG state, int iconId) {
    HICON icon = CSharedIcons::GetIcon(iconId);
    int index = -1;
    if (state == 0 && m_imageList.GetImageCount() > 0)
        index = m_imageList.ReplaceIcon(0, icon);
    else
        index = m_imageList.AddIcon(icon);
    m_iconMapping.AddMapping(static_cast<int>(state), index);
}

void CNavigationArea::ResetStateIcons() {
    m_imageList.RemoveAll();
    m_iconMapping.Clear();
    for (ULONG state = 0; state < std::size(kStateIcons); ++state)
        SetStateIcon(state, kStateIcons[state]);
}

void CNavigationArea::SetItemStateImage(HTREEITEM item, ULONG state) {
    const int image = m_iconMapping.GetIndex(static_cast<int>(state));
    SetItemImage(item, image, image);
}

void CNavigationArea::ResetItemImages() {
    for (const auto& entry : m_oItemData)
        SetItemStateImage(entry.first, 0);
}

void CNavigationArea::SetIconMode(int mode) {
    if (mode == m_iconMode)
        return;
    m_iconMode = mode;
    switch (mode) {
    case kNavigationStatesFromOutside:
        SetImageList(m_imageList, TVSIL_NORMAL);
        ResetItemImages();
        break;
    case kNavigationStatesFromViews:
        SetImageList(m_imageList, TVSIL_NORMAL);
        RefreshAllStateIcons();
        break;
    case kNavigationNoIcons:
        SetImageList(nullptr, TVSIL_NORMAL);
        break;
    default:
        ResetItemImages();
        SetImageList(nullptr, TVSIL_NORMAL);
        break;
    }
}

ULONG CNavigationArea::ComputeItemState(HTREEITEM item, bool applyImage) {
    // From the map rather than the tree: this runs for every item on each state change.
    const auto found = m_oItemData.find(item);
    TreeItemInfo* info = found == m_oItemData.end() ? nullptr : found->second.get();
    ULONG result = 0;
    if (info && m_controller)
        if (IApplicationView* view = m_controller->GetView(static_cast<int>(info->viewId)))
            result = static_cast<ULONG>(view->GetViewState());
    for (HTREEITEM child = GetChildItem(item); child; child = GetNextSiblingItem(child))
        result = std::max(result, ComputeItemState(child, applyImage));
    if (applyImage)
        SetItemStateImage(item, result);
    if (info)
        info->state = result;
    return result;
}

void CNavigationArea::RefreshAllStateIcons() {
    ForEachRoot([this](HTREEITEM root) { ComputeItemState(root, true); });
}

void CNavigationArea::UpdateViewState(ULONG viewId) {
    if (m_iconMode != kNavigationStatesFromViews)
        return;
    HTREEITEM item = GetItemByViewId(viewId);
    if (!item) {
        RefreshAllStateIcons();
        return;
    }
    while (HTREEITEM parent = GetParentItem(item))
        item = parent;
    ComputeItemState(item, true);
}

void CNavigationArea::SetViewState(ULONG viewId, ULONG state) {
    if (m_iconMode != kNavigationStatesFromOutside)
        return;
    for (const auto& [item, info] : m_oItemData) {
        if (info->viewId != viewId)
            continue;
        info->state = state;
        SetItemStateImage(item, state);
    }
}

void CNavigationArea::SetViewStates(const std::wstring& xml) {
    if (m_iconMode != kNavigationStatesFromOutside)
        return;
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(xml);
    if (!document)
        return;
    CComPtr<IXMLDOMNodeList> views;
    if (FAILED(document->selectNodes(CComBSTR(L"//ApplicationView"), &views)) || !views)
        return;
    long count = 0;
    views->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> view;
        if (FAILED(views->get_item(i, &view)) || !view)
            continue;
        try {
            const ULONG viewId =
                CConversions::to_ulong(CGlobalUtilities::GetNodeValue(view, L"@viewID", L""));
            const ULONG state = CConversions::to_ulong(CGlobalUtilities::GetNodeValue(view, L"@state", L""));
            SetViewState(viewId, state);
        } catch (const std::exception&) {
            // Not numbers: the element is skipped.
        }
    }
}

ULONG CNavigationArea::GetMaxItemState() {
    ULONG worst = 0;
    ForEachRoot([this, &worst](HTREEITEM root) { worst = std::max(worst, GetItemState(root)); });
    return worst;
}

void CNavigationArea::SetPopupHandler(CPopupHandler* handler) {
    m_popupHandler.reset(handler);
}

void CNavigationArea::OnUpdateUI(int, const std::wstring&) {}
