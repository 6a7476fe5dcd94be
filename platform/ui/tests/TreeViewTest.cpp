#include "platform/ui/TreeView.h"
#include "platform/ui/Input.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/win32/WindowImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kTreeId = 7;

struct CNote {
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    LPARAM newParam;
    HTREEITEM caretThen; // what the tree had selected when the parent heard of it
    DWORD messagePos;
    std::vector<HTREEITEM> shownThen; // the rows the tree showed then
};
std::vector<CNote> g_notes;
bool g_refuseSelection = false;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        CNote note{hdr->code, 0, nullptr, nullptr, 0, nullptr, 0, {}};
        if (hdr->code == TVN_SELCHANGINGW || hdr->code == TVN_SELCHANGEDW ||
            hdr->code == TVN_ITEMEXPANDINGW || hdr->code == TVN_ITEMEXPANDEDW ||
            hdr->code == TVN_DELETEITEMW) {
            auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
            note.action = nm->action;
            note.oldItem = nm->itemOld.hItem;
            note.newItem = nm->itemNew.hItem;
            note.newParam = nm->itemNew.lParam;
        }
        CTreeViewCtrl tree(hdr->hwndFrom);
        note.caretThen = tree.GetSelectedItem();
        // What the parent may look at while an item goes: the tree as it is by then.
        for (HTREEITEM shown = tree.GetFirstVisibleItem(); shown; shown = tree.GetNextVisibleItem(shown))
            note.shownThen.push_back(shown);
        note.messagePos = GetMessagePos();
        if (hdr->idFrom == kTreeId)
            g_notes.push_back(note);
        return hdr->code == TVN_SELCHANGINGW && g_refuseSelection;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::vector<UINT> Codes() {
    std::vector<UINT> codes;
    for (const CNote& n : g_notes)
        codes.push_back(n.code);
    return codes;
}

// A 200 x 120 tree in a top-level window:
//   Device (lParam 1)
//     Process (2)
//       Range (4)
//     Diagnosis (3)
//   About (5)
class TreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSEXW wc{};
        if (!GetClassInfoExW(nullptr, L"DtmTreeTestParent", &wc)) {
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &ParentProc;
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
            wc.lpszClassName = L"DtmTreeTestParent";
            RegisterClassExW(&wc);
        }
        top = CreateWindowExW(0, L"DtmTreeTestParent", L"Tree", WS_POPUP | WS_VISIBLE, 50, 50, 220, 140,
                              nullptr, nullptr, nullptr, nullptr);
        RECT area{10, 10, 210, 130};
        tree.Create(top, area, nullptr,
                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS,
                    WS_EX_CLIENTEDGE, kTreeId);
        ASSERT_TRUE(tree.IsWindow());
        tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        device = Add(L"Device", TVI_ROOT, 1);
        process = Add(L"Process", device, 2);
        range = Add(L"Range", process, 4);
        diagnosis = Add(L"Diagnosis", device, 3);
        about = Add(L"About", TVI_ROOT, 5);
        robot.PumpUntilIdle();
        g_notes.clear();
        g_refuseSelection = false;
    }
    void TearDown() override { DestroyWindow(top); }

    HTREEITEM Add(LPCWSTR text, HTREEITEM parent, LPARAM data, HTREEITEM after = TVI_LAST) {
        return tree.InsertItem(TVIF_TEXT | TVIF_PARAM, text, 0, 0, 0, 0, data, parent, after);
    }
    std::wstring TextOf(HTREEITEM item) {
        wchar_t buffer[64] = {};
        return tree.GetItemText(item, buffer, 64) ? buffer : L"<none>";
    }
    std::vector<std::wstring> Children(HTREEITEM parent) {
        std::vector<std::wstring> texts;
        for (HTREEITEM c = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); c;
             c = tree.GetNextSiblingItem(c))
            texts.push_back(TextOf(c));
        return texts;
    }

    ui::CRobot robot;
    HWND top = nullptr;
    CTreeViewCtrl tree;
    HTREEITEM device = nullptr, process = nullptr, range = nullptr, diagnosis = nullptr, about = nullptr;
};

