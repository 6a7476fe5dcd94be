#include "customcontrols/fdtfloatbarcontrol.h"
#include "customcontrols/tests/ControlLook.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/globalutilities.h"
#include "userinterface/sharedicons.h"

#include "common/UserInterfaceIds.h"
#include "common/XMLComHelpers.h"
#include "platform/base/Text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace customtest {
namespace {

class FdtFloatBarControlTest : public CustomControlView {
protected:
    CFdtFloatBarControl& ShowBar(const std::wstring& attributes = L"") {
        ShowView(L"<FdtFloatBarControl tag='7' label='Pressure' " + attributes + L"/>");
        auto* bar = ControlAt<CFdtFloatBarControl>(0);
        EXPECT_TRUE(bar);
        return *bar;
    }
};

struct Orientation {
    const wchar_t* attribute;
    const char* bar;
    bool vertical;
    const char* value;
};

// The factory passes "not horizontal": what the DTM writes for a horizontal bar, "1", and a missing
// attribute lay the bar under title and value.
TEST_F(FdtFloatBarControlTest, TheHorizontalBarAttributeLaysTheBarOutAcrossOrUpright) {
    const Orientation cases[] = {
        {L"horizontalBar='1'", "21,29 325x24", false, "186,0 160x24"},
        {L"", "21,29 325x24", false, "186,0 160x24"},
        {L"horizontalBar='true'", "21,29 325x24", false, "186,0 160x24"},
        {L"horizontalBar='0'", "21,58 24x240", true, "21,29 160x24"},
    };
    for (const Orientation& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.attribute));
        CFdtFloatBarControl& bar = ShowBar(c.attribute);
        EXPECT_EQ(c.bar, Text(RectInItem(bar, bar.m_hWnd)));
        EXPECT_EQ(c.vertical, (StyleOf(bar.m_hWnd) & PBS_VERTICAL) != 0);
        EXPECT_EQ(c.value, Text(RectInItem(bar, bar.GetValueWindow())));
        EXPECT_EQ(c.vertical ? 0u : DWORD(SS_RIGHT), StyleOf(bar.GetValueWindow()) & SS_RIGHT);
        EXPECT_EQ(L"Pressure", TextOf(bar.GetTitleWindow()));
    }
    CFdtFloatBarControl& upright = ShowBar(L"horizontalBar='0'");
    EXPECT_EQ("50,58 80x32", Text(RectInItem(upright, upright.GetMaximumWindow())));
    CFdtFloatBarControl& across = ShowBar();
    EXPECT_EQ("21,58 80x32", Text(RectInItem(across, across.GetMinimumWindow())));
    EXPECT_EQ("266,58 80x32", Text(RectInItem(across, across.GetMaximumWindow())));
}

TEST_F(FdtFloatBarControlTest, AHorizontalBarTextThatIsNoBooleanGivesNoControl) {
    auto document = CGlobalUtilities::LoadXmlDocument(
        L"<GenericView><FdtFloatBarControl tag='7' horizontalBar='yes'/></GenericView>");
    ShowView(L"");
    IApplicationView* view = Controller().GetView(kViewId);
    try {
        auto control = CFdtControlFactory::GetInstance().CreateControl(
            xmlcom::SelectSingleNode(document, L"/GenericView/*"), view, &Controller());
        ADD_FAILURE() << "a control was built";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Input format is not valid", error.what());
    }
}

struct Reading {
    const wchar_t* data;
    int position;
    int state;
};

// Equal bounds cannot be divided: the bar is empty at them and full above them.
TEST_F(FdtFloatBarControlTest, TheBarStandsAtTheValueAndOutOfRangeValuesShowTheInvalidState) {
    const Reading cases[] = {
        {L"min='0' max='100' value='-1'", 0, CONTROL_STATE_INVALID},
        {L"min='0' max='100' value='101'", 100, CONTROL_STATE_INVALID},
        {L"min='0' max='100' value='0'", 0, CONTROL_STATE_NORMAL},
        {L"min='0' max='100' value='100'", 100, CONTROL_STATE_NORMAL},
        {L"min='0' max='200' value='199.9'", 99, CONTROL_STATE_NORMAL},
        {L"min='-50' max='50' value='0'", 50, CONTROL_STATE_NORMAL},
        {L"min='5' max='5' value='5'", 0, CONTROL_STATE_NORMAL},
        {L"min='5' max='5' value='6'", 100, CONTROL_STATE_INVALID},
        {L"min='5' max='5' value='4'", 0, CONTROL_STATE_INVALID},
    };
    for (const Reading& c : cases) {
        SCOPED_TRACE(text::ToUtf8(c.data));
        CFdtFloatBarControl& bar = ShowBar();
        LoadViewData(L"<ControlData tag='7' " + std::wstring(c.data) + L"/>");
        EXPECT_EQ(c.position, bar.GetPos());
        EXPECT_EQ(c.state, bar.GetControlState());
        EXPECT_EQ(CSharedIcons::GetIcon(c.state == CONTROL_STATE_NORMAL ? ICON_NORMAL : ICON_INVALID),
                  IconOf(bar.GetIconWindow()));
    }
}

