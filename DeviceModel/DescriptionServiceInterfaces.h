// The UI and documentation description services as the device model holds them. The model only
// creates, wires and deletes them; what they describe is their own business.
#pragma once

#include "platform/base/Types.h"

#include <string>

// The description of pages, views and values for the user controls. One per device model.
class IUIService {
public:
    virtual ~IUIService() = default;
};

// One menu of a menu tree, as the updaters switch it.
class IMenuItem {
public:
    virtual ~IMenuItem() = default;
    virtual void SetVisible(bool visible) = 0;
};

// The menu-driven UI service as the generated menus and the parameters' updaters see it. The model
// hands it to the first run of every updater as extra context.
class IMenuBuilder {
public:
    virtual ~IMenuBuilder() = default;
    // A new tree for the user interface of the ProgID; its root becomes the current item.
    virtual void AddMenuTree(const std::wstring& progId, bool hideNavigation) = 0;
    // Entries of the current menu.
    virtual void AddParameter(LONG parameterId, bool visible, bool readOnly, bool autoSize,
                              LONG helpContextId) = 0;
    virtual void AddMethod(const std::wstring& methodName, bool visible) = 0;
    virtual void AddCaption(const std::wstring& label, bool visible) = 0;
    // Opens a sub-menu of the current item and makes it current.
    virtual void BeginMenu(LONG menuId, const std::wstring& name, const std::wstring& label, bool visible,
                           LONG helpContextId) = 0;
    // Closes the current menu; returns the new current item.
    virtual IMenuItem* EndMenu() = 0;
    // The menu declared with the id, else null.
    virtual IMenuItem* FindMenu(LONG menuId) = 0;
    // The following entries go into the second column of the current menu's view.
    virtual void NewColumn() = 0;
};

// The FDT documentation and printing data of the DTM.
class IDocumentationService {
public:
    virtual ~IDocumentationService() = default;
    // The UI service used to describe views, or null; set once right after it was created.
    virtual void SetUIService(IUIService* uiService) = 0;
};

// The list of parameters that the observe user interface shows.
class IObserveService {
public:
    virtual ~IObserveService() = default;
};
