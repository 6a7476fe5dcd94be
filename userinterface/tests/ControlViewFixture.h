// A shown generic view with a controller, in which the factory builds one control from its element
// and the robot works it.
#pragma once

#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/globalutilities.h"
#include "userinterface/tests/ViewTestControl.h"

#include "platform/ui/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

template <class Controller> class ControlViewFixture : public ::testing::Test {
protected:
    static constexpr int kViewId = 7;

    void SetUp() override {
        ASSERT_TRUE(view.Create(host));
        view.ShowWindow(SW_SHOW);
        view.SetViewId(kViewId);
        view.SetController(&controller);
    }

    // The view owns the control.
    template <class Control> Control* Build(const std::wstring& elementXml) {
        auto document = CGlobalUtilities::LoadXmlDocument(elementXml);
        CComPtr<IXMLDOMElement> element;
        document->get_documentElement(&element);
        auto built = CFdtControlFactory::GetInstance().CreateControl(element, &view, &controller);
        auto* control = dynamic_cast<Control*>(built.get());
        EXPECT_NE(nullptr, control);
        EXPECT_TRUE(view.AddControl(built.release()));
        return control;
    }
    // One ControlData for the tag through the view.
    void Apply(const std::wstring& tag, const std::wstring& attributes, const std::wstring& children = L"") {
        view.SetViewData(L"<ViewData><ControlData tag='" + tag + L"' " + attributes + L">" + children +
                         L"</ControlData></ViewData>");
    }
    // Straight to the control, for what the view would not let out.
    static void ApplyTo(IFdtControl* control, const std::wstring& controlDataXml) {
        auto document = CGlobalUtilities::LoadXmlDocument(controlDataXml);
        CComPtr<IXMLDOMElement> node;
        document->get_documentElement(&node);
        control->SetControlData(node);
    }
    // A window of the view as a dialog template would have made it.
    HWND DialogWindow(const wchar_t* className, DWORD style, RECT rect, const wchar_t* text = L"") {
        return ::CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, view, nullptr, nullptr,
                                 nullptr);
    }
    // A control over a dialog's windows moves them as one item, and its DestroyControl leaves them
    // to the dialog.
    template <class Control>
    static void ExpectMovesAndLeaves(Control& control, const std::vector<HWND>& windows) {
        control.MoveTo(10, 50);
        EXPECT_EQ(10, control.GetPosition().x);
        EXPECT_EQ(50, control.GetPosition().y);
        control.DestroyControl();
        ExpectWindowsExist(windows);
    }
    static void ExpectWindowsExist(const std::vector<HWND>& windows) {
        for (HWND window : windows)
            EXPECT_TRUE(::IsWindow(window));
    }
    void Click(HWND window) {
        robot.Click(window);
        robot.PumpUntilIdle();
    }

    CViewHost host;
    Controller controller;
    CGenericApplicationView view;
    ui::CRobot robot;
};

} // namespace uitest