TEST_F(FdtFloatBarControlTest, ATextThatIsNoNumberKeepsTheBarAndIsOutOfRange) {
    CFdtFloatBarControl& bar = ShowBar();
    LoadViewData(L"<ControlData tag='7' min='0' max='100' value='40'/>");
    LoadViewData(L"<ControlData tag='7' value='n/a'/>");
    EXPECT_EQ(40, bar.GetPos());
    EXPECT_EQ(CONTROL_STATE_INVALID, bar.GetControlState());
    // Later data without bounds keeps the earlier ones.
    LoadViewData(L"<ControlData tag='7' value='60'/>");
    EXPECT_EQ(60, bar.GetPos());
    EXPECT_EQ(CONTROL_STATE_NORMAL, bar.GetControlState());
}

TEST_F(FdtFloatBarControlTest, TheUnitFollowsEachNumberDirectly) {
    CFdtFloatBarControl& bar = ShowBar();
    LoadViewData(L"<ControlData tag='7' min='0' max='2' value='1.5' unit='bar'/>");
    EXPECT_EQ(L"1.5bar", TextOf(bar.GetValueWindow()));
    EXPECT_EQ(L"0bar", TextOf(bar.GetMinimumWindow()));
    EXPECT_EQ(L"2bar", TextOf(bar.GetMaximumWindow()));
}

TEST_F(FdtFloatBarControlTest, TheOutOfRangeTooltipIsTheDtmsTextAndASemanticErrorShowsInRange) {
    hosted.dtm->SetText(CFdtFloatBarControl::kOutOfRangeKey, L"Messwert ausserhalb des Bereichs");
    CFdtFloatBarControl& bar = ShowBar();
    LoadViewData(L"<ControlData tag='7' min='0' max='10' value='11'/>");
    EXPECT_EQ(L"Messwert ausserhalb des Bereichs", ToolTipOf(bar.GetIconWindow()));
    LoadViewData(L"<ControlData tag='7' value='5' semanticError='Sensor fault'/>");
    EXPECT_EQ(CONTROL_STATE_INVALID, bar.GetControlState());
    EXPECT_EQ(L"Sensor fault", ToolTipOf(bar.GetIconWindow()));
    LoadViewData(L"<ControlData tag='7' value='5'/>");
    EXPECT_EQ(CONTROL_STATE_NORMAL, bar.GetControlState());
    EXPECT_EQ(L"", ToolTipOf(bar.GetIconWindow()));
}

// A display never takes input, so neither the data nor the user level disable it; a visibility
// that does not convert ends the update.
TEST_F(FdtFloatBarControlTest, TheBarStaysEnabledAndHidesOnlyWhenTold) {
    CFdtFloatBarControl& bar = ShowBar(L"enabled='0'");
    LoadViewData(L"<ControlData tag='7' min='0' max='10' value='5' enabled='0'/>");
    EXPECT_TRUE(bar.IsWindowEnabled());
    EXPECT_TRUE(::IsWindowEnabled(bar.GetTitleWindow()));
    LoadViewData(L"<ControlData tag='7' visible='0'/>");
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(bar.GetValueWindow()));
    LoadViewData(L"<ControlData tag='7' value='7' visible='maybe'/>");
    EXPECT_FALSE(bar.IsWindowVisible());
    EXPECT_EQ(70, bar.GetPos());
}

} // namespace
} // namespace customtest

namespace customtest {
namespace {

// For people to look at: a heading, a date and both kinds of bar, filled with data.
TEST_F(FdtFloatBarControlTest, AViewOfHeadingDateAndBarsForPeople) {
    hosted.dtm->SetText(CFdtFloatBarControl::kOutOfRangeKey, L"Value out of range");
    Controller().HideNavigationArea(true);
    Controller().SetLayoutDescription(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='" + std::to_wstring(kViewId) +
        L"' layoutManager='SingleColumnLayout'><FdtStaticControl label='Process values'/>"
        L"<FdtDatePickerControl tag='112' label='Date'/>"
        L"<FdtFloatBarControl tag='7' label='Pressure' horizontalBar='1'/>"
        L"<FdtFloatBarControl tag='8' label='Temperature' horizontalBar='0'/>"
        L"</GenericView></ApplicationArea></UILayoutDescription>");
    Controller().ActivateView(kViewId);
    hosted.Pump();
    LoadViewData(L"<ControlData tag='112' value='2024-05-17'/>"
                 L"<ControlData tag='7' min='0' max='200' value='124.5' unit='bar'/>"
                 L"<ControlData tag='8' min='-40' max='85' value='21.5' unit='degC'/>");
    HWND view = Controller().GetView(kViewId)->GetWindow();
    EXPECT_TRUE(ui::SaveSnapshotForPeople(::GetAncestor(view, GA_ROOT), L"custom-controls-bars"));
}

} // namespace
} // namespace customtest
