#include "userinterface/fdtcontrolbase.h"
#include "userinterface/tests/AreaHost.h"
#include "userinterface/tests/AreaWindow.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/FdtTestControls.h"
#include "userinterface/textprovider.h"
#include "userinterface/globalutilities.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Controls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using uitest::CFdtTestControl;
using uitest::CFdtTestView;

class FdtControlBase : public uitest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        controller.SetTextResource(&texts);
    }

    // Applies a ControlData element with these attributes.
    void Apply(CFdtTestControl& target, const std::wstring& attributes) {
        auto document = CGlobalUtilities::LoadXmlDocument(L"<ControlData tag='T' " + attributes + L"/>");
        ASSERT_TRUE(document);
        CComPtr<IXMLDOMElement> element;
        document->get_documentElement(&element);
        target.SetControlData(element);
    }

    CTextProvider texts;
    uitest::CRecordingController controller;
    CFdtTestView view{12};
    CFdtTestControl control{5, &view, &controller, true};
};

struct FlagCase {
    const wchar_t* attributes;
    bool modified;
    bool available;
    bool refreshing;
    int state;
};

TEST_F(FdtControlBase, ControlDataFlagsAreSetOnlyByTheirExactValues) {
    const FlagCase cases[] = {
        {L"", false, true, false, CONTROL_STATE_NORMAL},
        {L"modified='1'", true, true, false, CONTROL_STATE_MODIFIED},
        {L"modified='true'", false, true, false, CONTROL_STATE_NORMAL},
        {L"available='0'", false, false, false, CONTROL_STATE_NOT_AVAILABLE},
        {L"available='false'", false, true, false, CONTROL_STATE_NORMAL},
        {L"refreshing='1'", false, true, true, CONTROL_STATE_REFRESHING},
        {L"refreshing='yes'", false, true, false, CONTROL_STATE_NORMAL},
    };
    control.CreateControl();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        Apply(control, c.attributes);
        EXPECT_EQ(c.modified, control.IsModified());
        EXPECT_EQ(c.available, control.IsAvailable());
        EXPECT_EQ(c.refreshing, control.IsRefreshing());
        EXPECT_EQ(c.state, control.GetControlState());
    }
}

TEST_F(FdtControlBase, AnEmptySemanticErrorStillSetsTheErrorAndAMissingOneClearsIt) {
    control.CreateControl();
    Apply(control, L"semanticError=''");
    EXPECT_TRUE(control.HasSemanticError());
    EXPECT_EQ(CONTROL_STATE_INVALID, control.GetControlState());
    EXPECT_EQ(L"", view.ToolTipOf(control.icon));

    Apply(control, L"semanticError='Too high'");
    EXPECT_EQ(L"Too high", control.GetSemanticErrorText());
    EXPECT_EQ(L"Too high", view.ToolTipOf(control.icon));

    Apply(control, L"");
    EXPECT_FALSE(control.HasSemanticError());
    EXPECT_EQ(L"", control.GetSemanticErrorText());
}

TEST_F(FdtControlBase, TheViewHearsOnlyOfChangedStates) {
    control.CreateControl();
    Apply(control, L"");
    Apply(control, L"modified='1'");
    Apply(control, L"modified='1'");
    Apply(control, L"available='0'");
    EXPECT_EQ((std::vector<ULONG>{5, 5}), view.stateReports);
}

TEST_F(FdtControlBase, StateIconShowsTheStateAndItsTextWhenIconTooltipsAreOn) {
    CFdtTestControl quiet{6, &view, &controller, false};
    ASSERT_NE(nullptr, CSharedIcons::GetIcon(ICON_MODIFIED));
    control.CreateControl();
    quiet.CreateControl();
    const std::pair<const wchar_t*, int> states[] = {
        {L"modified='1'", ICON_MODIFIED},
        {L"refreshing='1'", ICON_REFRESHING},
        {L"available='0'", ICON_NOT_AVAILABLE},
        {L"", ICON_NORMAL},
    };
    for (const auto& [attributes, iconId] : states) {
        SCOPED_TRACE(attributes);
        Apply(control, attributes);
        Apply(quiet, attributes);
        const auto shown = reinterpret_cast<HICON>(::SendMessageW(control.icon, STM_GETICON, 0, 0));
        EXPECT_EQ(CSharedIcons::GetIcon(iconId), shown);
        EXPECT_EQ(control.GetIconToolTipText(control.GetControlState()), view.ToolTipOf(control.icon));
        EXPECT_EQ(L"", view.ToolTipOf(quiet.icon));
    }
    Apply(control, L"modified='1'");
    EXPECT_EQ(L"This value is modified!", view.ToolTipOf(control.icon));
}

