#include "ControlHost.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/Controls.h"

namespace {

enum : int { IDC_COMBO = 10, IDC_EDIT };

class ComboBoxTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({
            {WC_COMBOBOXW, L"", IDC_COMBO, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 7, 7,
             100, 80},
            {WC_EDITW, L"", IDC_EDIT, WS_TABSTOP | WS_VISIBLE | WS_BORDER, 0, 7, 120, 100, 14},
        });
        combo = Item(IDC_COMBO);
        for (LPCWSTR s : {L"Off", L"Low", L"High", L"Alarm"})
            combo.AddString(s);
        test::Told().clear();
    }
    int Height() const {
        RECT r{};
        GetWindowRect(combo, &r);
        return r.bottom - r.top;
    }
    CComboBox combo;
};

TEST_F(ComboBoxTest, APickTellsTheSelectionChangeBeforeTheCloseUp) {
    robot.PickComboItem(combo, 2);
    EXPECT_EQ((std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN, CBN_SELCHANGE, CBN_CLOSEUP}), Codes());
    EXPECT_EQ(2, combo.GetCurSel());
    wchar_t text[16] = L"";
    combo.GetWindowText(text, 16);
    EXPECT_STREQ(L"High", text);
    EXPECT_FALSE(combo.GetDroppedState());

    // Picking what is selected changes nothing, so only the list's opening and closing are told.
    test::Told().clear();
    robot.PickComboItem(combo, 2);
    EXPECT_EQ((std::vector<UINT>{CBN_DROPDOWN, CBN_CLOSEUP}), Codes());
}

// The height set while the parent hears of the opening is the list's; closed, the box is as high
// as its field.
TEST_F(ComboBoxTest, TheHeightSetWhileOpenIsTheList) {
    int closed = Height();
    EXPECT_EQ(closed, combo.GetItemHeight(-1) + 6);
    int wanted = 7 * combo.GetItemHeight(-1);
    test::OnTold() = [&](HWND, const test::CToldParent& t) {
        if (t.code == CBN_DROPDOWN)
            combo.SetWindowPos(nullptr, 0, 0, 100, wanted, SWP_NOMOVE | SWP_NOZORDER);
    };
    combo.ShowDropDown();
    Pump();
    EXPECT_TRUE(combo.GetDroppedState());
    EXPECT_EQ(wanted, Height());
    RECT dropped{};
    combo.GetDroppedControlRect(&dropped);
    EXPECT_EQ(wanted, dropped.bottom - dropped.top);
    combo.ShowDropDown(FALSE);
    EXPECT_EQ(closed, Height());
    // A height set while closed waits for the next opening.
    combo.SetWindowPos(nullptr, 0, 0, 100, 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(closed, Height());
}

TEST_F(ComboBoxTest, ArrowsOnTheClosedBoxChangeTheSelectionAndTellIt) {
    combo.SetFocus();
    combo.SetCurSel(2);
    test::Told().clear();
    robot.Press(combo, VK_DOWN);
    robot.Press(combo, VK_DOWN); // past the end: nothing
    robot.Press(combo, VK_UP);
    Pump();
    EXPECT_EQ((std::vector<UINT>{CBN_SELCHANGE, CBN_SELCHANGE}), Codes());
    EXPECT_EQ(2, combo.GetCurSel());
    EXPECT_FALSE(combo.GetDroppedState());
}

TEST_F(ComboBoxTest, LeavingAnOpenListClosesItWithoutAPickAndTellsTheFocusLoss) {
    combo.SetFocus();
    robot.Press(combo, VK_F4);
    Pump();
    ASSERT_TRUE(combo.GetDroppedState());
    robot.Press(combo, VK_DOWN); // moves through the list only
    Pump();
    test::Told().clear();
    SetFocus(Item(IDC_EDIT));
    Pump();
    ASSERT_GE(test::Told().size(), 2u);
    EXPECT_EQ(CBN_CLOSEUP, test::Told()[0].code);
    EXPECT_EQ(CBN_KILLFOCUS, test::Told()[1].code);
    EXPECT_EQ(-1, combo.GetCurSel());
}

TEST_F(ComboBoxTest, ItemsAreFoundWithoutCaseAndSortedWhenAsked) {
    EXPECT_EQ(3, combo.FindStringExact(-1, L"alarm"));
    EXPECT_EQ(1, combo.FindString(-1, L"lo"));
    EXPECT_EQ(CB_ERR, combo.FindString(-1, L"x"));
    EXPECT_EQ(1, combo.SelectString(-1, L"L"));
    EXPECT_EQ(1, combo.GetCurSel());
    // Removing an item before the selection keeps the selected item.
    EXPECT_EQ(3, combo.DeleteString(0));
    EXPECT_EQ(0, combo.GetCurSel());
    combo.ResetContent();
    EXPECT_EQ(-1, combo.GetCurSel());
    EXPECT_EQ(0, combo.GetWindowTextLength());

    CComboBox sorted;
    sorted.Create(dlg, nullptr, nullptr, WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT);
    for (LPCWSTR s : {L"b", L"C", L"a"})
        sorted.AddString(s);
    wchar_t text[4] = L"";
    sorted.GetLBText(1, text);
    EXPECT_STREQ(L"b", text);
    EXPECT_TRUE(test::Told().empty());
}

} // namespace
