// A generic view of the test control, built from control elements through both factories, filled
// from the scripted DTM's view data as an edit model fills it, on the manual clock.
#pragma once

#include "customcontrols/customcontrolfactory.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include "platform/com/Bstr.h"
#include "platform/ui/Input.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace customtest {

constexpr int kViewId = 1010019;

class CustomControlView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The module's factory keeps it for good.
        static CCustomControlFactory factory;
        CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
    }

    // The view with the elements, shown.
    CGenericApplicationView& ShowView(const std::wstring& elements) {
        Controller().SetLayoutDescription(L"<UILayoutDescription><ApplicationArea><GenericView viewId='" +
                                          std::to_wstring(kViewId) + L"'>" + elements +
                                          L"</GenericView></ApplicationArea></UILayoutDescription>");
        Controller().ActivateView(kViewId);
        hosted.Pump();
        auto* view = dynamic_cast<CGenericApplicationView*>(Controller().GetView(kViewId));
        EXPECT_TRUE(view);
        return *view;
    }
    // The view's control of that index, of the class the test expects.
    template <class Control> Control* ControlAt(size_t index) {
        auto* view = dynamic_cast<CGenericApplicationView*>(Controller().GetView(kViewId));
        if (!view || view->GetControls().size() <= index)
            return nullptr;
        return dynamic_cast<Control*>(view->GetControls()[index]);
    }
    // The DTM answers the view's value request with these ControlData elements.
    void LoadViewData(const std::wstring& controlData) {
        hosted.dtm->SetViewData(1, L"<ViewData>" + controlData + L"</ViewData>");
        CComBSTR data;
        const CComBSTR request(Controller().GetView(kViewId)->GetControlList().c_str());
        ASSERT_EQ(S_OK, hosted.dtm->GetViewData(1, request, &data));
        Controller().SetViewData(kViewId, data.str());
        hosted.Pump();
    }
    // The data events the edit model received, in order, forgotten then.
    std::vector<std::wstring> TakeEvents() {
        std::vector<std::wstring> events;
        for (const std::wstring& entry : hosted.control->log)
            if (entry.rfind(L"text ", 0) == 0 || entry.rfind(L"choice ", 0) == 0 ||
                entry.rfind(L"generic ", 0) == 0)
                events.push_back(entry);
        hosted.control->log.clear();
        return events;
    }
    void Type(HWND window, const std::wstring& text) {
        robot.Type(window, text);
        hosted.Pump();
    }
    void Press(HWND window, WORD key) {
        robot.Press(window, key);
        hosted.Pump();
    }
    CUIController& Controller() { return hosted.control->GetController(); }

    win32::CManualClock clock;
    uitest::CHostedControl hosted;
    ui::CRobot robot;
};

} // namespace customtest
