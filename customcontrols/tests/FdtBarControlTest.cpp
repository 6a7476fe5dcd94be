#include "customcontrols/fdtbarcontrol.h"
#include "customcontrols/tests/ControlLook.h"
#include "customcontrols/tests/CustomControlView.h"

#include "userinterface/globalutilities.h"

#include "common/XMLComHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace customtest {
namespace {

// No factory builds the bar graph: the test makes it in the view itself.
class FdtBarControlTest : public CustomControlView {
protected:
    void SetUp() override {
        ShowView(L"");
        auto owned = std::make_unique<CFdtBarControl>(30001, Controller().GetView(kViewId), &Controller());
        owned->CreateControl();
        bar = owned.get();
        ASSERT_TRUE(dynamic_cast<CGenericApplicationView*>(Controller().GetView(kViewId))
                        ->AddControl(owned.release()));
    }
    void Apply(const std::wstring& data) {
        auto document = CGlobalUtilities::LoadXmlDocument(data);
        bar->SetControlData(xmlcom::SelectSingleNode(document, L"/*"));
        hosted.Pump();
    }
    RECT Client() const {
        RECT client{};
        bar->GetClientRect(&client);
        return client;
    }
    // The rows lit in the level's colour across the whole width of the lines, which the text
    // below never fills.
    int LitLines() {
        CRendered shown(bar->m_hWnd);
        const RECT client = Client();
        int lit = 0;
        for (int y = 0; y < client.bottom; ++y) {
            bool across = true;
            for (int x = client.right / 4; across && x < client.right - client.right / 4 - 1; ++x)
                across = shown.At(x, y) == CFdtBarControl::kLevelColor;
            lit += across ? 1 : 0;
        }
        return lit;
    }

    CFdtBarControl* bar = nullptr;
};

TEST_F(FdtBarControlTest, PaintsAScaleOnBlackWithTheLevelLitFromTheBottom) {
    Apply(L"<ControlData min='0' max='100' value='50' unit='bar'/>");
    const RECT client = Client();
    CRendered shown(bar->m_hWnd);
    EXPECT_EQ(RGB(0, 0, 0), shown.At(2, 2));
    const int middle = client.right / 2;
    EXPECT_EQ(CFdtBarControl::kScaleColor, shown.At(middle, 6)); // the top line, above the level
    EXPECT_EQ(RGB(0, 0, 0), shown.At(middle, 7));
    EXPECT_EQ(RGB(0, 0, 0), shown.At(client.right / 4 - 1, 6)); // lines span the middle half
    EXPECT_EQ(CFdtBarControl::kScaleColor, shown.At(client.right / 4, 6));

    // Half the value lights about half the lines; the bounds none and all of them.
    const int half = LitLines();
    Apply(L"<ControlData value='100'/>");
    const int full = LitLines();
    Apply(L"<ControlData value='0'/>");
    EXPECT_LE(LitLines(), 1); // at most the bottom line, where the level stands
    EXPECT_GT(full, 10);
    EXPECT_NEAR(full / 2, half, 1);

    Apply(L"<ControlData value='62.5'/>");
    EXPECT_TRUE(ui::SaveSnapshotForPeople(bar->m_hWnd, L"custom-controls-bar-graph"));
}

// A value far out of range lights no more than the whole scale, and the text shows two decimals.
TEST_F(FdtBarControlTest, OutOfRangeValuesSetTheSemanticErrorAndStayInsideTheScale) {
    Apply(L"<ControlData min='0' max='100' value='100'/>");
    const int full = LitLines();
    Apply(L"<ControlData value='1e300'/>");
    EXPECT_TRUE(bar->HasSemanticError());
    EXPECT_EQ(L"Process value is out of range.", bar->GetSemanticErrorText());
    EXPECT_EQ(full, LitLines());
    Apply(L"<ControlData value='12.345'/>");
    EXPECT_FALSE(bar->HasSemanticError());
    EXPECT_EQ(L"12.35", bar->GetValueText());
    Apply(L"<ControlData value='n/a'/>");
    EXPECT_EQ(L"0", bar->GetValueText());
    Apply(L"<ControlData min='x' value='20' enabled='0'/>");
    EXPECT_EQ(L"0", bar->GetValueText()); // the minimum that does not convert ends the update
    EXPECT_TRUE(bar->IsWindowEnabled());
    Apply(L"<ControlData enabled='0'/>");
    EXPECT_FALSE(bar->IsWindowEnabled());
}

TEST_F(FdtBarControlTest, EqualBoundsShowTheBarEmptyAtThemAndFullAbove) {
    Apply(L"<ControlData min='5' max='5' value='5'/>");
    EXPECT_LE(LitLines(), 1);
    Apply(L"<ControlData min='0' max='100' value='100'/>");
    const int full = LitLines();
    Apply(L"<ControlData min='5' max='5' value='6'/>");
    EXPECT_EQ(full, LitLines());
}

} // namespace
} // namespace customtest
