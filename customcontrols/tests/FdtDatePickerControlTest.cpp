#include "customcontrols/fdtdatepickercontrol.h"
#include "customcontrols/tests/ControlLook.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/sharedicons.h"
#include "userinterface/validators.h"

#include "common/UserInterfaceIds.h"
#include "platform/base/Text.h"
#include "platform/com/Variant.h"
#include "platform/win32/Time.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace customtest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

SYSTEMTIME Day(WORD year, WORD month, WORD day) {
    SYSTEMTIME date{};
    date.wYear = year;
    date.wMonth = month;
    date.wDay = day;
    return date;
}

class FdtDatePickerControlTest : public CustomControlView {
protected:
    CFdtDatePickerControl&
    ShowPicker(const std::wstring& data = L"<ControlData tag='112' value='2024-05-17'/>") {
        // The whole width for the view, so that the robot reaches the drop-down button.
        Controller().HideNavigationArea(true);
        ShowView(L"<FdtDatePickerControl tag='112' label='Date'/><FdtStaticControl label='Below'/>");
        auto* picker = ControlAt<CFdtDatePickerControl>(0);
        EXPECT_TRUE(picker);
        LoadViewData(data);
        TakeEvents();
        return *picker;
    }
    std::wstring Shown(CFdtDatePickerControl& picker) {
        SYSTEMTIME date{};
        picker.GetSystemTime(&date);
        return CFdtDatePickerControl::FormatDate(date);
    }
    void Leave() {
        ::SetFocus(Controller().GetView(kViewId)->GetWindow());
        hosted.Pump();
    }
};

