#include "userinterface/fdtbuttoncontrol.h"
#include "userinterface/tests/FactoryViewTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FdtButtonControl : public uitest::CFactoryViewTest {
protected:
    CFdtButtonControl* Build(const std::wstring& element) {
        return CFactoryViewTest::Build<CFdtButtonControl>(element);
    }
    std::wstring ToolTip(HWND window) { return view.toolTips[window]; }
};

TEST_F(FdtButtonControl, AClickFiresTheActionIdWithTheTagAsResultData) {
    auto* method = Build(L"<FdtButtonControl label='Zero trim' tag='ZeroTrim' actionId='12'/>");
    auto* plain = Build(L"<FdtButtonControl label='Plain'><Location x='0' y='40'/></FdtButtonControl>");
    EXPECT_EQ(L"FdtButtonControl", method->GetControlType());
    EXPECT_EQ(L"Zero trim", CFdtControlBase::ReadWindowText(*method));
    EXPECT_EQ(uitest::Text(SIZE{180, 24}), uitest::Text(method->GetSize()));
    EXPECT_TRUE(method->GetStyle() & WS_TABSTOP);

    robot.Click(*method);
    robot.PumpUntilIdle();
    robot.Click(*plain);
    robot.PumpUntilIdle();
    ASSERT_EQ(2u, controller.actions.size());
    EXPECT_EQ(12, controller.actions[0].actionId);
    EXPECT_EQ(-1, controller.actions[1].actionId);
    EXPECT_EQ((std::vector<std::wstring>{L"ZeroTrim", L""}), controller.resultData);
}

TEST_F(FdtButtonControl, ControlDataDisablesAndOnlyEditingPermissionKeepsItFromEnablingAgain) {
    auto* button = Build(L"<FdtButtonControl label='Go' tooltip='Starts it' enabled='0'/>");
    EXPECT_FALSE(button->IsWindowEnabled());
    EXPECT_EQ(L"Starts it", ToolTip(*button));

    Apply(button, L"<ControlData enabled='false'/>");
    EXPECT_FALSE(button->IsWindowEnabled());
    Apply(button, L"<ControlData/>");
    EXPECT_TRUE(button->IsWindowEnabled());
    EXPECT_EQ(L"Go", CFdtControlBase::ReadWindowText(*button));

    controller.editingAllowed = false;
    button->UpdateEnabledState();
    EXPECT_FALSE(button->IsWindowEnabled());
    robot.Click(*button);
    robot.PumpUntilIdle();
    EXPECT_TRUE(controller.actions.empty());

    controller.editingAllowed = true;
    EXPECT_THROW(Apply(button, L"<ControlData tooltip='Kept' enabled='yes' label='Lost'/>"), std::exception);
    EXPECT_EQ(L"Kept", ToolTip(*button));
    EXPECT_EQ(L"Go", CFdtControlBase::ReadWindowText(*button));
}

} // namespace