TEST_F(TreeViewTest, ItemsAreFoundByTheirRelationsAndHandlesGrowWithEachInsertion) {
    EXPECT_EQ(device, tree.GetRootItem());
    EXPECT_EQ(process, tree.GetChildItem(device));
    EXPECT_EQ(diagnosis, tree.GetNextSiblingItem(process));
    EXPECT_EQ(nullptr, tree.GetNextSiblingItem(diagnosis));
    EXPECT_EQ(process, tree.GetPrevSiblingItem(diagnosis));
    EXPECT_EQ(process, tree.GetParentItem(range));
    EXPECT_EQ(nullptr, tree.GetParentItem(device));
    EXPECT_EQ(about, tree.GetNextSiblingItem(device));
    EXPECT_EQ(nullptr, tree.GetChildItem(about));
    EXPECT_EQ(5u, tree.GetCount());

    // Placement: first, after a sibling, sorted, last.
    Add(L"Zero", device, 0, TVI_FIRST);
    Add(L"After process", device, 0, process);
    Add(L"Calibration", device, 0, TVI_SORT);
    EXPECT_EQ(
        (std::vector<std::wstring>{L"Calibration", L"Zero", L"Process", L"After process", L"Diagnosis"}),
        Children(device));

    // Never reused: a deleted handle stays dead, the next insertion gets a larger one.
    std::vector<HTREEITEM> order{device, process, range, diagnosis, about};
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    ASSERT_TRUE(tree.DeleteItem(about));
    HTREEITEM again = Add(L"About", TVI_ROOT, 5);
    EXPECT_GT(again, about);
    EXPECT_EQ(L"<none>", TextOf(about));
    EXPECT_FALSE(tree.DeleteItem(about));
    EXPECT_EQ(nullptr, Add(L"Orphan", about, 0));
    EXPECT_EQ(0u, tree.GetItemData(about));
}

TEST_F(TreeViewTest, ItemFieldsReadBackAsSetAndTextIsCutToTheBuffer) {
    EXPECT_TRUE(tree.SetItem(range, TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, L"Upper range",
                             3, 4, 0, 0, 42));
    int image = 0, selected = 0;
    EXPECT_TRUE(tree.GetItemImage(range, image, selected));
    EXPECT_EQ(3, image);
    EXPECT_EQ(4, selected);
    EXPECT_EQ(42u, tree.GetItemData(range));
    wchar_t small[6] = {};
    EXPECT_TRUE(tree.GetItemText(range, small, 6));
    EXPECT_EQ(std::wstring(L"Upper"), small);
    EXPECT_TRUE(tree.ItemHasChildren(process));
    EXPECT_FALSE(tree.ItemHasChildren(range));
    // A callback text is never read as a string.
    EXPECT_TRUE(tree.SetItemText(range, LPSTR_TEXTCALLBACKW));
    EXPECT_EQ(L"", TextOf(range));
    // The program's changes are silent.
    tree.Expand(device);
    tree.SetItemState(device, TVIS_BOLD, TVIS_BOLD);
    Add(L"More", about, 6);
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(TreeViewTest, SelectingByProgramSendsTheSelectionChangeOnce) {
    ASSERT_TRUE(tree.SelectItem(range));
    ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}), Codes());
    EXPECT_EQ(TVC_UNKNOWN, g_notes[1].action);
    EXPECT_EQ(range, g_notes[1].newItem);
    EXPECT_EQ(4, g_notes[1].newParam);
    EXPECT_EQ(nullptr, g_notes[1].oldItem);
    EXPECT_EQ(range, g_notes[1].caretThen);
    EXPECT_EQ(nullptr, g_notes[0].caretThen);
    // Its ancestors opened to show it.
    EXPECT_EQ(UINT(TVIS_EXPANDED), tree.GetItemState(process, TVIS_EXPANDED));
    EXPECT_EQ(range, tree.GetSelectedItem());

    g_notes.clear();
    tree.SelectItem(range);
    EXPECT_TRUE(g_notes.empty());

    g_refuseSelection = true;
    EXPECT_FALSE(tree.SelectItem(about));
    EXPECT_EQ(range, tree.GetSelectedItem());
    g_refuseSelection = false;

    // Collapsing an ancestor of the selection selects the collapsed item.
    g_notes.clear();
    tree.Expand(device, TVE_COLLAPSE);
    ASSERT_EQ((std::vector<UINT>{TVN_SELCHANGINGW, TVN_SELCHANGEDW}), Codes());
    EXPECT_EQ(range, g_notes[1].oldItem);
    EXPECT_EQ(device, tree.GetSelectedItem());
}

TEST_F(TreeViewTest, DeletingAnItemTakesItsSubtreeChildrenFirst) {
    tree.SelectItem(range);
    g_notes.clear();
    ASSERT_TRUE(tree.DeleteItem(process));
    ASSERT_EQ((std::vector<UINT>{TVN_DELETEITEMW, TVN_DELETEITEMW}), Codes());
    EXPECT_EQ(range, g_notes[0].oldItem);
    EXPECT_EQ(process, g_notes[1].oldItem);
    EXPECT_EQ(nullptr, tree.GetSelectedItem());
    EXPECT_EQ(diagnosis, tree.GetChildItem(device));
    EXPECT_EQ(3u, tree.GetCount());
    // All of them, an open item's child first.
    g_notes.clear();
    EXPECT_TRUE(tree.DeleteAllItems());
    ASSERT_EQ(3u, g_notes.size());
    EXPECT_EQ(diagnosis, g_notes[0].oldItem);
    EXPECT_EQ((std::vector<HTREEITEM>{device, about}), g_notes[0].shownThen);
    EXPECT_EQ(device, g_notes[1].oldItem);
    EXPECT_EQ((std::vector<HTREEITEM>{about}), g_notes[1].shownThen);
    EXPECT_EQ(0u, tree.GetCount());
    EXPECT_EQ(nullptr, tree.GetRootItem());
}

