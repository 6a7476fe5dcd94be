#include "ControlHost.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Progress.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Error.h"

#include <functional>

namespace {

enum : int { IDC_COMBO = 10, IDC_CHECK, IDC_TABS, IDC_ADDRESS, IDC_DATE, IDC_LIST, IDC_STATUS, IDC_PROGRESS };

class CommonControlsTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({
            {WC_COMBOBOXW, L"", IDC_COMBO, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE, 0, 7, 7,
             80, 60},
            {WC_BUTTONW, L"Check", IDC_CHECK, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 100, 7, 60, 10},
            {WC_TABCONTROLW, L"", IDC_TABS, WS_TABSTOP | WS_VISIBLE, 0, 7, 30, 120, 40},
            {WC_IPADDRESSW, L"", IDC_ADDRESS, WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 140, 30, 80, 14},
            {DATETIMEPICK_CLASSW, L"", IDC_DATE, WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 140, 50, 80, 14},
            {WC_LISTVIEWW, L"", IDC_LIST, LVS_REPORT | WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 7, 80, 150,
             60},
            {PROGRESS_CLASSW, L"", IDC_PROGRESS, WS_VISIBLE, 0, 170, 80, 80, 10},
        });
        for (LPCWSTR s : {L"One", L"Two", L"Three"})
            SendMessageW(Item(IDC_COMBO), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        CTabCtrl tabs(Item(IDC_TABS));
        tabs.AddItem(L"General");
        tabs.AddItem(L"Extra");
        CListViewCtrl list(Item(IDC_LIST));
        list.SetExtendedListViewStyle(LVS_EX_CHECKBOXES);
        list.InsertColumn(0, L"Name", LVCFMT_LEFT, 80);
        list.InsertItem(0, L"Pressure");
        list.InsertItem(1, L"Temperature");
        Pump();
        test::Told().clear();
    }
};

// What the program sets tells nobody, except where the system's own controls do.
TEST_F(CommonControlsTest, WhatTheProgramSetsIsSilentExceptAListViewState) {
    SYSTEMTIME date{2024, 3, 0, 14, 0, 0, 0, 0};
    LVITEMW ticked{LVIF_STATE, 0, 0, INDEXTOSTATEIMAGEMASK(2), LVIS_STATEIMAGEMASK, nullptr, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int id;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        std::vector<UINT> told;
    } cases[] = {
        {"CB_SETCURSEL", IDC_COMBO, CB_SETCURSEL, 1, 0, {}},
        {"CB_SETCURSEL -1", IDC_COMBO, CB_SETCURSEL, WPARAM(-1), 0, {}},
        {"BM_SETCHECK", IDC_CHECK, BM_SETCHECK, BST_CHECKED, 0, {}},
        {"TCM_SETCURSEL", IDC_TABS, TCM_SETCURSEL, 1, 0, {}},
        {"IPM_SETADDRESS",
         IDC_ADDRESS,
         IPM_SETADDRESS,
         0,
         static_cast<LPARAM>(MAKEIPADDRESS(192, 168, 1, 20)),
         {}},
        {"IPM_CLEARADDRESS", IDC_ADDRESS, IPM_CLEARADDRESS, 0, 0, {}},
        {"DTM_SETSYSTEMTIME", IDC_DATE, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&date), {}},
        {"PBM_SETPOS", IDC_PROGRESS, PBM_SETPOS, 40, 0, {}},
        {"LVM_SETITEMSTATE",
         IDC_LIST,
         LVM_SETITEMSTATE,
         0,
         reinterpret_cast<LPARAM>(&ticked),
         {LVN_ITEMCHANGING, LVN_ITEMCHANGED}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Told().clear();
        SendMessageW(Item(c.id), c.msg, c.wParam, c.lParam);
        Pump();
        EXPECT_EQ(c.told, Codes());
    }
    EXPECT_EQ(1, SendMessageW(Item(IDC_TABS), TCM_GETCURSEL, 0, 0));
    SYSTEMTIME got{};
    EXPECT_EQ(GDT_VALID, SendMessageW(Item(IDC_DATE), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)));
    EXPECT_EQ(14, got.wDay);
}

