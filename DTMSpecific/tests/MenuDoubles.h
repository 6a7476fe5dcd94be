// Do-nothing menu builder and menu item, for doubles that care about a few calls only.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"

class CNullMenuItem : public IMenuItem {
public:
    void AddChild(IMenuItem*) override {}
    void AddEntry(MenuEntry*) override {}
    void AddRoles(ULONG) override {}
    ULONG GetRoles() override { return 0; }
    LONG GetId() override { return 0; }
    IMenuItem* GetParent() override { return nullptr; }
    std::wstring GetLabel() override { return {}; }
    void SetLabel(const std::wstring&) override {}
    bool IsVisible() override { return true; }
    void SetVisible(bool) override {}
    LONG GetChildCount() override { return 0; }
    IMenuItem* GetChild(LONG) override { return nullptr; }
    LONG GetEntryCount() override { return 0; }
    MenuEntry* GetEntry(LONG) override { return nullptr; }
    MenuEntry* FindEntry(LONG) override { return nullptr; }
    void SetDoubleColumn(bool) override {}
    bool IsDoubleColumn() override { return false; }
    void SetVerticalDivider(bool) override {}
    bool HasVerticalDivider() override { return false; }
    void SetHelpContextId(LONG) override {}
    LONG GetHelpContextId() override { return -1; }
};

class CNullMenuBuilder : public IMenuBuilder {
public:
    void AddMenuTree(const std::wstring&, bool) override {}
    void AddParameter(LONG, bool, bool, bool, LONG) override {}
    void AddCustomDialog(LONG) override {}
    void AddFloatBar(LONG, bool, bool) override {}
    void AddMethod(const std::wstring&, bool) override {}
    void AddCaption(const std::wstring&, bool) override {}
    void AddStaticText(const std::wstring&, bool) override {}
    void AddParameterReference(LONG, const std::vector<IndexStep>&, bool, bool) override {}
    void AddRoles(ULONG) override {}
    void BeginMenu(LONG, const std::wstring&, const std::wstring&, bool, LONG) override {}
    void BeginAutoMenu(const std::wstring&, const std::wstring&, bool) override {}
    IMenuItem* EndMenu() override { return nullptr; }
    IMenuItem* FindMenu(LONG) override { return nullptr; }
    IMenuItem* FindMenuByName(ULONG, const std::wstring&, const std::wstring&) override { return nullptr; }
    CPrimitiveParameter* GetPrimitiveParameter(LONG, LONG) override { return nullptr; }
    void AddImage(const std::wstring&) override {}
    void NewColumn() override {}
    void NewRow() override {}
    void SetVerticalDivider(bool) override {}
};
