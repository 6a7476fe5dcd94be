#include "userinterface/navigationarea.h"
#include "userinterface/tests/AreaHost.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ViewDouble.h"
#include "userinterface/textprovider.h"

#include "platform/ui/Image.h"

#include <functional>
#include <memory>

namespace {

constexpr DWORD kTreeStyles = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP |
                              TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

// The 16 x 16 pixels that draw paints on white.
std::vector<COLORREF> Painted(const std::function<void(HDC)>& draw) {
    HDC dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP bits = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bits);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    draw(dc);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    SelectObject(dc, old);
    DeleteObject(bits);
    DeleteDC(dc);
    return pixels;
}

class NavigationArea : public uitest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        RECT pane{0, 0, 200, 240};
        ASSERT_NE(nullptr, tree.Create(parent, pane, nullptr, kTreeStyles));
        tree.SetController(&controller);
    }
    void TearDown() override {
        tree.DestroyWindow();
        AreaTest::TearDown();
    }

    HTREEITEM Add(ULONG viewId, const wchar_t* label, HTREEITEM under = TVI_ROOT) {
        TreeItemInfo* info = tree.AddItem(viewId, label, under, TVI_LAST);
        return info ? info->item : nullptr;
    }
    uitest::CViewDouble& View(ULONG viewId, int state) {
        views.push_back(std::make_unique<uitest::CViewDouble>(viewId, state));
        controller.views[static_cast<int>(viewId)] = views.back().get();
        return *views.back();
    }
    int Image(HTREEITEM item) {
        int image = -2, selected = -2;
        tree.GetItemImage(item, image, selected);
        EXPECT_EQ(image, selected);
        return image;
    }
    // The image the item shows, as the index of the state it stands for.
    int ShownState(HTREEITEM item) {
        const int image = Image(item);
        for (int state = 0; state <= 4; ++state)
            if (Painted([&](HDC dc) { ImageList_Draw(tree.GetImageList(), image, dc, 0, 0, ILD_NORMAL); }) ==
                Painted([&](HDC dc) { ImageList_Draw(tree.GetImageList(), state, dc, 0, 0, ILD_NORMAL); }))
                return state;
        return -1;
    }
    // A device with two pages, the first with a page below it; the status page beside it.
    void MakeTree() {
        device = Add(1, L"Device");
        setup = Add(2, L"Setup", device);
        ranges = Add(3, L"Ranges", setup);
        output = Add(4, L"Output", device);
        status = Add(5, L"Status");
        tree.Expand(device);
        tree.Expand(setup);
    }

    uitest::CRecordingController controller;
    std::vector<std::unique_ptr<uitest::CViewDouble>> views;
    CNavigationArea tree;
    HTREEITEM device = nullptr, setup = nullptr, ranges = nullptr, output = nullptr, status = nullptr;
};

TEST_F(NavigationArea, ItemsStandForViewsAndOnlyLeavesAreDeletedOneByOne) {
    MakeTree();
    HTREEITEM again = Add(3, L"Ranges again");
    tree.GetItemInfo(output)->tag = L"out";
    EXPECT_EQ(ranges, tree.GetItemByViewId(3)); // the first inserted
    EXPECT_EQ(output, tree.FindItemByTag(L"out")->item);
    EXPECT_EQ(nullptr, tree.FindItemByTag(L"Out"));
    EXPECT_EQ(nullptr, tree.GetItemByViewId(99));
    EXPECT_EQ(nullptr, tree.GetItemInfo(nullptr));
    EXPECT_EQ(4u, tree.GetItemInfo(output)->viewId);

    EXPECT_FALSE(tree.DeleteItem(device));
    EXPECT_EQ(6u, tree.GetCount());
    EXPECT_TRUE(tree.DeleteItem(again));
    EXPECT_EQ(nullptr, tree.GetItemInfo(again));

    tree.DeleteChildren(device);
    EXPECT_EQ(2u, tree.GetCount());
    EXPECT_EQ(nullptr, tree.GetItemByViewId(3));
    EXPECT_EQ(nullptr, tree.GetItemByViewId(2));
    EXPECT_EQ(device, tree.GetItemByViewId(1));
    EXPECT_TRUE(tree.DeleteItem(device));

    tree.DeleteAllItems();
    EXPECT_EQ(0u, tree.GetCount());
    EXPECT_EQ(nullptr, tree.GetItemByViewId(5));
    EXPECT_EQ(0u, tree.GetMaxItemState());
}

TEST_F(NavigationArea, SelectingAnItemActivatesItsView) {
    MakeTree();
    EXPECT_TRUE(tree.SelectView(4));
    EXPECT_FALSE(tree.SelectView(99));
    robot.Click(parent); // nothing there
    Pump();
    EXPECT_EQ(output, tree.GetSelectedItem());
    EXPECT_EQ(std::vector<std::wstring>{L"ActivateView 4"}, controller.Calls(L"ActivateView"));

    // Without a controller nothing is asked.
    tree.SetController(nullptr);
    EXPECT_TRUE(tree.SelectView(5));
    EXPECT_EQ(1u, controller.Calls(L"ActivateView").size());
}

