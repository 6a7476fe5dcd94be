#include "ControlHost.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/ListView.h"

namespace {

enum : int { IDC_LIST = 10 };

class ListViewTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({{WC_LISTVIEWW, L"", IDC_LIST, LVS_REPORT | WS_TABSTOP | WS_VISIBLE, WS_EX_CLIENTEDGE, 7, 7, 250,
               100}});
        list = Item(IDC_LIST);
        list.SetExtendedListViewStyle(LVS_EX_CHECKBOXES);
        list.InsertColumn(0, L"Parameter", LVCFMT_LEFT, 100);
        list.InsertColumn(1, L"Value", LVCFMT_RIGHT, 60);
        list.InsertColumn(2, L"Unit", LVCFMT_LEFT, 40);
        list.InsertItem(0, L"Pressure");
        list.SetItemText(0, 1, L"1.25");
        list.SetItemText(0, 2, L"bar");
        list.InsertItem(1, L"Temperature");
        list.SetItemData(1, 77);
        test::Told().clear();
    }
    std::vector<const test::CToldParent*> Changes() const {
        std::vector<const test::CToldParent*> out;
        for (const test::CToldParent& t : test::Told())
            if (t.code == LVN_ITEMCHANGED)
                out.push_back(&t);
        return out;
    }
    CListViewCtrl list;
};

TEST_F(ListViewTest, AClickOnTheBoxTicksTheRowFromStateImageOneToTwo) {
    EXPECT_FALSE(list.GetCheckState(1));
    robot.TickListRow(list, 1);
    auto changes = Changes();
    ASSERT_EQ(1u, changes.size());
    const NMLISTVIEW& nm = changes[0]->As<NMLISTVIEW>();
    EXPECT_EQ(1, nm.iItem);
    EXPECT_EQ(LVIF_STATE, nm.uChanged);
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), nm.uOldState & LVIS_STATEIMAGEMASK);
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(2), nm.uNewState & LVIS_STATEIMAGEMASK);
    EXPECT_EQ(77, nm.lParam);
    EXPECT_TRUE(list.GetCheckState(1));
    // The click itself comes first, with its point; the box does not select the row.
    EXPECT_EQ(NM_CLICK, test::Told().front().code);
    const NMITEMACTIVATE& click = test::Told().front().As<NMITEMACTIVATE>();
    RECT row{};
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    EXPECT_EQ(1, click.iItem);
    EXPECT_EQ(0, click.iSubItem);
    EXPECT_EQ(row.left + 8, click.ptAction.x);
    EXPECT_EQ(-1, list.GetSelectedIndex());

    test::Told().clear();
    robot.TickListRow(list, 1);
    ASSERT_EQ(1u, Changes().size());
    EXPECT_EQ(INDEXTOSTATEIMAGEMASK(1), Changes()[0]->As<NMLISTVIEW>().uNewState & LVIS_STATEIMAGEMASK);
}

