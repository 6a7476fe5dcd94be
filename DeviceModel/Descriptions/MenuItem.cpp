#include "DeviceModel/Descriptions/MenuItem.h"

CMenuItemBase::CMenuItemBase(LONG id, const std::wstring& label, IMenuItem* parent, bool visible)
    : m_id(id), m_pParent(parent), m_label(label), m_visible(visible) {}

void CMenuItemBase::AddChild(IMenuItem* child) {
    if (child)
        m_children.emplace_back(child);
}

void CMenuItemBase::AddEntry(MenuEntry* entry) {
    if (entry)
        m_entries.emplace_back(entry);
}

IMenuItem* CMenuItemBase::GetChild(LONG index) {
    if (index < 0 || index >= GetChildCount())
        return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

MenuEntry* CMenuItemBase::GetEntry(LONG index) {
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[static_cast<size_t>(index)].get();
}

MenuEntry* CMenuItemBase::FindEntry(LONG id) {
    for (const auto& entry : m_entries) {
        if (entry->id == id)
            return entry.get();
    }
    return nullptr;
}
