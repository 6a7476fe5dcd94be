#include "userinterface/fdtcomboboxcontrol.h"

#include "userinterface/tests/ControlViewFixture.h"
#include "userinterface/tests/ControllerDouble.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the choice and index of each selection event.
class CComboController : public uitest::CRecordingController {
public:
    bool FireEvent(CUIEventBase* event) override {
        if (auto* combo = dynamic_cast<CComboBoxSetEvent*>(event))
            selections.push_back(std::to_wstring(combo->GetSelectedIndex()) + L" " +
                                 combo->GetChoice().GetValue() + L" " + combo->GetTag());
        return CRecordingController::FireEvent(event);
    }
    std::vector<std::wstring> selections;
};

const wchar_t kChoices[] =
    L"<ChoiceCollection><Choice caption='Alpha' tag='a'/><Choice caption='Beta' tag='b'/>"
    L"<Choice caption='Gamma' tag='c'/></ChoiceCollection>";

class ComboBoxControl : public uitest::ControlViewFixture<CComboController> {
protected:
    CFdtComboBoxControl* Build() {
        return ControlViewFixture::Build<CFdtComboBoxControl>(
            std::wstring(L"<FdtComboBoxControl tag='E1' label='Mode' unit='-'>") + kChoices +
            L"</FdtComboBoxControl>");
    }
    static int Selection(CFdtComboBoxControl* control) {
        return static_cast<int>(control->SendMessage(CB_GETCURSEL));
    }
    static std::wstring Item(CFdtComboBoxControl* control, int index) {
        wchar_t text[64] = L"";
        control->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
        return text;
    }
};

TEST_F(ComboBoxControl, ValueSelectsTheChoiceWithExactlyThatTag) {
    auto* control = Build();
    ASSERT_EQ(3, static_cast<int>(control->SendMessage(CB_GETCOUNT)));
    struct Case {
        const wchar_t* attributes;
        int selection;
    } cases[] = {{L"value='b'", 1}, {L"value='B'", -1}, {L"value='c'", 2}, {L"value='z'", -1}, {L"", -1}};
    for (const auto& c : cases) {
        Apply(L"E1", c.attributes);
        EXPECT_EQ(c.selection, Selection(control)) << c.attributes;
    }
    Apply(L"E1", L"value='a' available='0'");
    EXPECT_EQ(0, Selection(control));
    EXPECT_EQ(CONTROL_STATE_NOT_AVAILABLE, control->GetControlState());
    EXPECT_TRUE(controller.selections.empty());
}

TEST_F(ComboBoxControl, TheListIsRebuiltOnlyForOtherChoicesAndBeforeTheValue) {
    auto* control = Build();
    control->SendMessage(CB_SETITEMDATA, 0, 42); // lost when the list is reset
    Apply(L"E1", L"value='a'", kChoices);
    EXPECT_EQ(42, static_cast<int>(control->SendMessage(CB_GETITEMDATA, 0)));
    Apply(L"E1", L"value='b'");
    EXPECT_EQ(42, static_cast<int>(control->SendMessage(CB_GETITEMDATA, 0)));
    EXPECT_EQ(1, Selection(control));

    Apply(L"E1", L"value='y'",
          L"<ChoiceCollection><Choice caption='X' tag='x'/><Choice caption='Y' tag='y'/></ChoiceCollection>");
    EXPECT_EQ(2, static_cast<int>(control->SendMessage(CB_GETCOUNT)));
    EXPECT_EQ(L"Y", Item(control, 1));
    EXPECT_EQ(1, Selection(control));
}

TEST_F(ComboBoxControl, AUsersSelectionFiresOneEventAndOpeningTakesSevenFields) {
    auto* control = Build();
    Apply(L"E1", L"value='a'");
    robot.PickComboItem(*control, 2);
    EXPECT_EQ(std::vector<std::wstring>{L"2 c E1"}, controller.selections);
    RECT rect{}; // the list's, which the closed field no longer shows
    control->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&rect));
    EXPECT_EQ(CFdtComboBoxControl::kVisibleItems *
                  static_cast<int>(control->SendMessage(CB_GETITEMHEIGHT, -1)),
              rect.bottom - rect.top);
}