TEST_F(NavigationArea, StateIconsAreTheSharedIconsOfTheStates) {
    HIMAGELIST images = nullptr;
    tree.SetIconMode(kNavigationStatesFromOutside);
    images = tree.GetImageList();
    ASSERT_NE(nullptr, images);
    ASSERT_EQ(5, ImageList_GetImageCount(images));
    const int icons[] = {34, 29, 16, 31, 30};
    for (int state = 0; state < 5; ++state)
        EXPECT_EQ(Painted([&](HDC dc) {
                      DrawIconEx(dc, 0, 0, CSharedIcons::GetIcon(icons[state]), 16, 16, 0, nullptr,
                                 DI_NORMAL);
                  }),
                  Painted([&](HDC dc) { ImageList_Draw(images, state, dc, 0, 0, ILD_NORMAL); }))
            << state;

    // State 0 takes the place of image 0, the others are added.
    tree.SetStateIcon(0, 5);
    tree.SetStateIcon(3, 9);
    EXPECT_EQ(6, ImageList_GetImageCount(images));
    HTREEITEM item = Add(7, L"Page");
    EXPECT_EQ(0, Image(item));
    tree.SetViewState(7, 3);
    EXPECT_EQ(5, Image(item));
    tree.ResetStateIcons();
    EXPECT_EQ(5, ImageList_GetImageCount(images));

    tree.SetIconMode(kNavigationNoIcons);
    EXPECT_EQ(nullptr, tree.GetImageList());
}

TEST_F(NavigationArea, ComputedStatesAreTheWorstOfTheSubtreesViews) {
    MakeTree();
    View(1, 0);
    View(2, 1);
    uitest::CViewDouble& rangesView = View(3, 0);
    View(5, 3); // view 4 is missing: it counts 0
    tree.SetIconMode(kNavigationStatesFromViews);
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0, 3}),
              (std::vector<int>{ShownState(device), ShownState(setup), ShownState(ranges), ShownState(output),
                                ShownState(status)}));
    EXPECT_EQ(3u, tree.GetMaxItemState());

    rangesView.state = 4;
    EXPECT_EQ(3u, tree.GetMaxItemState()); // not recomputed until told
    tree.UpdateViewState(3);
    EXPECT_EQ(4, ShownState(device));
    EXPECT_EQ(4, ShownState(setup));
    EXPECT_EQ(4, ShownState(ranges));
    EXPECT_EQ(0, ShownState(output));
    EXPECT_EQ(4u, tree.GetMaxItemState());

    // A view without an item recomputes everything; outside states are not taken.
    rangesView.state = 2;
    tree.UpdateViewState(77);
    EXPECT_EQ(2, ShownState(device));
    tree.SetViewStates(L"<Views><ApplicationView viewID=\"5\" state=\"4\"/></Views>");
    tree.SetViewState(5, 4);
    EXPECT_EQ(3, ShownState(status));
}

TEST_F(NavigationArea, OutsideStatesReachEveryItemOfTheViewAndSkipWhatIsNoNumber) {
    MakeTree();
    HTREEITEM second = Add(3, L"Ranges again");
    tree.SetViewStates(L"<Views><ApplicationView viewID=\"3\" state=\"4\"/></Views>"); // mode 0: nothing
    EXPECT_EQ(0u, tree.GetItemInfo(ranges)->state);

    tree.SetIconMode(kNavigationStatesFromOutside);
    tree.SetViewStates(L"<Views><ApplicationView viewID=\"3\" state=\"4\"/>"
                       L"<Group><ApplicationView viewID=\"5\" state=\"1\"/></Group>"
                       L"<ApplicationView viewID=\"4\"/><ApplicationView viewID=\"x\" state=\"2\"/>"
                       L"<ApplicationView viewID=\"1\" state=\"-1\"/></Views>");
    EXPECT_EQ(4, ShownState(ranges));
    EXPECT_EQ(4, ShownState(second));
    EXPECT_EQ(1, ShownState(status));
    EXPECT_EQ(0, ShownState(output));
    EXPECT_EQ(0, ShownState(device));
    EXPECT_EQ(4u, tree.GetMaxItemState()); // the second item of view 3 is a root
    tree.SetViewStates(L"<Views><ApplicationView");
    tree.UpdateViewState(3); // computing is for the other mode
    EXPECT_EQ(4u, tree.GetItemInfo(ranges)->state);

    // Another mode shows state 0 on every item; the images go.
    tree.SetIconMode(9);
    EXPECT_EQ(0, Image(ranges));
    EXPECT_EQ(nullptr, tree.GetImageList());
}

