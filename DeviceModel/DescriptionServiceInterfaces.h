// The UI and documentation description services as the device model holds them. The model only
// creates, wires and deletes them; what they describe is their own business.
#pragma once

#include "platform/base/Types.h"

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
    // The menu declared with the id, else null.
    virtual IMenuItem* FindMenu(LONG menuId) = 0;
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
