// The UI and documentation description services as the device model holds them. The model only
// creates, wires and deletes them; what they describe is their own business.
#pragma once

#include "DeviceModel/ParameterReference.h"
#include "platform/base/Types.h"

#include <string>
#include <vector>

class CBrandingManager;
class CPrimitiveParameter;
class IParameterDescriptionBuilder;
class IUserInfo;
struct MenuEntry;

// The description of pages, views and values for the user controls. One per device model. Store
// ids are the registry's (1 offline, 2 online); an id the registry does not hold raises its error,
// except in SetEngineeringValue, which never throws.
class IUIService {
public:
    virtual ~IUIService() = default;
    // ViewData of a ListOfControls.
    virtual std::wstring GetViewData(LONG storeId, const std::wstring& listOfControls) = 0;
    // ViewData of the view of a menu.
    virtual std::wstring GetViewData(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                     LONG menuId) = 0;
    virtual std::wstring GetLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId) = 0;
    virtual std::wstring GetMenuLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                                  LONG menuId) = 0;
    // Also reports the ParameterType (5 on failures) through the pointer.
    virtual std::wstring GetParameterDescription(LONG storeId, LONG parameterId, LONG* parameterType) = 0;
    virtual std::wstring GetParameterDescription(LONG storeId, LONG parameterId) = 0;
    // "" when written, else the message for the user.
    virtual std::wstring SetEngineeringValue(LONG storeId, LONG parameterId, const std::wstring& value) = 0;
    // The service owns the given builder; null leaves it without one.
    virtual void SetParameterDescriptionBuilder(IParameterDescriptionBuilder* builder) = 0;
    virtual void ExecutePreEditActions(LONG storeId, const std::wstring& layout, LONG viewId) = 0;
    virtual void ExecutePreEditActions(LONG storeId, const std::wstring& listOfControls) = 0;
    virtual void ExecutePostEditAction(LONG storeId, LONG parameterId) = 0;
    virtual void SetBrandingManager(CBrandingManager* brandingManager) = 0;
    virtual void SetValidityPeriod(ULONG seconds) = 0;
};

// One menu of a menu tree: label, roles, sub-menus and the entries of its view.
class IMenuItem {
public:
    virtual ~IMenuItem() = default;
    // Both take ownership.
    virtual void AddChild(IMenuItem* child) = 0;
    virtual void AddEntry(MenuEntry* entry) = 0;
    virtual void AddRoles(ULONG roles) = 0;
    virtual ULONG GetRoles() = 0;
    virtual LONG GetId() = 0;
    virtual IMenuItem* GetParent() = 0;
    virtual std::wstring GetLabel() = 0;
    virtual void SetLabel(const std::wstring& label) = 0;
    virtual bool IsVisible() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual LONG GetChildCount() = 0;
    // Null for an index out of range.
    virtual IMenuItem* GetChild(LONG index) = 0;
    virtual LONG GetEntryCount() = 0;
    virtual MenuEntry* GetEntry(LONG index) = 0;
    virtual MenuEntry* FindEntry(LONG id) = 0;
    virtual void SetDoubleColumn(bool doubleColumn) = 0;
    virtual bool IsDoubleColumn() = 0;
    virtual void SetVerticalDivider(bool verticalDivider) = 0;
    virtual bool HasVerticalDivider() = 0;
    virtual void SetHelpContextId(LONG helpContextId) = 0;
    virtual LONG GetHelpContextId() = 0;
};

