// A controller for area tests: records every call as a line of text ("ActivateView 5"), keeps a copy
// of every fired action event, and answers the views, areas and settings a test configures.
#pragma once

#include "userinterface/iuicontroller.h"
#include "userinterface/uievents.h"

#include <map>
#include <string>
#include <vector>

namespace uitest {

struct FiredAction {
    int actionId;
    int checkState;
    bool operator==(const FiredAction&) const = default;
};

class CRecordingController : public IUIController {
public:
    // The recorded lines that start with the operation's name, in call order.
    std::vector<std::wstring> Calls(const std::wstring& operation) const {
        std::vector<std::wstring> lines;
        for (const auto& line : calls)
            if (line == operation || line.rfind(operation + L" ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    bool FireEvent(CUIEventBase* event) override {
        Record(L"FireEvent " + std::to_wstring(event ? event->GetKind() : 0));
        firedKinds.push_back(event ? event->GetKind() : 0);
        if (auto* action = dynamic_cast<CActionEvent*>(event))
            actions.push_back({action->GetActionId(), action->GetCheckState()});
        return fireEventAnswer;
    }
    void ActivateView(int viewId) override { Record(L"ActivateView " + std::to_wstring(viewId)); }
    void UpdateView(int viewId, const std::wstring& data) override {
        Record(L"UpdateView " + std::to_wstring(viewId) + L" " + data);
    }
    void SetViewData(int viewId, const std::wstring& data) override {
        Record(L"SetViewData " + std::to_wstring(viewId) + L" " + data);
    }
    void SetLayoutDescription(const std::wstring& layout) override {
        Record(L"SetLayoutDescription " + layout);
    }
    // Registers without taking the view: the test owns its views.
    bool RegisterView(int viewId, IApplicationView* view) override {
        Record(L"RegisterView " + std::to_wstring(viewId));
        return views.emplace(viewId, view).second;
    }
    HWND GetApplicationAreaWindow() override {
        Record(L"GetApplicationAreaWindow");
        return applicationAreaWindow;
    }
    void RemoveAllViews() override {
        Record(L"RemoveAllViews");
        views.clear();
    }
    void DestroyView(IApplicationView*) override { Record(L"DestroyView"); }
    void RemoveView(int viewId) override {
        Record(L"RemoveView " + std::to_wstring(viewId));
        views.erase(viewId);
    }
    int GetActiveViewId() override {
        Record(L"GetActiveViewId");
        return activeViewId;
    }
    IIdentificationArea* GetIdentificationArea() override {
        Record(L"GetIdentificationArea");
        return identificationArea;
    }
    IActionArea* GetActionArea() override {
        Record(L"GetActionArea");
        return actionArea;
    }
    IStatusArea* GetStatusArea() override {
        Record(L"GetStatusArea");
        return statusArea;
    }
    IToolbarArea* GetToolbarArea() override {
        Record(L"GetToolbarArea");
        return toolbarArea;
    }
    INavigationArea* GetNavigationArea() override {
        Record(L"GetNavigationArea");
        return navigationArea;
    }
    IApplicationView* GetView(int viewId) override {
        Record(L"GetView " + std::to_wstring(viewId));
        const auto found = views.find(viewId);
        return found == views.end() ? nullptr : found->second;
    }
    void HideActionArea(bool hide) override { Record(L"HideActionArea " + Flag(hide)); }
    void HideToolbarArea(bool hide) override { Record(L"HideToolbarArea " + Flag(hide)); }
    void HideNavigationArea(bool hide) override {
        Record(L"HideNavigationArea " + Flag(hide));
        navigationAreaHidden = hide;
    }
    bool IsNavigationAreaHidden() override {
        Record(L"IsNavigationAreaHidden");
        return navigationAreaHidden;
    }
    bool IsEditingEnabled() override {
        Record(L"IsEditingEnabled");
        return editingEnabled;
    }
    void EnableEditing(bool enable) override {
        Record(L"EnableEditing " + Flag(enable));
        editingEnabled = enable;
    }
    bool IsPrivateDialogEnabled() override {
        Record(L"IsPrivateDialogEnabled");
        return privateDialogEnabled;
    }
    void SetPrivateDialogEnabled(bool enabled) override {
        Record(L"SetPrivateDialogEnabled " + Flag(enabled));
        privateDialogEnabled = enabled;
    }
    void SetNavigationAreaWidth(int pixels) override {
        Record(L"SetNavigationAreaWidth " + std::to_wstring(pixels));
    }
    void SetNavigationAreaProportion(double proportion) override {
        Record(L"SetNavigationAreaProportion " + std::to_wstring(proportion));
    }
    void OnHelpRequest(int source, int helpContextId) override {
        Record(L"OnHelpRequest " + std::to_wstring(source) + L" " + std::to_wstring(helpContextId));
    }
    void SetUserLevel(const std::wstring& level) override {
        Record(L"SetUserLevel " + level);
        userLevel = level;
    }
    std::wstring GetUserLevel() override {
        Record(L"GetUserLevel");
        return userLevel;
    }
    bool IsEditingAllowed() override {
        Record(L"IsEditingAllowed");
        return editingAllowed;
    }
    void NotifyUserLevelChanged() override { Record(L"NotifyUserLevelChanged"); }
    void SetProgId(const std::wstring& id) override {
        Record(L"SetProgId " + id);
        progId = id;
    }
    std::wstring GetProgId() override {
        Record(L"GetProgId");
        return progId;
    }
    void OnViewStateChanged(int viewId) override { Record(L"OnViewStateChanged " + std::to_wstring(viewId)); }
    void SetTextResource(ITextResource* resource) override {
        Record(L"SetTextResource");
        textResource = resource;
    }
    ITextResource* GetTextResource() override {
        Record(L"GetTextResource");
        return textResource;
    }
    void SetNotifyAllViews(bool notifyAll) override { Record(L"SetNotifyAllViews " + Flag(notifyAll)); }
    bool IsBusy() override {
        Record(L"IsBusy");
        return busy;
    }

    // What happened.
    std::vector<std::wstring> calls;
    std::vector<int> firedKinds;
    std::vector<FiredAction> actions;

    // What it answers.
    bool fireEventAnswer = true;
    std::map<int, IApplicationView*> views;
    HWND applicationAreaWindow = nullptr;
    int activeViewId = -1;
    IIdentificationArea* identificationArea = nullptr;
    IActionArea* actionArea = nullptr;
    IStatusArea* statusArea = nullptr;
    IToolbarArea* toolbarArea = nullptr;
    INavigationArea* navigationArea = nullptr;
    bool navigationAreaHidden = false;
    bool editingEnabled = true;
    bool privateDialogEnabled = false;
    bool editingAllowed = true;
    bool busy = false;
    std::wstring userLevel;
    std::wstring progId;
    ITextResource* textResource = nullptr;

private:
    static std::wstring Flag(bool value) { return value ? L"true" : L"false"; }
    void Record(std::wstring line) { calls.push_back(std::move(line)); }
};

} // namespace uitest