TEST_F(FdtControlBase, IconTooltipTextsNeedAControllerWithTexts) {
    EXPECT_EQ(L"Value is not available!", control.GetIconToolTipText(CONTROL_STATE_NOT_AVAILABLE));
    EXPECT_EQ(L"", control.GetIconToolTipText(CONTROL_STATE_INVALID));
    CFdtTestControl orphan{6, &view, nullptr, true};
    EXPECT_EQ(L"", orphan.GetIconToolTipText(CONTROL_STATE_MODIFIED));
    controller.SetTextResource(nullptr);
    EXPECT_EQ(L"", control.GetIconToolTipText(CONTROL_STATE_MODIFIED));
}

TEST_F(FdtControlBase, AMissingTooltipKeepsTheTooltipAndAnEmptyOneRemovesIt) {
    control.CreateControl();
    Apply(control, L"tooltip='Pressure at the sensor'");
    EXPECT_EQ(L"Pressure at the sensor", view.ToolTipOf(control.edit));
    Apply(control, L"");
    EXPECT_EQ(L"Pressure at the sensor", view.ToolTipOf(control.edit));
    Apply(control, L"tooltip=''");
    EXPECT_FALSE(view.toolTips.count(control.edit));
}

TEST_F(FdtControlBase, APresentLabelReplacesTheTextAndAMissingOneKeepsIt) {
    control.CreateControl();
    control.SetLabel(L"Old");
    Apply(control, L"");
    EXPECT_EQ(L"Old", CFdtControlBase::ReadWindowText(control.label));
    Apply(control, L"label=''");
    EXPECT_EQ(L"", CFdtControlBase::ReadWindowText(control.label));
}

TEST_F(FdtControlBase, LabelLinesBeyondOneAreTextHeightsOfTheViewsContext) {
    control.SetLabelLines(1);
    EXPECT_EQ(20, control.LabelHeight());
    control.SetLabelLines(3);
    const int lineHeight = control.GetTextHeight(L"(");
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(3 * lineHeight, control.LabelHeight());
}

TEST_F(FdtControlBase, MoveToMovesEveryWindowByOneOffset) {
    control.CreateControl();
    const SIZE size = control.GetSize();
    const RECT label = uitest::ChildRect(control.label);
    const RECT edit = uitest::ChildRect(control.edit);
    EXPECT_EQ(0, control.GetPosition().x);

    control.MoveTo(50, 70);

    EXPECT_EQ(50, control.GetPosition().x);
    EXPECT_EQ(70, control.GetPosition().y);
    EXPECT_EQ(size.cx, control.GetSize().cx);
    EXPECT_EQ(size.cy, control.GetSize().cy);
    EXPECT_EQ(label.left + 50, uitest::ChildRect(control.label).left);
    EXPECT_EQ(edit.left + 50, uitest::ChildRect(control.edit).left);
    EXPECT_EQ(edit.top + 70, uitest::ChildRect(control.edit).top);
}

TEST_F(FdtControlBase, EnabledNeedsTheFlagAndTheControllersPermission) {
    EXPECT_TRUE(control.IsEnabled());
    controller.editingAllowed = false;
    EXPECT_FALSE(control.IsEnabled());
    CFdtTestControl orphan{6, &view, nullptr, true};
    EXPECT_FALSE(orphan.IsEnabled());
}

TEST_F(FdtControlBase, WindowUtilitiesIgnoreMissingWindows) {
    control.CreateControl();
    HWND gone = control.label;
    control.DestroyControl();
    EXPECT_EQ(L"", CFdtControlBase::ReadWindowText(gone));
    CFdtControlBase::SetWindowTextOf(gone, L"x");
    CFdtControlBase::OffsetWindow(gone, 3, 3);
    RECT rect{};
    CFdtControlBase::UnionWindowRect(rect, gone);
    EXPECT_EQ(0, rect.right);
    EXPECT_EQ(nullptr, control.SetStateIcon(gone, CSharedIcons::GetIcon(ICON_NORMAL)));
}

TEST_F(FdtControlBase, ControlsTakeTheLabelWidthOfTheirConstruction) {
    EXPECT_EQ(kDefaultLabelWidth, control.LabelWidth());
    const int saved = g_labelWidth;
    g_labelWidth = 90;
    CFdtTestControl narrow{6, &view, &controller, true};
    g_labelWidth = saved;
    EXPECT_EQ(90, narrow.LabelWidth());
}

} // namespace