TEST_F(ComboBoxControl, VisibleHidesAndShowsEveryWindowAndBadFlagsKeepEventsFree) {
    auto* control = Build();
    Apply(L"E1", L"value='a' visible='false' unit='bar'");
    for (HWND window :
         {control->m_hWnd, control->GetLabelWindow(), control->GetUnitWindow(), control->GetIconWindow()})
        EXPECT_FALSE(::IsWindowVisible(window));
    EXPECT_EQ(L"bar", CFdtControlBase::ReadWindowText(control->GetUnitWindow()));
    Apply(L"E1", L"value='a'");
    for (HWND window :
         {control->m_hWnd, control->GetLabelWindow(), control->GetUnitWindow(), control->GetIconWindow()})
        EXPECT_TRUE(::IsWindowVisible(window));

    EXPECT_ANY_THROW(ApplyTo(control, L"<ControlData value='b' visible='perhaps'/>"));
    EXPECT_EQ(1, Selection(control));
    robot.PickComboItem(*control, 0);
    EXPECT_EQ(std::vector<std::wstring>{L"0 a E1"}, controller.selections);
}

} // namespace

TEST_F(ComboBoxControl, AttachedDialogWindowsWorkAsCreatedOnesAndStayTheDialogs) {
    HWND label = DialogWindow(WC_STATICW, 0, {0, 0, 100, 20});
    HWND icon = DialogWindow(WC_STATICW, SS_ICON, {100, 0, 116, 16});
    HWND combo = DialogWindow(L"COMBOBOX", CBS_DROPDOWNLIST | WS_VSCROLL, {120, 0, 220, 24});
    HWND unit = DialogWindow(WC_STATICW, 0, {230, 0, 260, 24});
    {
        CFdtComboBoxControl control(21, &view, &controller, false);
        control.SetTag(L"E1");
        control.AttachWindows(label, icon, combo, unit);
        control.CreateControl(); // makes nothing over attached windows
        EXPECT_EQ(combo, control.m_hWnd);
        EXPECT_FALSE(control.IsReadOnly());
        for (HWND notifying : {label, icon})
            EXPECT_TRUE(::GetWindowLongW(notifying, GWL_STYLE) & SS_NOTIFY);

        ApplyTo(&control, std::wstring(L"<ControlData value='b' unit='bar' label='Mode'>") + kChoices +
                              L"</ControlData>");
        EXPECT_EQ(1, Selection(&control));
        EXPECT_EQ(L"bar", CFdtControlBase::ReadWindowText(unit));
        EXPECT_EQ(L"Mode", CFdtControlBase::ReadWindowText(label));
        robot.PickComboItem(combo, 2);
        EXPECT_EQ(std::vector<std::wstring>{L"2 c E1"}, controller.selections);
        ApplyTo(&control, L"<ControlData value='a' enabled='false'/>");
        EXPECT_FALSE(::IsWindowEnabled(combo));

        ExpectMovesAndLeaves(control, {label, icon, combo, unit});
        EXPECT_EQ(260, control.GetSize().cx);
    }
    ExpectWindowsExist({label, icon, combo, unit});
    ::EnableWindow(combo, TRUE);
    robot.PickComboItem(combo, 1); // its own procedure again
    EXPECT_EQ(1, static_cast<int>(::SendMessageW(combo, CB_GETCURSEL, 0, 0)));
    EXPECT_EQ(1u, controller.selections.size());

    HWND disabled = DialogWindow(L"COMBOBOX", CBS_DROPDOWNLIST | WS_DISABLED, {0, 60, 100, 84});
    CFdtComboBoxControl readOnly(22, &view, &controller, false);
    readOnly.AttachWindows(nullptr, nullptr, disabled, nullptr);
    EXPECT_TRUE(readOnly.IsReadOnly());
    ApplyTo(&readOnly, L"<ControlData/>");
    EXPECT_FALSE(::IsWindowEnabled(disabled));
    ::DestroyWindow(disabled); // the dialog may take its windows back at any time
    EXPECT_EQ(nullptr, readOnly.m_hWnd);
}
