// Quiet stand-ins for the description-service interfaces: every operation does nothing and
// answers its default. Doubles derive from them and override what they record.
#pragma once

#include "DeviceModel/DescriptionServiceInterfaces.h"

#include <string>
#include <vector>

class CNullUIService : public IUIService {
public:
    std::wstring GetViewData(LONG, const std::wstring&) override { return {}; }
    std::wstring GetViewData(IUserInfo*, const std::wstring&, LONG, LONG) override { return {}; }
    std::wstring GetLayoutDescription(IUserInfo*, const std::wstring&, LONG) override { return {}; }
    std::wstring GetMenuLayoutDescription(IUserInfo*, const std::wstring&, LONG, LONG) override { return {}; }
    std::wstring GetParameterDescription(LONG, LONG, LONG*) override { return {}; }
    std::wstring GetParameterDescription(LONG, LONG) override { return {}; }
    std::wstring SetEngineeringValue(LONG, LONG, const std::wstring&) override { return {}; }
    void SetParameterDescriptionBuilder(IParameterDescriptionBuilder*) override {}
    void ExecutePreEditActions(LONG, const std::wstring&, LONG) override {}
    void ExecutePreEditActions(LONG, const std::wstring&) override {}
    void ExecutePostEditAction(LONG, LONG) override {}
    void SetBrandingManager(CBrandingManager*) override {}
    void SetValidityPeriod(ULONG) override {}
};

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
    bool HasVerticalDivider() override { return true; }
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

class CNullDocumentationService : public IDocumentationService {
public:
    void RequestPrint(LONG) override {}
    bool RegisterFunctionDocumentation(LONG, const std::wstring&) override { return false; }
    bool AddDocumentation(LONG, const std::wstring&, const std::wstring&) override { return false; }
    bool AddSection(LONG, const std::wstring&, LONG) override { return false; }
    bool RemoveSection(LONG, LONG) override { return false; }
    bool AddParameter(LONG, LONG, LONG) override { return false; }
    bool RemoveParameter(LONG, LONG, LONG) override { return false; }
    std::wstring GetDocumentation(LONG, bool) override { return {}; }
    std::wstring GetDocumentationForFunctionCall(const std::wstring&, bool) override { return {}; }
    void SetDefaultSectionName(const std::wstring&, LONG) override {}
    bool UnregisterFunctionDocumentation(LONG) override { return false; }
    bool AddDocumentationForDataSet(LONG, LONG, const std::wstring&, const std::wstring&) override {
        return false;
    }
    void SetUIService(IUIService*) override {}
};

class CNullObserveService : public IObserveService {
public:
    void AddParameter(LONG) override {}
    void RemoveParameter(LONG) override {}
    std::wstring GetParameterDocument() override { return {}; }
};