TEST_F(TreeViewTest, TheUserSelectsByClickAndExpandsByTheButton) {
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(about, &label, TRUE));
    robot.ClickAt(tree, POINT{(label.left + label.right) / 2, (label.top + label.bottom) / 2});
    robot.PumpUntilIdle();
    EXPECT_EQ(about, tree.GetSelectedItem());
    EXPECT_EQ(tree.m_hWnd, GetFocus());
    auto changed = std::find_if(g_notes.begin(), g_notes.end(),
                                [](const CNote& n) { return n.code == TVN_SELCHANGEDW; });
    ASSERT_NE(g_notes.end(), changed);
    EXPECT_EQ(TVC_BYMOUSE, changed->action);
    EXPECT_EQ(NM_CLICK, g_notes.back().code);

    // The button left of the label opens the item and tells the parent.
    RECT row{};
    ASSERT_TRUE(tree.GetItemRect(device, &row, TRUE));
    POINT button{row.left - 19 / 2 - 3, (row.top + row.bottom) / 2};
    UINT flags = 0;
    EXPECT_EQ(device, tree.HitTest(button, &flags));
    EXPECT_EQ(TVHT_ONITEMBUTTON, flags);
    g_notes.clear();
    robot.ClickAt(tree, button);
    robot.PumpUntilIdle();
    EXPECT_EQ((std::vector<UINT>{TVN_ITEMEXPANDINGW, TVN_ITEMEXPANDEDW, NM_CLICK}), Codes());
    EXPECT_EQ(TVE_EXPAND, g_notes[1].action);
    EXPECT_EQ(process, tree.GetNextVisibleItem(device));
    EXPECT_EQ(about, tree.GetSelectedItem());

    // Below the last row there is nothing.
    EXPECT_EQ(nullptr, tree.HitTest(POINT{20, 110}, &flags));
    EXPECT_EQ(TVHT_NOWHERE, flags);
    EXPECT_EQ(nullptr, tree.HitTest(POINT{20, -3}, &flags));
    EXPECT_EQ(TVHT_ABOVE, flags);
}

TEST_F(TreeViewTest, KeysMoveTheSelectionAndOpenItemsWithNotifications) {
    tree.SelectItem(device);
    tree.SetFocus();
    g_notes.clear();
    struct Case {
        WORD key;
        HTREEITEM selected;
        UINT lastCode;
    };
    for (Case c : {Case{VK_RIGHT, device, TVN_ITEMEXPANDEDW}, Case{VK_RIGHT, process, TVN_SELCHANGEDW},
                   Case{VK_DOWN, diagnosis, TVN_SELCHANGEDW}, Case{VK_LEFT, device, TVN_SELCHANGEDW},
                   Case{VK_LEFT, device, TVN_ITEMEXPANDEDW}, Case{VK_END, about, TVN_SELCHANGEDW}}) {
        SCOPED_TRACE(c.key);
        g_notes.clear();
        robot.Press(tree, c.key);
        robot.PumpUntilIdle();
        EXPECT_EQ(c.selected, tree.GetSelectedItem());
        ASSERT_FALSE(g_notes.empty());
        EXPECT_EQ(c.lastCode, g_notes.back().code);
        if (c.lastCode == TVN_SELCHANGEDW) {
            EXPECT_EQ(TVC_BYKEYBOARD, g_notes.back().action);
        }
    }
}

TEST_F(TreeViewTest, ARightClickOnAnItemNotifiesWithoutSelecting) {
    tree.SelectItem(about);
    tree.Expand(device);
    g_notes.clear();
    robot.RightClickTreeItem(tree, diagnosis);
    robot.PumpUntilIdle();
    ASSERT_FALSE(g_notes.empty());
    EXPECT_EQ(NM_RCLICK, g_notes.back().code);
    EXPECT_EQ(about, tree.GetSelectedItem());
    // Where the click was, as the parent finds it with GetMessagePos and a hit test.
    DWORD pos = g_notes.back().messagePos;
    POINT at{GET_X_LPARAM(static_cast<LPARAM>(pos)), GET_Y_LPARAM(static_cast<LPARAM>(pos))};
    ScreenToClient(tree, &at);
    EXPECT_EQ(diagnosis, tree.HitTest(at, nullptr));
}