TEST_F(NavigationArea, ARightClickSelectsTheItemAndShowsThePopup) {
    MakeTree();
    tree.Expand(device, TVE_COLLAPSE);
    robot.RightClickTreeItem(tree, status); // no handler: no menu
    Pump();
    EXPECT_EQ(status, tree.GetSelectedItem());
    POINT at{-1, -1};
    HWND owner = nullptr;
    EXPECT_FALSE(ui::LastPopupMenu(&at, &owner) && owner == tree.m_hWnd);

    CTextProvider texts;
    tree.SetPopupHandler(new CDefaultPopupHandler(&tree, &texts));
    robot.ChoosePopupCommand(CDefaultPopupHandler::kExpand);
    robot.RightClickTreeItem(tree, device);
    Pump();
    ASSERT_TRUE(ui::LastPopupMenu(&at, &owner));
    EXPECT_EQ(tree.m_hWnd, owner);
    EXPECT_EQ(device, tree.GetSelectedItem());
    EXPECT_EQ(L"ActivateView 1", controller.Calls(L"ActivateView").back());
    EXPECT_TRUE(tree.GetItemState(setup, TVIS_EXPANDED) && tree.GetItemState(device, TVIS_EXPANDED));

    for (UINT command : {UINT(CDefaultPopupHandler::kCollapse), 999u, UINT(CDefaultPopupHandler::kExpand)}) {
        tree.ExpandAll();
        tree.SendMessage(WM_COMMAND, command, 0);
        const bool expanded = command == CDefaultPopupHandler::kExpand;
        EXPECT_EQ(expanded, tree.GetItemState(device, TVIS_EXPANDED) != 0) << command;
        EXPECT_EQ(expanded, tree.GetItemState(setup, TVIS_EXPANDED) != 0) << command;
    }
    tree.SetPopupHandler(nullptr);
    tree.SendMessage(WM_COMMAND, CDefaultPopupHandler::kExpand, 0); // no handler: nothing
}

TEST_F(NavigationArea, NoMenuOpensAtANegativeScreenPosition) {
    MakeTree();
    CTextProvider texts;
    tree.SetPopupHandler(new CDefaultPopupHandler(&tree, &texts));
    parent.MoveWindow(-300, 20, width, height, FALSE);
    Pump();
    robot.ChoosePopupCommand(CDefaultPopupHandler::kCollapse);
    robot.RightClickTreeItem(tree, output);
    Pump();
    EXPECT_EQ(output, tree.GetSelectedItem());
    POINT at{};
    HWND owner = nullptr;
    EXPECT_FALSE(ui::LastPopupMenu(&at, &owner) && owner == tree.m_hWnd);
    EXPECT_TRUE(tree.GetItemState(device, TVIS_EXPANDED));
    ui::SetNextPopupChoice(0); // what this test queued is no other test's
}

TEST_F(NavigationArea, ItAnswersWmUserAndPassesHelpOnUnderItsOwnClass) {
    EXPECT_EQ(1, tree.SendMessage(WM_USER, 0, 0));
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.dwContextId = 4711;
    tree.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(std::vector<std::wstring>{L"OnHelpRequest -2 4711"}, controller.Calls(L"OnHelpRequest"));
    tree.OnUpdateUI(1, L"<DtmInfo state=\"Online\"/>");

    wchar_t name[64] = L"";
    GetClassNameW(tree, name, 64);
    EXPECT_NE(std::wstring(WC_TREEVIEWW), name);
}

TEST_F(NavigationArea, WithoutTheIconFileItemsShowNoImage) {
    CSharedIcons::UnloadIcons();
    CNavigationArea bare;
    RECT pane{200, 0, 400, 240};
    ASSERT_NE(nullptr, bare.Create(parent, pane, nullptr, kTreeStyles));
    bare.SetController(&controller);
    View(1, 4);
    bare.SetIconMode(kNavigationStatesFromViews);
    TreeItemInfo* page = bare.AddItem(1, L"Page", TVI_ROOT, TVI_LAST);
    ASSERT_NE(nullptr, page);
    bare.RefreshAllStateIcons();
    EXPECT_EQ(4u, page->state);
    int image = 0, selected = 0;
    bare.GetItemImage(page->item, image, selected);
    EXPECT_EQ(-1, image);
    bare.DestroyWindow();
    CSharedIcons::LoadIcons();
}

TEST_F(NavigationArea, ASnapshotShowsATreeWithStateIcons) {
    MakeTree();
    View(1, 0);
    View(2, 1);
    View(3, 4);
    View(4, 2);
    View(5, 3);
    tree.SetIconMode(kNavigationStatesFromViews);
    tree.SelectView(4);
    Pump();
    const std::wstring dump = ui::DumpWindowTree(parent);
    EXPECT_NE(std::wstring::npos, dump.find(L"selected=\"Output\"")) << std::string(dump.begin(), dump.end());
    EXPECT_TRUE(ui::SaveSnapshotForPeople(parent, L"navigation-area"));
}

} // namespace
