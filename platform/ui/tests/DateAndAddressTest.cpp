#include "ControlHost.h"

#include "platform/ui/Controls.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/Snapshot.h"

namespace {

enum : int { IDC_DATE = 10, IDC_ADDRESS, IDC_AFTER };

class DatePickerTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({{DATETIMEPICK_CLASSW, L"", IDC_DATE, WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 7, 7, 90, 14}});
        picker = Item(IDC_DATE);
        SYSTEMTIME start{2024, 1, 0, 31, 0, 0, 0, 0};
        ASSERT_TRUE(picker.SetSystemTime(GDT_VALID, &start));
    }
    CDateTimePickerCtrl picker;
};

TEST_F(DatePickerTest, AUsersPickTellsTheNewDateThenTheCloseUp) {
    SYSTEMTIME wanted{2024, 3, 0, 5, 0, 0, 0, 0};
    robot.PickDate(picker, wanted);
    std::vector<UINT> codes = Codes();
    ASSERT_EQ((std::vector<UINT>{DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}), codes);
    const NMDATETIMECHANGE& change = test::Told()[1].As<NMDATETIMECHANGE>();
    EXPECT_EQ(GDT_VALID, change.dwFlags);
    EXPECT_EQ(2024, change.st.wYear);
    EXPECT_EQ(3, change.st.wMonth);
    EXPECT_EQ(5, change.st.wDay);
    SYSTEMTIME got{};
    EXPECT_EQ(GDT_VALID, picker.GetSystemTime(&got));
    EXPECT_EQ(5, got.wDay);
    EXPECT_EQ(2, got.wDayOfWeek); // a Tuesday

    // The same date again: the drop-down only.
    test::Told().clear();
    robot.PickDate(picker, wanted);
    EXPECT_EQ((std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}), Codes());
}

TEST_F(DatePickerTest, EscapeLeavesTheDropDownWithoutAChange) {
    picker.SetFocus();
    robot.Press(picker, VK_F4);
    robot.Press(picker, VK_RIGHT);
    robot.Press(picker, VK_ESCAPE);
    Pump();
    EXPECT_EQ((std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP}), Codes());
    SYSTEMTIME got{};
    picker.GetSystemTime(&got);
    EXPECT_EQ(31, got.wDay);
    RECT r{};
    picker.GetWindowRect(&r);
    EXPECT_LT(r.bottom - r.top, 40); // closed again
}

// Up and down step the chosen field round inside its range, the day kept inside its month.
TEST_F(DatePickerTest, ArrowsOnTheClosedPickerStepAField) {
    picker.SetFocus();
    robot.Press(picker, VK_UP);
    Pump();
    SYSTEMTIME got{};
    picker.GetSystemTime(&got);
    ASSERT_EQ(1u, test::Told().size());
    EXPECT_EQ(DTN_DATETIMECHANGE, test::Told()[0].code);
    // The first field of the locale's short date moved by one, round inside its range.
    bool dayFirst = got.wMonth == 1 && got.wDay == 1;
    bool monthFirst = got.wMonth == 2 && got.wDay == 29;
    bool yearFirst = got.wYear == 2025 && got.wDay == 31;
    EXPECT_TRUE(dayFirst || monthFirst || yearFirst) << got.wYear << "-" << got.wMonth << "-" << got.wDay;
}

class AddressTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({
            {WC_IPADDRESSW, L"", IDC_ADDRESS, WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 7, 7, 100, 14},
            {WC_EDITW, L"", IDC_AFTER, WS_TABSTOP | WS_VISIBLE | WS_BORDER, 0, 7, 30, 100, 14},
        });
        address = Item(IDC_ADDRESS);
        address.SetAddress(MAKEIPADDRESS(192, 168, 1, 20));
        for (HWND f = GetWindow(address, GW_CHILD); f; f = GetWindow(f, GW_HWNDNEXT))
            fields.push_back(f);
        ASSERT_EQ(4u, fields.size());
        // The address window's own messages, the fields' notifications among them.
        SetWindowSubclass();
    }
    void SetWindowSubclass() {
        base = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(address, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AddressTest::Spy)));
        self = this;
    }
    static LRESULT Spy(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_COMMAND)
            self->fromFields.push_back({HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return CallWindowProcW(self->base, hwnd, msg, wParam, lParam);
    }
    void TearDown() override {
        SetWindowLongPtrW(address, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        test::ControlHost::TearDown();
    }

    CIPAddressCtrl address;
    std::vector<HWND> fields;
    std::vector<std::pair<WORD, HWND>> fromFields;
    WNDPROC base = nullptr;
    static inline AddressTest* self = nullptr;
};

TEST_F(AddressTest, FieldOneIsTheMostSignificantByte) {
    DWORD got = 0;
    EXPECT_EQ(4, address.GetAddress(&got));
    EXPECT_EQ(MAKEIPADDRESS(192, 168, 1, 20), got);
    EXPECT_EQ(192, FIRST_IPADDRESS(got));
    wchar_t text[8] = L"";
    GetWindowTextW(fields[0], text, 8);
    EXPECT_STREQ(L"192", text);
    address.ClearAddress();
    EXPECT_TRUE(address.IsBlank());
    EXPECT_EQ(0, address.GetAddress(&got));
    EXPECT_EQ(0u, got);
    EXPECT_TRUE(test::Told().empty());
}

TEST_F(AddressTest, LeavingTheThirdFieldForTheFourthTellsItsFocusLoss) {
    robot.TypeAddressField(address, 2, L"2");
    fromFields.clear();
    test::Told().clear();
    robot.Press(address, VK_RIGHT); // at the end of the field: on to the next
    Pump();
    ASSERT_EQ(fields[3], GetFocus());
    ASSERT_FALSE(fromFields.empty());
    EXPECT_EQ(EN_KILLFOCUS, fromFields[0].first);
    EXPECT_EQ(fields[2], fromFields[0].second);
    // Still inside the control: its parent hears only of the typing.
    for (const test::CToldParent& t : test::Told())
        EXPECT_NE(EN_KILLFOCUS, t.code);
    DWORD got = 0;
    address.GetAddress(&got);
    EXPECT_EQ(MAKEIPADDRESS(192, 168, 2, 20), got);

    // Tab leaves the control for the next one, which its parent hears.
    test::Told().clear();
    robot.Press(address, VK_TAB);
    Pump();
    EXPECT_EQ(Item(IDC_AFTER), GetFocus());
    ASSERT_FALSE(test::Told().empty());
    EXPECT_EQ(EN_KILLFOCUS, test::Told()[0].code);
    EXPECT_EQ(IDC_ADDRESS, test::Told()[0].id);
}

TEST_F(AddressTest, TypingMovesOnAfterThreeDigitsOrADotAndCutsToTheRange) {
    robot.TypeAddressField(address, 0, L"10.300");
    EXPECT_EQ(fields[2], GetFocus())
        << ui::DumpWindowTree(dlg).c_str(); // "300" moved on after its third digit
    DWORD got = 0;
    address.GetAddress(&got);
    EXPECT_EQ(MAKEIPADDRESS(10, 255, 1, 20), got);
    // The parent hears of what the user types.
    bool changed = false;
    for (const test::CToldParent& t : test::Told())
        changed = changed || (t.code == EN_CHANGE && t.id == IDC_ADDRESS);
    EXPECT_TRUE(changed);
}

} // namespace