TEST_F(FdtDatePickerControlTest, ReChoosingTheShownDateFiresNothing) {
    CFdtDatePickerControl& picker = ShowPicker();
    robot.PickDate(picker, Day(2024, 5, 17));
    Leave();
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

// The change stays pending until the DTM answers with new data: leaving sends it once more. The
// Return that picks in the drop-down commits once, not again when its key comes up.
TEST_F(FdtDatePickerControlTest, ANewDateIsSentOnCloseAndAgainOnLeavingUntilNewData) {
    CFdtDatePickerControl& picker = ShowPicker();
    robot.PickDate(picker, Day(2024, 6, 3));
    EXPECT_THAT(TakeEvents(), ElementsAre(L"generic 112 2024-06-03"));
    Leave();
    EXPECT_THAT(TakeEvents(), ElementsAre(L"generic 112 2024-06-03"));

    robot.PickDate(picker, Day(2024, 6, 4));
    TakeEvents();
    LoadViewData(L"<ControlData tag='112' value='2024-06-04'/>");
    Leave();
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

TEST_F(FdtDatePickerControlTest, ReturnOnTheClosedPickerCommitsAStepChange) {
    CFdtDatePickerControl& picker = ShowPicker();
    picker.SetFocus();
    Press(picker, VK_UP); // the first field, in whatever order the locale writes them
    const std::wstring stepped = Shown(picker);
    ASSERT_NE(L"2024-05-17", stepped);
    Press(picker, VK_RETURN);
    EXPECT_THAT(TakeEvents(), ElementsAre(L"generic 112 " + stepped));
}

TEST_F(FdtDatePickerControlTest, ADateTheValidatorRefusesIsNotSentAndShowsTheInvalidIcon) {
    CFdtDatePickerControl& picker =
        ShowPicker(L"<ControlData tag='112' value='2024-05-17'><Validator type='numericRange' min='0' "
                   L"max='10'/></ControlData>");
    robot.PickDate(picker, Day(2024, 5, 20));
    Leave();
    EXPECT_THAT(TakeEvents(), IsEmpty());
    EXPECT_EQ(CONTROL_STATE_INVALID, picker.GetControlState());
    EXPECT_EQ(CSharedIcons::GetIcon(ICON_INVALID), IconOf(picker.GetIconWindow()));
    auto same = CValidatorFactory::GetInstance().CreateSignedValidator(L"0", L"10", L"");
    ASSERT_FALSE(same->Validate(CComVariant(L"2024-05-20")));
    EXPECT_EQ(same->GetErrorText(), ToolTipOf(picker.GetIconWindow()));
}

TEST_F(FdtDatePickerControlTest, TheDtmsReplyBecomesTheSemanticError) {
    CFdtDatePickerControl& picker = ShowPicker();
    hosted.control->editModel.reply = L"Date before the calibration";
    robot.PickDate(picker, Day(2024, 5, 18));
    EXPECT_EQ(CONTROL_STATE_INVALID, picker.GetControlState());
    EXPECT_EQ(L"Date before the calibration", ToolTipOf(picker.GetIconWindow()));
}

// The manual clock keeps today from turning into tomorrow between the control and the test.
TEST_F(FdtDatePickerControlTest, AValueThatIsNoDateShowsTodayInUtc) {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    const std::wstring today = CFdtDatePickerControl::FormatDate(now);
    for (const wchar_t* value : {L"17.05.2024", L"", L"2024-02-30", L"2024-13-01", L"yesterday"}) {
        SCOPED_TRACE(text::ToUtf8(value));
        CFdtDatePickerControl& picker =
            ShowPicker(L"<ControlData tag='112' value='" + std::wstring(value) + L"'/>");
        EXPECT_EQ(today, Shown(picker));
    }
    CFdtDatePickerControl& picker = ShowPicker(L"<ControlData tag='112' value='2024-02-29'/>");
    EXPECT_EQ(L"2024-02-29", Shown(picker));
    LoadViewData(L"<ControlData tag='112' label='Calibration date'/>");
    EXPECT_EQ(L"2024-02-29", Shown(picker)); // without a value the date stays
    EXPECT_EQ(L"Calibration date", TextOf(picker.GetLabelWindow()));
}

TEST_F(FdtDatePickerControlTest, ReadOnlyPickersStayDisabledAndAnEnabledTextThatIsNoBooleanEndsTheUpdate) {
    ShowView(L"<FdtDatePickerControl tag='112' enabled='0'/>");
    auto* readOnly = ControlAt<CFdtDatePickerControl>(0);
    ASSERT_TRUE(readOnly);
    LoadViewData(L"<ControlData tag='112' value='2024-05-17' enabled='1'/>");
    EXPECT_FALSE(readOnly->IsWindowEnabled());

    CFdtDatePickerControl& picker = ShowPicker();
    EXPECT_TRUE(picker.IsWindowEnabled());
    LoadViewData(L"<ControlData tag='112' value='2024-05-19' enabled='no' modified='1'/>");
    EXPECT_EQ(L"2024-05-19", Shown(picker));
    EXPECT_EQ(CONTROL_STATE_NORMAL, picker.GetControlState()); // the modified flag came after it
}

TEST_F(FdtDatePickerControlTest, TheStateFollowsAvailabilityErrorsAndTheModifiedFlag) {
    CFdtDatePickerControl& picker = ShowPicker();
    const struct {
        const wchar_t* attributes;
        int state;
        LONG icon;
    } cases[] = {
        {L"available='0' semanticError='x' modified='1'", CONTROL_STATE_NOT_AVAILABLE, ICON_NOT_AVAILABLE},
        {L"semanticError='x' modified='1'", CONTROL_STATE_INVALID, ICON_INVALID},
        {L"modified='1'", CONTROL_STATE_MODIFIED, ICON_MODIFIED},
        {L"", CONTROL_STATE_NORMAL, ICON_NORMAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.attributes));
        LoadViewData(L"<ControlData tag='112' " + std::wstring(c.attributes) + L"/>");
        EXPECT_EQ(c.state, picker.GetControlState());
        EXPECT_EQ(CSharedIcons::GetIcon(c.icon), IconOf(picker.GetIconWindow()));
    }
}

TEST_F(FdtDatePickerControlTest, LabelIconAndPickerStandInARowAndTheElementMaySizeThePicker) {
    CFdtDatePickerControl& picker = ShowPicker();
    EXPECT_EQ("0,0 160x32", Text(RectInItem(picker, picker.GetLabelWindow())));
    EXPECT_EQ("160,0 16x16", Text(RectInItem(picker, picker.GetIconWindow())));
    EXPECT_EQ("186,0 150x28", Text(RectInItem(picker, picker.m_hWnd)));
    EXPECT_EQ(L"Date", TextOf(picker.GetLabelWindow()));

    ShowView(L"<FdtDatePickerControl tag='112'><OverwriteSize controlWidth='200' controlHeight='30'/>"
             L"</FdtDatePickerControl>");
    auto* sized = ControlAt<CFdtDatePickerControl>(0);
    ASSERT_TRUE(sized);
    EXPECT_EQ("186,0 200x30", Text(RectInItem(*sized, sized->m_hWnd)));
}

} // namespace
} // namespace customtest
