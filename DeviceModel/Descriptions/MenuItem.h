// Menu items and their entries: the trees the menu builder keeps.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/ParameterReference.h"

#include <memory>
#include <string>
#include <vector>

// A menu is shown to a user whose mask shares a bit with the menu's.
enum MenuRole : ULONG {
    ROLE_OBSERVER = 0x01,
    ROLE_OPERATOR = 0x02,
    ROLE_MAINTENANCE = 0x04,
    ROLE_PLANNING_ENGINEER = 0x08,
    ROLE_OEM_SERVICE = 0x10,
    ROLE_ADMINISTRATOR = 0x20,
    ROLE_ALL = 0x3F,
};

enum MenuEntryKind : LONG {
    ENTRY_PARAMETER = 1,
    ENTRY_METHOD = 2,
    ENTRY_CAPTION = 3,
    ENTRY_STATIC_TEXT = 4,
    ENTRY_PARAMETER_REFERENCE = 5,
    ENTRY_IMAGE = 6,
    ENTRY_FLOAT_BAR = 7,
    ENTRY_NEW_COLUMN = 8,
    ENTRY_NEW_ROW = 9,
    ENTRY_CUSTOM_DIALOG = 10,
};

// One thing a menu's view shows.
struct MenuEntry {
    bool readOnly = false;
    LONG kind = 0;
    // Parameter id, or the dialog id of a custom dialog.
    LONG id = 0;
    // Method name, label text or image path.
    std::wstring text;
    bool visible = true;
    std::vector<IndexStep> indexSteps;
    bool horizontal = true;
    bool autoSize = false;
    LONG helpContextId = -1;
};

// Owns its sub-menus and entries. Declared on the initializer thread; read by layout requests.
class CMenuItemBase : public IMenuItem {
public:
    CMenuItemBase(LONG id, const std::wstring& label, IMenuItem* parent, bool visible);

    void AddChild(IMenuItem* child) override;
    void AddEntry(MenuEntry* entry) override;
    void AddRoles(ULONG roles) override { m_roles |= roles; }
    ULONG GetRoles() override { return m_roles; }
    LONG GetId() override { return m_id; }
    IMenuItem* GetParent() override { return m_pParent; }
    std::wstring GetLabel() override { return m_label; }
    void SetLabel(const std::wstring& label) override { m_label = label; }
    bool IsVisible() override { return m_visible; }
    void SetVisible(bool visible) override { m_visible = visible; }
    LONG GetChildCount() override { return static_cast<LONG>(m_children.size()); }
    IMenuItem* GetChild(LONG index) override;
    LONG GetEntryCount() override { return static_cast<LONG>(m_entries.size()); }
    MenuEntry* GetEntry(LONG index) override;
    MenuEntry* FindEntry(LONG id) override;
    void SetDoubleColumn(bool doubleColumn) override { m_doubleColumn = doubleColumn; }
    bool IsDoubleColumn() override { return m_doubleColumn; }
    void SetVerticalDivider(bool verticalDivider) override { m_verticalDivider = verticalDivider; }
    bool HasVerticalDivider() override { return m_verticalDivider; }
    void SetHelpContextId(LONG helpContextId) override { m_helpContextId = helpContextId; }
    LONG GetHelpContextId() override { return m_helpContextId; }

private:
    LONG m_id;
    IMenuItem* m_pParent;
    std::wstring m_label;
    bool m_visible;
    ULONG m_roles = 0;
    std::vector<std::unique_ptr<IMenuItem>> m_children;
    std::vector<std::unique_ptr<MenuEntry>> m_entries;
    bool m_doubleColumn = false;
    bool m_verticalDivider = true;
    LONG m_helpContextId = -1;
};
