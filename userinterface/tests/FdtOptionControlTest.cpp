#include "userinterface/fdtoptioncontrol.h"

#include "userinterface/tests/ControlViewFixture.h"
#include "userinterface/tests/ControllerDouble.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the value of each option event.
class COptionController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* option = dynamic_cast<COptionSetEvent*>(event))
            values.push_back(option->GetChoice().GetValue() + L" " + option->GetTag());
        return CRecordingController::FireEvent(event);
    }
    std::vector<std::wstring> values;
};

class OptionControl : public uitest::ControlViewFixture<COptionController> {
protected:
    CFdtOptionControl* Build() {
        return ControlViewFixture::Build<CFdtOptionControl>(
            L"<FdtOptionControl tag='O1' label='Mode'><Choice caption='Alpha' tag='a'/>"
            L"<Choice caption='Beta' tag='b'/><Choice caption='Gamma' tag='c'/></FdtOptionControl>");
    }
    static std::vector<bool> Ticks(CFdtOptionControl* control) {
        std::vector<bool> ticks;
        for (size_t i = 0; i < 3; ++i)
            ticks.push_back(::SendMessageW(control->GetButtonWindow(i), BM_GETCHECK, 0, 0) == BST_CHECKED);
        return ticks;
    }
};

TEST_F(OptionControl, ValueTicksItsButtonTheFirstWithoutOneNoneForAnUnknownOne) {
    auto* control = Build();
    EXPECT_EQ((std::vector<bool>{true, false, false}), Ticks(control));
    struct Case {
        const wchar_t* attributes;
        std::vector<bool> ticks;
    } cases[] = {
        {L"value='c'", {false, false, true}},
        {L"value='z'", {false, false, false}},
        {L"", {true, false, false}},
    };
    for (const auto& c : cases) {
        Apply(L"O1", c.attributes);
        EXPECT_EQ(c.ticks, Ticks(control)) << c.attributes;
    }
    Apply(L"O1", L"refreshing='1'");
    EXPECT_EQ(CONTROL_STATE_REFRESHING, control->GetControlState());
    EXPECT_TRUE(controller.values.empty());
}

TEST_F(OptionControl, OnlyClickingAnotherButtonFiresOnce) {
    auto* control = Build();
    Apply(L"O1", L"value='a'");
    Click(control->GetButtonWindow(0));
    EXPECT_TRUE(controller.values.empty());
    Click(control->GetButtonWindow(1));
    EXPECT_EQ(std::vector<std::wstring>{L"b O1"}, controller.values);
    EXPECT_EQ((std::vector<bool>{false, true, false}), Ticks(control));
}

TEST_F(OptionControl, TheFirstButtonAloneStartsTheGroupAndTakesTheTab) {
    auto* control = Build();
    for (size_t i = 0; i < 3; ++i) {
        const auto style = static_cast<DWORD>(::GetWindowLongW(control->GetButtonWindow(i), GWL_STYLE));
        EXPECT_EQ(i == 0, (style & WS_GROUP) != 0) << i;
        EXPECT_EQ(i == 0, (style & WS_TABSTOP) != 0) << i;
    }
    EXPECT_ANY_THROW(ApplyTo(control, L"<ControlData value='b' enabled='never'/>"));
    Click(control->GetButtonWindow(2));
    EXPECT_EQ(std::vector<std::wstring>{L"c O1"}, controller.values);
}

// The layout moves the whole group: every button keeps its place beside the label.
TEST_F(OptionControl, MovingTheControlTakesEveryButtonAlong) {
    auto* control = Build();
    const auto offsets = [&] {
        std::vector<std::string> out;
        const POINT origin = control->GetPosition();
        for (size_t i = 0; i < 3; ++i) {
            RECT button{};
            ::GetWindowRect(control->GetButtonWindow(i), &button);
            POINT corner{button.left, button.top};
            ::ScreenToClient(::GetParent(control->GetButtonWindow(i)), &corner);
            out.push_back(std::to_string(corner.x - origin.x) + "," + std::to_string(corner.y - origin.y));
        }
        return out;
    };
    const std::vector<std::string> before = offsets();
    control->MoveTo(40, 90);
    EXPECT_EQ(40, control->GetPosition().x);
    EXPECT_EQ(90, control->GetPosition().y);
    EXPECT_EQ(before, offsets());
}

TEST_F(OptionControl, AttachedDialogButtonsWorkAsCreatedOnesAndStayTheDialogs) {
    HWND label = DialogWindow(WC_STATICW, 0, {0, 0, 100, 20});
    HWND icon = DialogWindow(WC_STATICW, SS_ICON, {100, 0, 116, 16});
    HWND alpha = DialogWindow(L"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, {120, 0, 220, 16}, L"dialog alpha");
    HWND beta = DialogWindow(L"BUTTON", BS_AUTORADIOBUTTON, {120, 20, 220, 36});
    HWND gamma = DialogWindow(L"BUTTON", BS_AUTORADIOBUTTON | WS_DISABLED, {120, 40, 220, 56});
    ::SendMessageW(beta, BM_SETCHECK, BST_CHECKED, 0);
    {
        CFdtOptionControl control(21, &view, &controller, false);
        control.SetTag(L"O1");
        control.AttachWindows(label, icon,
                              {{CChoice(L"", L"a", 0), alpha},
                               {CChoice(L"Delta", L"d", 0), nullptr},
                               {CChoice(L"Beta", L"b", 0), beta},
                               {CChoice(L"Gamma", L"c", 0), gamma}});
        control.CreateControl(); // makes nothing over attached windows
        for (HWND notifying : {label, icon})
            EXPECT_TRUE(::GetWindowLongW(notifying, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(L"dialog alpha", CFdtControlBase::ReadWindowText(alpha));
        EXPECT_EQ(L"Beta", CFdtControlBase::ReadWindowText(beta));
        EXPECT_EQ(gamma, control.GetButtonWindow(2));

        Click(beta); // the ticked one: its choice is selected already
        EXPECT_TRUE(controller.values.empty());
        Click(alpha);
        EXPECT_EQ(std::vector<std::wstring>{L"a O1"}, controller.values);
        ApplyTo(&control, L"<ControlData value='c' enabled='false'/>");
        EXPECT_EQ((std::vector<bool>{false, false, true}), Ticks(&control));
        EXPECT_FALSE(::IsWindowEnabled(alpha));
        ApplyTo(&control, L"<ControlData value='c'/>");
        EXPECT_TRUE(::IsWindowEnabled(alpha));
        EXPECT_FALSE(::IsWindowEnabled(gamma));

        ExpectMovesAndLeaves(control, {label, icon, alpha, beta, gamma});
        EXPECT_EQ(56, control.GetSize().cy);
    }
    ExpectWindowsExist({label, icon, alpha, beta, gamma});
    Click(beta); // its own procedure again
    EXPECT_EQ(BST_CHECKED, ::SendMessageW(beta, BM_GETCHECK, 0, 0));
    EXPECT_EQ(1u, controller.values.size());
}

} // namespace
