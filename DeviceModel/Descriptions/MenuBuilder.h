// CMenuBuilder: the menu-driven UI service. The generated menus declare one menu tree per user
// interface; layout requests answer the navigation tree a user may see and the view of one menu.
#pragma once

#include "DeviceModel/Descriptions/MenuItem.h"
#include "DeviceModel/Descriptions/UIServiceBase.h"
#include "common/Lock.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CParameterBase;

// Menus are declared before any layout request, on the thread of the generated initializers.
// Layout requests come from the apartment thread (user controls) and the command worker thread
// (documentation); each holds the builder's own lock, as they share the request state below.
class CMenuBuilder : public CUIServiceBase, public IMenuBuilder {
public:
    static constexpr LONG ROOT_MENU_ID = 999999;
    static constexpr LONG FIRST_AUTO_MENU_ID = 1000001;

    CMenuBuilder(CParameters* parameters, CCommunicationService* communication,
                 ICommonServices* commonServices, IDocumentationService* documentation, IDTMBase* dtmBase,
                 IAuditService* auditService, IOperations* operations);
    ~CMenuBuilder() override;

    std::wstring GetLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId) override;
    std::wstring GetMenuLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                          LONG menuId) override;

    void AddMenuTree(const std::wstring& progId, bool hideNavigation) override;
    void AddParameter(LONG parameterId, bool visible, bool readOnly, bool autoSize,
                      LONG helpContextId) override;
    void AddCustomDialog(LONG id) override;
    void AddFloatBar(LONG parameterId, bool horizontal, bool visible) override;
    void AddMethod(const std::wstring& methodName, bool visible) override;
    void AddCaption(const std::wstring& label, bool visible) override;
    void AddStaticText(const std::wstring& text, bool visible) override;
    void AddParameterReference(LONG startId, const std::vector<IndexStep>& steps, bool visible,
                               bool readOnly) override;
    void AddRoles(ULONG roles) override;
    void BeginMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                   LONG helpContextId) override;
    void BeginAutoMenu(const std::wstring& label, const std::wstring& name, bool visible) override;
    // Closing a tree's root is ignored (and logged).
    IMenuItem* EndMenu() override;
    // Only menus declared with an explicit id.
    IMenuItem* FindMenu(LONG menuId) override;
    IMenuItem* FindMenuByName(ULONG roles, const std::wstring& progId, const std::wstring& name) override;
    CPrimitiveParameter* GetPrimitiveParameter(LONG storeId, LONG parameterId) override;
    void AddImage(const std::wstring& imagePath) override;
    void NewColumn() override;
    void NewRow() override;
    void SetVerticalDivider(bool verticalDivider) override;

    // The role mask of a user: one bit for the FDT user level, plus administrator and OEM service.
    static ULONG GetUserRoles(IUserInfo* user);

private:
    struct MenuTree {
        std::wstring progId;
        bool hideNavigation = false;
        std::unique_ptr<CMenuItemBase> root;
    };

    MenuTree* FindTree(const std::wstring& progId) const;
    IMenuItem* FindVisibleMenu(IMenuItem* item, LONG menuId) const;
    void OpenMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                  LONG helpContextId, bool mapped);
    void AppendEntry(LONG kind, bool visible, const std::function<void(MenuEntry&)>& fill);
    void StartRequest(IUserInfo* user, LONG storeId);
    void AddNavigationEntry(IXMLDOMNode* parentElement, IMenuItem* item, bool topLevel);

    // The view of a menu (the view of its id under ApplicationArea, else a new one).
    void WriteView(IMenuItem* menu, IXMLDOMElement* applicationArea);
    void WriteEntry(const MenuEntry& entry, IXMLDOMElement* view, bool doubleColumn);
    CComPtr<IXMLDOMElement> BuildParameterControl(LONG parameterId, bool readOnly, bool autoSize,
                                                  LONG helpContextId);
    CComPtr<IXMLDOMElement> BuildMethodControlXml(const std::wstring& methodName);
    void PlaceControl(IXMLDOMElement* control, IXMLDOMElement* view, bool doubleColumn);
    CComPtr<IXMLDOMElement> NewElement(const wchar_t* name);

    std::vector<std::unique_ptr<MenuTree>> m_trees;
    IMenuItem* m_pCurrentItem = nullptr;
    std::map<LONG, IMenuItem*> m_idMap;
    LONG m_autoMenuId = FIRST_AUTO_MENU_ID - 1;
    CVirtualMemory* m_pCurrentStore = nullptr;
    ULONG m_userRoles = 0;
    std::wstring m_newRow = L"1";
    std::wstring m_column = L"0";
    CComPtr<IXMLDOMDocument2> m_document;
    CLock m_requestLock;
};
