#include "userinterface/toolbararea.h"
#include "userinterface/tests/AreaHost.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/TempFolder.h"
#include "userinterface/textprovider.h"

#include <fstream>

namespace {

enum : int { kShowTree = 10, kPrint = 11, kLocked = 12 };
const std::wstring kDisabledText = L"This button is currently disabled!";

class ToolbarArea : public uitest::AreaTest {
protected:
    void SetUp() override {
        AreaTest::SetUp();
        ASSERT_NE(nullptr, toolbar.Create(parent));
        toolbar.SetTextResource(&texts);
        parent.toolbar = &toolbar;
    }
    void TearDown() override {
        toolbar.DestroyWindow();
        AreaTest::TearDown();
    }

    void Click(int commandId) {
        robot.ClickToolbarButton(toolbar, commandId);
        Pump();
    }

    // The tooltip a user sees resting on the button.
    std::wstring ToolTipShown(int commandId) {
        parent.toolTips.clear();
        robot.RestOnToolbarButton(toolbar, commandId);
        Pump();
        return parent.toolTips.empty() ? L"(none)" : parent.toolTips.back();
    }

    CTextProvider texts;
    uitest::CRecordingController controller;
    CToolbarArea toolbar;
};

TEST_F(ToolbarArea, ClicksFireTheCommandWithTheCheckStateAfterTheClick) {
    toolbar.AddButton(kShowTree, CSharedIcons::GetIcon(20), kToolbarCheckedButton, L"Navigation");
    toolbar.AddButton(kPrint, CSharedIcons::GetIcon(5), kToolbarPushButton, L"Print");
    toolbar.AddButton(kLocked, CSharedIcons::GetIcon(7), kToolbarUncheckedButton, L"Lock");
    EXPECT_TRUE(toolbar.IsButtonChecked(kShowTree));

    Click(kShowTree); // before the controller: nothing
    EXPECT_TRUE(controller.actions.empty());
    EXPECT_FALSE(toolbar.IsButtonChecked(kShowTree));

    toolbar.SetController(&controller);
    for (int command : {kShowTree, kShowTree, kPrint, kLocked})
        Click(command);
    const std::vector<uitest::FiredAction> expected{
        {kShowTree, 0}, {kShowTree, 1}, {kPrint, 2}, {kLocked, 0}};
    EXPECT_EQ(expected, controller.actions);

    // A disabled button fires nothing; enabled again it does.
    controller.actions.clear();
    toolbar.EnableButton(kPrint, false);
    Click(kPrint);
    EXPECT_TRUE(controller.actions.empty());
    toolbar.EnableButton(kPrint, true);
    Click(kPrint);
    EXPECT_EQ((std::vector<uitest::FiredAction>{{kPrint, 2}}), controller.actions);

    toolbar.RemoveButton(kPrint);
    toolbar.RemoveButton(999);
    EXPECT_EQ(-1, toolbar.CommandToIndex(kPrint));
    EXPECT_EQ(2, toolbar.GetButtonCount());
}

TEST_F(ToolbarArea, TooltipsAreTheButtonsTextsCutAt255OrTheDisabledText) {
    toolbar.AddButton(kShowTree, CSharedIcons::GetIcon(20), kToolbarCheckedButton, L"Show or hide the tree");
    toolbar.AddButton(kPrint, CSharedIcons::GetIcon(5), 3, L"Print");
    const std::wstring longTip(300, L'x');
    toolbar.AddButton(kLocked, CSharedIcons::GetIcon(7), kToolbarPushButton, longTip);
    const std::wstring exact(255, L'y');
    toolbar.AddButton(13, CSharedIcons::GetIcon(8), kToolbarPushButton, exact);

    EXPECT_EQ(L"Show or hide the tree", ToolTipShown(kShowTree));
    EXPECT_FALSE(toolbar.IsButtonEnabled(kPrint)); // state 3: a push button without state bits
    EXPECT_EQ(kDisabledText, ToolTipShown(kPrint));
    EXPECT_EQ(longTip.substr(0, 255) + L"...", ToolTipShown(kLocked));
    EXPECT_EQ(exact, ToolTipShown(13));

    toolbar.EnableButton(kShowTree, false);
    EXPECT_EQ(kDisabledText, ToolTipShown(kShowTree));

    // An unknown command, as the host passes any request on; the text stays until the next request.
    NMTTDISPINFOW info{};
    info.hinst = reinterpret_cast<HINSTANCE>(1);
    ASSERT_TRUE(toolbar.GetToolTipText(999, &info));
    EXPECT_EQ(nullptr, info.hinst);
    EXPECT_EQ(kDisabledText, std::wstring(info.lpszText));
    EXPECT_FALSE(toolbar.GetToolTipText(999, nullptr));
}

TEST_F(ToolbarArea, PicturesThatCannotBeHadAddNoButton) {
    toolbar.AddButton(kShowTree, nullptr, kToolbarPushButton, L"No icon");
    toolbar.AddButtonFromFile(kPrint, L"/no/such/picture.bmp", kToolbarPushButton, L"No file");
    uitest::CTempFolder folder;
    const auto damaged = folder.Path() / "damaged.bmp";
    std::ofstream(damaged) << "BM not really";
    toolbar.AddButtonFromFile(kPrint, win32::WindowsPath(damaged.string()), kToolbarPushButton, L"Damaged");
    toolbar.AddButtonFromResource(kLocked, 999, kToolbarPushButton, L"No resource");
    EXPECT_EQ(0, toolbar.GetButtonCount());

    toolbar.AddButtonFromResource(kLocked, 301, kToolbarPushButton, L"Resource");
    toolbar.AddSeparator();
    toolbar.AddButton(kShowTree, CSharedIcons::GetIcon(20), kToolbarPushButton, L"Icon");
    EXPECT_EQ(3, toolbar.GetButtonCount());
    EXPECT_EQ(2, ImageList_GetImageCount(toolbar.GetImageList()));
    EXPECT_EQ(L"Resource", ToolTipShown(kLocked));

    // Without a window nothing is added and nothing fails.
    CToolbarArea unmade;
    unmade.AddButton(kShowTree, CSharedIcons::GetIcon(20), kToolbarPushButton, L"Icon");
    unmade.AddSeparator();
    unmade.AddButtonFromResource(kLocked, 301, kToolbarPushButton, L"Resource");
    EXPECT_FALSE(unmade.IsWindow());
}

TEST_F(ToolbarArea, ItSuperclassesTheToolbarUnderAClassOfItsOwnAndKeepsItsVisibilityFlag) {
    wchar_t name[64] = L"";
    GetClassNameW(toolbar, name, 64);
    EXPECT_NE(std::wstring(TOOLBARCLASSNAMEW), name);
    WNDCLASSEXW info{};
    EXPECT_TRUE(GetClassInfoExW(nullptr, name, &info));
    EXPECT_GT(toolbar.GetHeight(), 0);
    EXPECT_TRUE(toolbar.IsVisible());
    toolbar.SetVisible(false);
    EXPECT_FALSE(toolbar.IsVisible());
    EXPECT_TRUE(toolbar.IsWindowVisible()); // the controller hides the window
}

TEST_F(ToolbarArea, ASnapshotShowsACheckAndAPushButton) {
    toolbar.AddButton(kShowTree, CSharedIcons::GetIcon(20), kToolbarCheckedButton, L"Navigation");
    toolbar.AddSeparator();
    toolbar.AddButton(kPrint, CSharedIcons::GetIcon(5), kToolbarPushButton, L"Print");
    Pump();
    const std::wstring dump = ui::DumpWindowTree(parent);
    EXPECT_NE(std::wstring::npos, dump.find(L"10 checked")) << std::string(dump.begin(), dump.end());
    EXPECT_TRUE(ui::SaveSnapshotForPeople(parent, L"toolbar-area"));
}

} // namespace
