#include "userinterface/layoutdescriptionparser.h"

#include "userinterface/applicationviewbase.h"
#include "userinterface/fdtcontrolbase.h"
#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/layoutmanagerfactory.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/tabbedapplicationviewbase.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/GdiWrappers.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Puts the label width back on every way out of building a view.
class CLabelWidthScope {
public:
    CLabelWidthScope() : m_saved(g_labelWidth) {}
    ~CLabelWidthScope() { g_labelWidth = m_saved; }
    CLabelWidthScope(const CLabelWidthScope&) = delete;
    CLabelWidthScope& operator=(const CLabelWidthScope&) = delete;

private:
    int m_saved;
};

std::wstring Value(IXMLDOMNode* node, const wchar_t* xpath, const wchar_t* defaultValue) {
    return CGlobalUtilities::GetNodeValue(node, xpath, defaultValue);
}

ULONG Unsigned(IXMLDOMNode* node, const wchar_t* xpath) {
    return CGlobalUtilities::ToULong(Value(node, xpath, L"0"));
}

void ForEachChild(IXMLDOMNode* parent, const std::function<void(IXMLDOMNode*)>& visit) {
    CComPtr<IXMLDOMNode> child;
    parent->get_firstChild(&child);
    while (child) {
        visit(child);
        CComPtr<IXMLDOMNode> next;
        child->get_nextSibling(&next);
        child = next;
    }
}