// The menu-driven UI service as the generated menus and the parameters' updaters see it. The model
// hands it to the first run of every updater as extra context. Menus are declared on the thread
// that runs the generated initializers, before any layout request.
class IMenuBuilder {
public:
    virtual ~IMenuBuilder() = default;
    // A new tree; its root becomes the current menu.
    virtual void AddMenuTree(const std::wstring& progId, bool hideNavigation) = 0;
    // The entry operations append to the current menu.
    virtual void AddParameter(LONG parameterId, bool visible, bool readOnly, bool autoSize,
                              LONG helpContextId) = 0;
    virtual void AddCustomDialog(LONG id) = 0;
    virtual void AddFloatBar(LONG parameterId, bool horizontal, bool visible) = 0;
    virtual void AddMethod(const std::wstring& methodName, bool visible) = 0;
    virtual void AddCaption(const std::wstring& label, bool visible) = 0;
    virtual void AddStaticText(const std::wstring& text, bool visible) = 0;
    virtual void AddParameterReference(LONG startId, const std::vector<IndexStep>& steps, bool visible,
                                       bool readOnly) = 0;
    virtual void AddRoles(ULONG roles) = 0;
    // Opens a sub-menu of the current menu, which becomes current.
    virtual void BeginMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                           LONG helpContextId) = 0;
    virtual void BeginAutoMenu(const std::wstring& label, const std::wstring& name, bool visible) = 0;
    // Closes the current menu; answers the new current one.
    virtual IMenuItem* EndMenu() = 0;
    // The menu declared with the id, else null.
    virtual IMenuItem* FindMenu(LONG menuId) = 0;
    virtual IMenuItem* FindMenuByName(ULONG roles, const std::wstring& progId, const std::wstring& name) = 0;
    virtual CPrimitiveParameter* GetPrimitiveParameter(LONG storeId, LONG parameterId) = 0;
    virtual void AddImage(const std::wstring& imagePath) = 0;
    virtual void NewColumn() = 0;
    virtual void NewRow() = 0;
    virtual void SetVerticalDivider(bool verticalDivider) = 0;
};

// The FDT documentation and printing data of the DTM. Called on the command worker thread once
// the model has started.
class IDocumentationService {
public:
    virtual ~IDocumentationService() = default;
    // Signals the frame to print the function when it may be printed; failures are only logged.
    virtual void RequestPrint(LONG functionId) = 0;
    // False, keeping the first text, when the function already has one.
    virtual bool RegisterFunctionDocumentation(LONG functionId, const std::wstring& documentation) = 0;
    // The declarations: documentations (by function id) with sections of parameters.
    virtual bool AddDocumentation(LONG documentationId, const std::wstring& name,
                                  const std::wstring& defaultSectionName) = 0;
    virtual bool AddSection(LONG sectionId, const std::wstring& name, LONG documentationId) = 0;
    virtual bool RemoveSection(LONG sectionId, LONG documentationId) = 0;
    virtual bool AddParameter(LONG parameterId, LONG documentationId, LONG sectionId) = 0;
    virtual bool RemoveParameter(LONG parameterId, LONG documentationId, LONG sectionId) = 0;
    // The documentation text of the function, "" when it has none. Never throws.
    virtual std::wstring GetDocumentation(LONG functionId, bool online) = 0;
    virtual std::wstring GetDocumentationForFunctionCall(const std::wstring& functionCall, bool online) = 0;
    virtual void SetDefaultSectionName(const std::wstring& name, LONG documentationId) = 0;
    virtual bool UnregisterFunctionDocumentation(LONG functionId) = 0;
    // A documentation written by walking the layout of the function's user interface over a data set.
    virtual bool AddDocumentationForDataSet(LONG documentationId, LONG dataSetId, const std::wstring& name,
                                            const std::wstring& defaultSectionName) = 0;
    // The UI service used to describe views, or null; set once right after it was created.
    virtual void SetUIService(IUIService* uiService) = 0;
};

// The list of parameters that the observe user interface shows.
class IObserveService {
public:
    virtual ~IObserveService() = default;
    // Both tell the open user controls (notification 1700) only when the list changes.
    virtual void AddParameter(LONG parameterId) = 0;
    virtual void RemoveParameter(LONG parameterId) = 0;
    // The "WendrakeParams" document of the listed parameters of the online data set; "" on failure.
    virtual std::wstring GetParameterDocument() = 0;
};
