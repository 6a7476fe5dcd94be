// An application view for area tests and benchmarks: its id and a state the test sets.
#pragma once

#include "userinterface/iapplicationview.h"

namespace uitest {

class CViewDouble : public IApplicationView {
public:
    explicit CViewDouble(ULONG viewId, int state = 0) : viewId(viewId), state(state) {}

    ULONG GetViewId() override { return viewId; }
    HWND GetWindow() override { return nullptr; }
    bool IsActivated() override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void SetViewData(const std::wstring&) override {}
    void SetController(IUIController*) override {}
    void SetToolTip(HWND, const std::wstring&) override {}
    void RemoveToolTip(HWND) override {}
    void UpdateViewState(ULONG) override {}
    int GetViewState() override { return state; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetControlList() override { return {}; }
    void OnUserLevelChanged() override {}

    ULONG viewId;
    int state;
};

} // namespace uitest