// Each control's documented failure for an index or item it does not have, or a missing record.
TEST_F(CommonControlsTest, BadIndexesAndItemsAnswerTheDocumentedFailure) {
    wchar_t buffer[32] = L"";
    LVITEMW item{LVIF_TEXT, 7, 0, 0, 0, buffer, 32, 0, 0, 0};
    TCITEMW tab{TCIF_TEXT, 0, 0, buffer, 32, 0, 0};
    RECT r{};
    struct Case {
        const char* name;
        int id;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT failure;
    } cases[] = {
        {"CB_GETLBTEXT", IDC_COMBO, CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buffer), CB_ERR},
        {"CB_GETLBTEXT no buffer", IDC_COMBO, CB_GETLBTEXT, 0, 0, CB_ERR},
        {"CB_GETLBTEXTLEN", IDC_COMBO, CB_GETLBTEXTLEN, 9, 0, CB_ERR},
        {"CB_SETCURSEL", IDC_COMBO, CB_SETCURSEL, 3, 0, CB_ERR},
        {"CB_DELETESTRING", IDC_COMBO, CB_DELETESTRING, 3, 0, CB_ERR},
        {"CB_GETITEMDATA", IDC_COMBO, CB_GETITEMDATA, 3, 0, CB_ERR},
        {"CB_INSERTSTRING past the end", IDC_COMBO, CB_INSERTSTRING, 4, reinterpret_cast<LPARAM>(L"x"),
         CB_ERR},
        {"TCM_GETITEM", IDC_TABS, TCM_GETITEMW, 2, reinterpret_cast<LPARAM>(&tab), FALSE},
        {"TCM_GETITEMRECT", IDC_TABS, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r), FALSE},
        {"TCM_SETCURSEL", IDC_TABS, TCM_SETCURSEL, 2, 0, -1},
        {"TCM_DELETEITEM", IDC_TABS, TCM_DELETEITEM, 5, 0, FALSE},
        {"TCM_INSERTITEM no record", IDC_TABS, TCM_INSERTITEMW, 0, 0, -1},
        {"LVM_GETITEM", IDC_LIST, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item), FALSE},
        {"LVM_SETITEMSTATE", IDC_LIST, LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&item), FALSE},
        {"LVM_GETITEMRECT", IDC_LIST, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r), FALSE},
        {"LVM_SETCOLUMNWIDTH", IDC_LIST, LVM_SETCOLUMNWIDTH, 1, 40, FALSE},
        {"LVM_DELETEITEM", IDC_LIST, LVM_DELETEITEM, 2, 0, FALSE},
        {"LVM_GETNEXTITEM none selected", IDC_LIST, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED, -1},
        {"LVM_INSERTITEM no record", IDC_LIST, LVM_INSERTITEMW, 0, 0, -1},
        {"LVM_GETIMAGELIST", IDC_LIST, LVM_GETIMAGELIST, LVSIL_SMALL, 0, 0},
        {"DTM_GETSYSTEMTIME no record", IDC_DATE, DTM_GETSYSTEMTIME, 0, 0, GDT_ERROR},
        {"DTM_SETSYSTEMTIME 31 February", IDC_DATE, DTM_SETSYSTEMTIME, GDT_VALID, 0, FALSE},
        {"DTM_SETSYSTEMTIME none without DTS_SHOWNONE", IDC_DATE, DTM_SETSYSTEMTIME, GDT_NONE, 0, FALSE},
        {"IPM_SETRANGE", IDC_ADDRESS, IPM_SETRANGE, 4, MAKEIPRANGE(0, 10), FALSE},
    };
    SYSTEMTIME february{2023, 2, 0, 31, 0, 0, 0, 0};
    cases[21].lParam = reinterpret_cast<LPARAM>(&february);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure, SendMessageW(Item(c.id), c.msg, c.wParam, c.lParam));
    }
    EXPECT_EQ(3, SendMessageW(Item(IDC_COMBO), CB_GETCOUNT, 0, 0));
    EXPECT_EQ(2, SendMessageW(Item(IDC_TABS), TCM_GETITEMCOUNT, 0, 0));
    EXPECT_EQ(2, SendMessageW(Item(IDC_LIST), LVM_GETITEMCOUNT, 0, 0));
    EXPECT_TRUE(test::Told().empty());
}

TEST(InitCommonControlsExTest, TakesItsOwnRecordAndRefusesOthers) {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_DATE_CLASSES | ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&icc));
    icc.dwSize = sizeof icc - 1;
    EXPECT_FALSE(InitCommonControlsEx(&icc));
    EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

} // namespace
