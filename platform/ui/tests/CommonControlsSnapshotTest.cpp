#include "ControlHost.h"

#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/IpAddress.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Progress.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TabControl.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"

#include <string>

namespace {

enum : int { IDC_TABS = 10, IDC_LIST, IDC_COMBO, IDC_DATE, IDC_ADDRESS, IDC_PROGRESS, IDC_TREE };

class CommonControlsSnapshotTest : public test::ControlHost {};

// The controls as a user interface shows them, for people to look at, and their states in the dump.
TEST_F(CommonControlsSnapshotTest, ADialogOfTheControlsPaintsAndDumpsItsStates) {
    Open(
        {
            {WC_TABCONTROLW, L"", IDC_TABS, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 4, 20, 292, 160},
            {WC_LISTVIEWW, L"", IDC_LIST, LVS_REPORT | WS_VISIBLE | WS_BORDER, WS_EX_CLIENTEDGE, 12, 40, 180,
             70},
            {WC_COMBOBOXW, L"", IDC_COMBO, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE, WS_EX_CLIENTEDGE, 200,
             40, 86, 80},
            {DATETIMEPICK_CLASSW, L"", IDC_DATE, WS_VISIBLE, WS_EX_CLIENTEDGE, 200, 60, 86, 14},
            {WC_IPADDRESSW, L"", IDC_ADDRESS, WS_VISIBLE, WS_EX_CLIENTEDGE, 200, 80, 86, 14},
            {WC_TREEVIEWW, L"", IDC_TREE, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_VISIBLE,
             WS_EX_CLIENTEDGE, 302, 20, 110, 160},
            {PROGRESS_CLASSW, L"", IDC_PROGRESS, WS_VISIBLE, 0, 12, 120, 180, 10},
        },
        420, 206);
    CTabCtrl tabs(Item(IDC_TABS));
    tabs.AddItem(L"Observe");
    tabs.AddItem(L"Settings");
    CListViewCtrl list(Item(IDC_LIST));
    list.SetExtendedListViewStyle(LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES);
    list.InsertColumn(0, L"Parameter", LVCFMT_LEFT, 100);
    list.InsertColumn(1, L"Value", LVCFMT_RIGHT, 60);
    list.InsertColumn(2, L"Unit", LVCFMT_LEFT, 50);
    list.InsertItem(0, L"Pressure");
    list.SetItemText(0, 1, L"1.25");
    list.SetItemText(0, 2, L"bar");
    list.InsertItem(1, L"Temperature");
    list.SetItemText(1, 1, L"21.4");
    list.SetItemText(1, 2, L"degC");
    list.SetCheckState(0, TRUE);
    list.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    CComboBox combo(Item(IDC_COMBO));
    for (LPCWSTR s : {L"1 minute", L"10 minutes", L"1 hour"})
        combo.AddString(s);
    combo.SetCurSel(1);
    SYSTEMTIME date{2024, 3, 0, 5, 0, 0, 0, 0};
    CDateTimePickerCtrl(Item(IDC_DATE)).SetSystemTime(GDT_VALID, &date);
    CIPAddressCtrl(Item(IDC_ADDRESS)).SetAddress(MAKEIPADDRESS(192, 168, 1, 20));
    CProgressBarCtrl(Item(IDC_PROGRESS)).SetPos(60);
    CMultiPaneStatusBarCtrl status;
    status.Create(dlg, L"", WS_CHILD | WS_VISIBLE | SBARS_TOOLTIPS);
    int panes[] = {500, 501, ID_DEFAULT_PANE};
    status.SetPanes(panes, 3, false);
    status.SetPaneWidth(500, 90);
    status.SetPaneText(500, L"Connected");
    status.SetPaneText(ID_DEFAULT_PANE, L"Ready");
    CTreeViewCtrl tree(Item(IDC_TREE));
    HTREEITEM device = tree.InsertItem(L"Device", TVI_ROOT, TVI_LAST);
    tree.InsertItem(L"Identification", device, TVI_LAST);
    tree.InsertItem(L"Process variables", device, TVI_LAST);
    tree.Expand(device, TVE_EXPAND);
    tree.SelectItem(device);
    CToolBarCtrl toolbar;
    toolbar.Create(dlg, nullptr, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS);
    toolbar.SetButtonStructSize(20);
    HIMAGELIST images = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 2, 2);
    HDC screen = GetDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 15);
    ReleaseDC(nullptr, screen);
    HDC paint = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(paint, strip);
    for (int i = 0; i < 2; ++i) {
        RECT square{i * 16 + 2, 2, i * 16 + 14, 13};
        HBRUSH brush = CreateSolidBrush(i ? RGB(0, 128, 0) : RGB(0, 0, 192));
        FillRect(paint, &square, brush);
        DeleteObject(brush);
    }
    SelectObject(paint, before);
    DeleteDC(paint);
    ImageList_AddMasked(images, strip, RGB(0, 0, 0));
    DeleteObject(strip);
    toolbar.SetImageList(images);
    TBBUTTON buttons[2] = {};
    buttons[0].idCommand = 1;
    buttons[0].fsState = TBSTATE_ENABLED | TBSTATE_CHECKED;
    buttons[0].fsStyle = TBSTYLE_CHECK;
    buttons[0].iString = -1;
    buttons[1].idCommand = 2;
    buttons[1].fsState = TBSTATE_ENABLED;
    buttons[1].iBitmap = 1;
    buttons[1].iString = -1;
    toolbar.AddButtons(2, buttons);
    Pump();

    std::wstring dump = ui::DumpWindowTree(dlg);
    for (LPCWSTR state : {L"tabs=\"Observe|Settings\" sel=0", L"items=2 checked=0 sel=-", L"sel=1 items=3",
                          L"2024-03-05", L"192.168.1.20", L"pos=60 range=0-100", L"[Connected]", L"[Ready]",
                          L"items=3 selected=\"Device\"", L"1 checked, 2"})
        EXPECT_NE(std::wstring::npos, dump.find(state))
            << "missing " << std::string(state, state + wcslen(state));

    // Painted: the tick of the first row is dark on the white box.
    HBITMAP shot = ui::RenderWindow(dlg);
    ASSERT_NE(nullptr, shot);
    RECT box{};
    list.GetItemRect(0, &box, LVIR_BOUNDS);
    MapWindowPoints(list, dlg, reinterpret_cast<POINT*>(&box), 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    int dark = 0;
    for (int x = box.left + 2; x < box.left + 15; ++x)
        for (int y = box.top + 1; y < box.bottom - 1; ++y)
            dark += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
    EXPECT_GT(dark, 5);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    EXPECT_TRUE(ui::SaveSnapshotForPeople(dlg, L"common-controls"));
    toolbar.DestroyWindow();
    ImageList_Destroy(images);
}

} // namespace