// Not a number, or no value: the divider is drawn.
bool ReadVerticalDivider(IXMLDOMNode* element) {
    try {
        return CConversions::to_long(Value(element, L"./@verticalDivider", L"0"), 10) != 0;
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace

void CLayoutDescriptionParser::Initialize(HWND applicationArea, IUIController* controller,
                                          INavigationArea* navigationArea, HWND navigationTree,
                                          ITextResource* textResource) {
    m_applicationArea = applicationArea;
    m_controller = controller;
    m_navigationArea = navigationArea;
    m_navigationTree = navigationTree;
    m_textResource = textResource;
}

void CLayoutDescriptionParser::Parse(const std::wstring& layout) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(layout);
    if (!document)
        return;
    bool hadSelection = false;
    ULONG selectedViewId = 0;
    CTreeViewCtrl tree(m_navigationTree);
    if (m_navigationArea && m_navigationTree) {
        if (TreeItemInfo* info = m_navigationArea->GetItemInfo(tree.GetSelectedItem())) {
            hadSelection = true;
            selectedViewId = info->viewId;
        }
    }
    const bool rebuilt = ParseNavigationArea(document);
    ParseApplicationArea(document);
    if (!rebuilt || !m_navigationArea || !m_navigationTree)
        return;
    HTREEITEM chosen = hadSelection ? m_navigationArea->GetItemByViewId(selectedViewId) : tree.GetRootItem();
    if (!chosen)
        return;
    tree.SelectItem(chosen);
    ::SetFocus(m_navigationTree);
}

bool CLayoutDescriptionParser::ParseNavigationArea(IXMLDOMDocument2* document) {
    bool rebuilt = false;
    if (m_navigationArea) {
        CGlobalUtilities::ForEachNode(document, L"//NavigationArea/Entry", [&](IXMLDOMNode* entry) {
            if (!rebuilt)
                m_navigationArea->DeleteAllItems();
            rebuilt = true;
            ParseEntry(TVI_ROOT, entry);
        });
    }
    if (Value(document, L"//NavigationArea/@hide", L"0") == L"1" && m_controller)
        m_controller->HideNavigationArea(true);
    return rebuilt;
}

void CLayoutDescriptionParser::ParseEntry(HTREEITEM parent, IXMLDOMNode* entry) {
    const std::wstring label = Value(entry, L"./@label", L"");
    const ULONG viewId = Unsigned(entry, L"./@assignedApplicationViewId");
    TreeItemInfo* info = m_navigationArea->AddItem(viewId, label, parent, TVI_LAST);
    if (!info)
        return;
    info->tag = Value(entry, L"./@tag", L"");
    const HTREEITEM item = info->item;
    CGlobalUtilities::ForEachNode(entry, L"./Entry",
                                  [this, item](IXMLDOMNode* child) { ParseEntry(item, child); });
}

void CLayoutDescriptionParser::ParseApplicationArea(IXMLDOMDocument2* document) {
    CComPtr<IXMLDOMNode> area = xmlcom::SelectSingleNode(document, L"//ApplicationArea");
    if (!area)
        return;
    ForEachChild(area, [this](IXMLDOMNode* child) {
        if (xmlcom::NodeType(child) != NODE_ELEMENT)
            return;
        const std::wstring name = xmlcom::NodeName(child);
        std::unique_ptr<IApplicationView> view;
        if (name == L"GenericView")
            view = CreateGenericView(child, m_applicationArea);
        else if (name == L"TabbedContainer")
            view = CreateTabbedContainer(child, m_applicationArea);
        if (!view || !m_controller)
            return;
        const auto viewId = static_cast<int>(view->GetViewId());
        m_controller->RemoveView(viewId);
        if (m_controller->RegisterView(viewId, view.get()))
            view.release();
    });
}

template <class View>
std::unique_ptr<View> CLayoutDescriptionParser::BuildView(IXMLDOMNode* element, HWND parent) {
    CLabelWidthScope labelWidth;
    const ULONG viewId = Unsigned(element, L"./@viewId");
    const bool autoSizeLabels = CConversions::to_bool(Value(element, L"./@autoSizeLables", L"0"));
    const std::wstring layoutManager = Value(element, L"./@layoutManager", L"DummyLayout");
    const bool verticalDivider = ReadVerticalDivider(element);
    const ULONG helpContextId = Unsigned(element, L"./@helpContextId");

    auto view = std::make_unique<View>();
    PrepareWindow(*view, view->Create(parent), viewId, helpContextId);
    view->SetLayoutManager(
        CLayoutManagerFactory::GetInstance().CreateLayoutManager(layoutManager, view.get(), verticalDivider));
    if (autoSizeLabels)
        g_labelWidth = GetMaxLabelWidth(element, view.get());
    ForEachChild(element, [&](IXMLDOMNode* child) {
        auto control = CFdtControlFactory::GetInstance().CreateControl(child, view.get(), m_controller);
        if (!control)
            return;
        control->SetContextValue(static_cast<int>(viewId));
        IFdtControl* offered = control.get();
        if (view->AddControl(offered))
            control.release();
        else
            offered->DestroyControl();
    });
    if (ILayoutManager* manager = view->GetLayoutManager())
        manager->DoLayout();
    return view;
}

template <class View>
void CLayoutDescriptionParser::PrepareWindow(View& view, HWND window, ULONG viewId, ULONG helpContextId) {
    view.SetViewId(viewId);
    view.SetController(m_controller);
    if (window) {
        ::SetWindowContextHelpId(window, helpContextId);
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                       TRUE);
    }
    view.SetTextResource(m_textResource);
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateGenericView(IXMLDOMNode* element,
                                                                              HWND parent) {
    return BuildView<CGenericApplicationView>(element, parent);
}

std::unique_ptr<IApplicationView> CLayoutDescriptionParser::CreateTabbedContainer(IXMLDOMNode* element,
                                                                                  HWND parent) {
    CLabelWidthScope labelWidth;
    const ULONG viewId = Unsigned(element, L"./@viewId");
    const bool autoSizeLabels = CConversions::to_bool(Value(element, L"./@autoSizeLables", L"0"));
    const ULONG helpContextId = Unsigned(element, L"./@helpContextId");

    auto view = std::make_unique<CGenericTabbedApplicationView>();
    HWND window = view->Create(parent);
    PrepareWindow(*view, window, viewId, helpContextId);
    if (autoSizeLabels)
        g_labelWidth = GetMaxLabelWidth(element, view.get());
    CGlobalUtilities::ForEachNode(element, L"./GenericView", [&](IXMLDOMNode* node) {
        std::unique_ptr<IApplicationView> page = BuildView<CGenericTabbedPage>(node, window);
        view->AddPage(Value(node, L"./@label", L"GenericView"), page.release());
    });
    return view;
}

int CLayoutDescriptionParser::GetMaxLabelWidth(IXMLDOMNode* element, IApplicationView* view) {
    int widest = 0;
    CGlobalUtilities::ForEachNode(element, L"./*/@label", [&](IXMLDOMNode* label) {
        const std::wstring text = xmlcom::NodeValueText(label);
        CClientDC dc(view->GetWindow());
        SIZE extent{};
        dc.GetTextExtent(text.c_str(), static_cast<int>(text.size()), &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    });
    return widest;
}