TEST_F(ListViewTest, AClickOnALabelSelectsTheRowAndTellsItsSubItem) {
    RECT value{};
    list.GetSubItemRect(0, 1, LVIR_BOUNDS, &value);
    robot.ClickAt(list, POINT{value.left + 5, value.top + 3});
    Pump();
    ASSERT_EQ(1u, Changes().size());
    EXPECT_EQ(LVIS_SELECTED | LVIS_FOCUSED,
              Changes()[0]->As<NMLISTVIEW>().uNewState & (LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(0, list.GetSelectedIndex());
    ASSERT_EQ(NM_CLICK, test::Told().back().code);
    EXPECT_EQ(1, test::Told().back().As<NMITEMACTIVATE>().iSubItem);

    // Another row moves the selection: the old row's change is told first.
    test::Told().clear();
    RECT other{};
    list.GetItemRect(1, &other, LVIR_LABEL);
    robot.ClickAt(list, POINT{other.left + 5, other.top + 3});
    Pump();
    auto changes = Changes();
    ASSERT_EQ(2u, changes.size());
    EXPECT_EQ(0, changes[0]->As<NMLISTVIEW>().iItem);
    EXPECT_EQ(1, changes[1]->As<NMLISTVIEW>().iItem);
    EXPECT_EQ(1u, list.GetSelectedCount());
}

TEST_F(ListViewTest, TheSubItemHitTestNamesRowAndColumn) {
    struct Case {
        int item, sub;
        int dx; // into the cell
        UINT flags;
    } cases[] = {
        {0, 0, 4, LVHT_ONITEMSTATEICON},
        {0, 0, 30, LVHT_ONITEMLABEL},
        {1, 1, 5, LVHT_ONITEMLABEL},
        {1, 2, 5, LVHT_ONITEMLABEL},
    };
    for (const Case& c : cases) {
        RECT cell{};
        list.GetSubItemRect(c.item, c.sub, LVIR_BOUNDS, &cell);
        if (c.sub == 0)
            list.GetItemRect(c.item, &cell, LVIR_BOUNDS);
        LVHITTESTINFO info{{cell.left + c.dx, cell.top + 2}, 0, 0, 0};
        EXPECT_EQ(c.item, list.SubItemHitTest(&info));
        EXPECT_EQ(c.sub, info.iSubItem);
        EXPECT_EQ(c.flags, info.flags);
    }
    RECT client{};
    list.GetClientRect(&client);
    LVHITTESTINFO below{{20, client.bottom - 3}, 0, 0, 0};
    EXPECT_EQ(-1, list.SubItemHitTest(&below));
    EXPECT_EQ(LVHT_NOWHERE, below.flags);
}

TEST_F(ListViewTest, ColumnsAutoSizeToTheirTextsAndTheHeader) {
    list.SetColumnWidth(2, LVSCW_AUTOSIZE);
    int unit = list.GetColumnWidth(2);
    EXPECT_EQ(list.GetStringWidth(L"bar") + 12, unit);
    list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
    EXPECT_EQ(list.GetStringWidth(L"Value") + 12, list.GetColumnWidth(1));
    // The first column makes room for the box; the last one, with the header, fills the rest.
    list.SetColumnWidth(0, LVSCW_AUTOSIZE);
    EXPECT_EQ(list.GetStringWidth(L"Temperature") + 12 + 16, list.GetColumnWidth(0));
    list.SetColumnWidth(2, LVSCW_AUTOSIZE_USEHEADER);
    RECT client{};
    list.GetClientRect(&client);
    EXPECT_EQ(client.right - 4 - list.GetColumnWidth(0) - list.GetColumnWidth(1), list.GetColumnWidth(2));
}

TEST_F(ListViewTest, ItemsKeepTheirTextsDataAndImageListHandle) {
    wchar_t text[8] = L"";
    EXPECT_EQ(4, list.GetItemText(0, 1, text, 8));
    EXPECT_STREQ(L"1.25", text);
    EXPECT_EQ(2, list.GetItemText(0, 1, text, 3)); // cut to the buffer
    EXPECT_STREQ(L"1.", text);
    EXPECT_EQ(77u, list.GetItemData(1));
    auto* images = reinterpret_cast<HIMAGELIST>(static_cast<ULONG_PTR>(0x1234));
    EXPECT_EQ(nullptr, list.SetImageList(images, LVSIL_SMALL));
    EXPECT_EQ(images, list.GetImageList(LVSIL_SMALL));
    EXPECT_EQ(images, list.SetImageList(nullptr, LVSIL_SMALL));
    // Inserted before, the rows below move down with their state.
    list.SetCheckState(1, TRUE);
    list.InsertItem(0, L"Level");
    EXPECT_TRUE(list.GetCheckState(2));
    EXPECT_FALSE(list.GetCheckState(0));
    EXPECT_EQ(3, list.GetItemCount());
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_TRUE(list.GetCheckState(1));
}

TEST_F(ListViewTest, ARowDrawsItsSmallImageBetweenTheBoxAndTheLabel) {
    // A red square on white, white the key colour.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP strip = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, strip);
    RECT all{0, 0, 16, 16}, square{4, 4, 12, 12};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, white);
    FillRect(dc, &square, red);
    SelectObject(dc, old);
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    ASSERT_EQ(0, ImageList_AddMasked(images, strip, RGB(255, 255, 255)));
    list.SetImageList(images, LVSIL_SMALL);
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = 0;
    item.iImage = 0;
    ASSERT_TRUE(list.SetItem(&item));

    RECT icon{};
    ASSERT_TRUE(list.GetItemRect(0, &icon, LVIR_ICON));
    RECT client{};
    list.GetClientRect(&client);
    HBITMAP canvas = CreateCompatibleBitmap(dc, client.right, client.bottom);
    old = SelectObject(dc, canvas);
    list.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    int y = icon.top + (icon.bottom - icon.top) / 2;
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, icon.left + 9, y));
    EXPECT_NE(RGB(255, 0, 0), GetPixel(dc, icon.left + 2, y)); // the key colour let the row show

    SelectObject(dc, old);
    DeleteObject(canvas);
    DeleteObject(strip);
    DeleteObject(white);
    DeleteObject(red);
    DeleteDC(dc);
    list.SetImageList(nullptr, LVSIL_SMALL);
    ImageList_Destroy(images);
}

} // namespace
