#include "customcontrols/fdtcustomcomboboxcontrol.h"
#include "customcontrols/fdtnumericcontrol.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/sharedicons.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/ComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using customtest::CustomControlView;
using Events = std::vector<std::wstring>;

// The pressure units as the DTM offers them, and a field to move the focus to.
constexpr wchar_t kUnitView[] = L"<FdtCustomComboBoxControl tag='5' label='Unit' unit='(PV)'>"
                                L"<ChoiceCollection><Choice caption='inH2O' tag='1'/>"
                                L"<Choice caption='mbar' tag='8'/><Choice caption='bar' tag='7'/>"
                                L"<Choice caption='kPa' tag='12'/></ChoiceCollection>"
                                L"</FdtCustomComboBoxControl><FdtNumericControl tag='9'/>";

class FdtCustomComboBoxControl : public CustomControlView {
protected:
    CFdtCustomComboBoxControl* Show(const std::wstring& controlData) {
        ShowView(kUnitView);
        LoadViewData(L"<ControlData tag='5' " + controlData + L"/>");
        auto* combo = ControlAt<CFdtCustomComboBoxControl>(0);
        ::SetFocus(*combo);
        hosted.Pump();
        return combo;
    }
    void Pick(HWND combo, int index) {
        robot.PickComboItem(combo, index);
        hosted.Pump();
    }
    void Leave() {
        ::SetFocus(*ControlAt<CFdtNumericControl>(1));
        hosted.Pump();
    }
    static HICON IconOf(CFdtCustomComboBoxControl& combo) {
        return reinterpret_cast<HICON>(::SendMessageW(combo.GetIconWindow(), STM_GETICON, 0, 0));
    }
};

TEST_F(FdtCustomComboBoxControl, AChoiceOtherThanTheDtmsFiresOnEveryFinishUntilNewData) {
    CFdtCustomComboBoxControl* combo = Show(L"value='8'");
    EXPECT_EQ(1, combo->SendMessage(CB_GETCURSEL));
    Pick(*combo, 1);
    EXPECT_EQ(Events{}, TakeEvents());
    EXPECT_EQ(CONTROL_STATE_NORMAL, combo->GetControlState());

    Pick(*combo, 2);
    EXPECT_EQ(Events{L"choice 5 2"}, TakeEvents());
    EXPECT_EQ(CONTROL_STATE_MODIFIED, combo->GetControlState());
    EXPECT_EQ(CSharedIcons::GetIcon(ICON_MODIFIED), IconOf(*combo));
    // The DTM took it but sent no ControlData: the choice still differs from its value.
    Pick(*combo, 2);
    Press(*combo, VK_RETURN);
    Leave();
    EXPECT_EQ((Events{L"choice 5 2", L"choice 5 2", L"choice 5 2"}), TakeEvents());

    LoadViewData(L"<ControlData tag='5' value='7'/>");
    ::SetFocus(*combo);
    Pick(*combo, 2);
    Leave();
    EXPECT_EQ(Events{}, TakeEvents());
    EXPECT_EQ(CONTROL_STATE_NORMAL, combo->GetControlState());

    // A refusal becomes the semantic error.
    hosted.control->editModel.reply = L"Unit refused";
    ::SetFocus(*combo);
    Pick(*combo, 3);
    EXPECT_EQ(Events{L"choice 5 3"}, TakeEvents());
    EXPECT_EQ(CONTROL_STATE_INVALID, combo->GetControlState());
    EXPECT_EQ(L"Unit refused", combo->GetSemanticErrorText());
}

TEST_F(FdtCustomComboBoxControl, ArrowKeysFireNothingUntilReturnOrLeaving) {
    CFdtCustomComboBoxControl* combo = Show(L"value='1'");
    Press(*combo, VK_DOWN);
    Press(*combo, VK_DOWN);
    EXPECT_EQ(2, combo->SendMessage(CB_GETCURSEL));
    EXPECT_EQ(Events{}, TakeEvents());
    Press(*combo, VK_RETURN);
    EXPECT_EQ(Events{L"choice 5 2"}, TakeEvents());

    Press(*combo, VK_UP);
    EXPECT_EQ(Events{}, TakeEvents());
    Leave();
    EXPECT_EQ(Events{L"choice 5 1"}, TakeEvents());
}

TEST_F(FdtCustomComboBoxControl, WithoutAValueOnlyTheModifiedMarkLetsAChoiceFire) {
    CFdtCustomComboBoxControl* combo = Show(L"value='8'");
    LoadViewData(L"<ControlData tag='5'/>");
    EXPECT_EQ(-1, combo->SendMessage(CB_GETCURSEL));
    Pick(*combo, 1);
    Leave();
    EXPECT_EQ(Events{}, TakeEvents());

    LoadViewData(L"<ControlData tag='5' modified='1'/>");
    ::SetFocus(*combo);
    Pick(*combo, 0);
    EXPECT_EQ(Events{L"choice 5 0"}, TakeEvents());
}

TEST_F(FdtCustomComboBoxControl, TheFactoryGivesChoicesUnitAndTheEnabledState) {
    ShowView(std::wstring(kUnitView) + L"<FdtCustomComboBoxControl tag='12' enabled='0'>"
                                       L"<OverwriteSize controlWidth='90'/><Choice caption='x' tag='1'/>"
                                       L"</FdtCustomComboBoxControl>");
    auto* combo = ControlAt<CFdtCustomComboBoxControl>(0);
    ASSERT_TRUE(combo);
    EXPECT_EQ(L"FdtCustomComboBoxControl", combo->GetControlType());
    EXPECT_EQ(L"5", combo->GetTag());
    EXPECT_EQ(4, combo->SendMessage(CB_GETCOUNT));
    EXPECT_EQ(L"(PV)", CFdtControlBase::ReadWindowText(combo->GetUnitWindow()));
    EXPECT_EQ(L"Unit", CFdtControlBase::ReadWindowText(combo->GetLabelWindow()));
    EXPECT_TRUE(combo->IsWindowEnabled());

    auto* disabled = ControlAt<CFdtCustomComboBoxControl>(2);
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->IsWindowEnabled());
    EXPECT_TRUE(disabled->IsReadOnly());
    RECT rect{};
    disabled->GetWindowRect(&rect);
    EXPECT_EQ(90, rect.right - rect.left);
    // Data cannot enable what the element disabled.
    LoadViewData(L"<ControlData tag='12' enabled='1'/>");
    EXPECT_FALSE(disabled->IsWindowEnabled());
}

} // namespace