TEST_F(TreeViewTest, EnsureVisibleOpensTheAncestorsAndScrollsTheItemIntoView) {
    HTREEITEM last = nullptr;
    for (int i = 0; i < 12; ++i)
        last = Add(L"Page", diagnosis, 10 + i);
    EXPECT_EQ(device, tree.GetFirstVisibleItem());
    EXPECT_TRUE(tree.EnsureVisible(last));
    EXPECT_EQ(UINT(TVIS_EXPANDED), tree.GetItemState(diagnosis, TVIS_EXPANDED));
    EXPECT_EQ(UINT(TVIS_EXPANDED), tree.GetItemState(device, TVIS_EXPANDED));
    EXPECT_NE(device, tree.GetFirstVisibleItem());
    RECT r{};
    ASSERT_TRUE(tree.GetItemRect(last, &r, FALSE));
    RECT client{};
    tree.GetClientRect(&client);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, client.bottom);
    // Hidden under a collapsed item it has no rectangle.
    tree.Expand(diagnosis, TVE_COLLAPSE);
    EXPECT_FALSE(tree.GetItemRect(last, &r, FALSE));
    EXPECT_TRUE(g_notes.empty());
}

TEST_F(TreeViewTest, ItPaintsItsItemsImagesAndSelection) {
    CImageListManaged images;
    images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateCompatibleBitmap(dc, 32, 16);
    HGDIOBJ old = SelectObject(dc, strip);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
    RECT first{2, 2, 14, 14};
    FillRect(dc, &first, green);
    SelectObject(dc, old);
    images.Add(strip, RGB(0, 0, 0));
    EXPECT_EQ(nullptr, tree.SetImageList(images));
    EXPECT_EQ(images.m_hImageList, tree.GetImageList());
    tree.SelectItem(range);
    tree.SetFocus();
    robot.PumpUntilIdle();
    HBITMAP shot = ui::RenderWindow(top);
    ASSERT_NE(nullptr, shot);
    SelectObject(dc, shot);
    RECT icon{}, label{};
    ASSERT_TRUE(tree.GetItemRect(device, &icon, TRUE));
    POINT origin{0, 0};
    MapWindowPoints(tree, top, &origin, 1);
    EXPECT_EQ(RGB(0, 160, 0), GetPixel(dc, origin.x + icon.left - 19 + 8 + 2, origin.y + icon.top + 8));
    ASSERT_TRUE(tree.GetItemRect(range, &label, TRUE));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT),
              GetPixel(dc, origin.x + label.left + 1, origin.y + label.top + 1));
    ui::SaveSnapshotForPeople(top, L"tree");
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
    DeleteObject(strip);
    DeleteObject(green);
    EXPECT_EQ(images.m_hImageList, tree.SetImageList(nullptr));
    EXPECT_EQ(nullptr, tree.GetImageList());
}

// The tree as a window implementation superclasses it, with its notifications reflected back by
// a parent.
class CReflectingParent : public CWindowImpl<CReflectingParent, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE>> {
public:
    DECLARE_WND_CLASS(L"DtmTreeReflectingParent")
    BEGIN_MSG_MAP(CReflectingParent)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

class CNavigationTree : public CWindowImpl<CNavigationTree, CTreeViewCtrl> {
public:
    BEGIN_MSG_MAP(CNavigationTree)
    MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
    END_MSG_MAP()
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL& handled) {
        auto* nm = reinterpret_cast<NMTREEVIEWW*>(lParam);
        handled = nm->hdr.code == TVN_SELCHANGEDW;
        if (handled)
            selected.push_back(nm->itemNew.lParam);
        return 0;
    }
    std::vector<LPARAM> selected;
};

TEST(TreeViewSuperclassTest, ASuperclassedTreeHearsItsSelectionChangeReflected) {
    CReflectingParent parent;
    RECT frame{0, 0, 200, 200};
    ASSERT_NE(nullptr, parent.Create(nullptr, frame));
    CNavigationTree tree;
    ASSERT_NE(nullptr, tree.Create(parent, frame, nullptr,
                                   WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT));
    HTREEITEM first = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"First", 0, 0, 0, 0, 11, TVI_ROOT, TVI_LAST);
    tree.InsertItem(TVIF_TEXT | TVIF_PARAM, L"Second", 0, 0, 0, 0, 12, TVI_ROOT, TVI_LAST);
    ASSERT_TRUE(tree.SelectItem(tree.GetNextItem(nullptr, TVGN_ROOT)));
    EXPECT_EQ(std::vector<LPARAM>{11}, tree.selected);
    EXPECT_EQ(first, tree.GetSelectedItem());
    parent.DestroyWindow();
}

} // namespace
