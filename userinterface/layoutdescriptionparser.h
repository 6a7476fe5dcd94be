// Turns a layout description into a control's user interface: the entries of the navigation tree
// and the views with their controls.
#pragma once

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"
#include "platform/ui/TreeView.h"

#include <memory>
#include <string>

class INavigationArea;
class IApplicationView;
class IUIController;
class ITextResource;

// Short-lived: built, initialised and run by the controller for one layout. Owns nothing; the views
// go to the controller. User-interface thread.
class CLayoutDescriptionParser {
public:
    CLayoutDescriptionParser() = default;
    virtual ~CLayoutDescriptionParser() = default;

    // navigationTree: the area's tree window, which gets the focus after a rebuild.
    void Initialize(HWND applicationArea, IUIController* controller, INavigationArea* navigationArea,
                    HWND navigationTree, ITextResource* textResource);
    // A text that is no well-formed document changes nothing. A view whose building fails is
    // destroyed and its error passed on; the views registered before it stay.
    void Parse(const std::wstring& layout);

private:
    // True when the layout has entries: the tree was rebuilt from them.
    bool ParseNavigationArea(IXMLDOMDocument2* document);
    void ParseEntry(HTREEITEM parent, IXMLDOMNode* entry);
    void ParseApplicationArea(IXMLDOMDocument2* document);
    std::unique_ptr<IApplicationView> CreateGenericView(IXMLDOMNode* element, HWND parent);
    std::unique_ptr<IApplicationView> CreateTabbedContainer(IXMLDOMNode* element, HWND parent);
    // A view of controls with its layout manager, laid out; also a page of a tabbed view.
    template <class View> std::unique_ptr<View> BuildView(IXMLDOMNode* element, HWND parent);
    // Id, controller, help context, texts and the dialog font.
    template <class View> void PrepareWindow(View& view, HWND window, ULONG viewId, ULONG helpContextId);
    // The widest label of the element's children in the view's device context, with no font.
    static int GetMaxLabelWidth(IXMLDOMNode* element, IApplicationView* view);

    HWND m_applicationArea = nullptr;
    IUIController* m_controller = nullptr;
    INavigationArea* m_navigationArea = nullptr;
    HWND m_navigationTree = nullptr;
    ITextResource* m_textResource = nullptr;
};
