#include "userinterface/actionarea.h"
#include "userinterface/tests/AreaWindow.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/TempFolder.h"

#include "common/UserInterfaceIds.h"
#include "platform/ui/Input.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using uitest::ChildRect;
using uitest::ChildWithText;

constexpr int kAreaWidth = 600;
constexpr COLORREF kKey = RGB(255, 0, 255);
constexpr COLORREF kRed = RGB(220, 0, 0);

// An action area across a plain window, as the host places it: the whole width, its own height.
class ActionArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, area.Create(top));
        height = area.GetHeight();
        area.MoveWindow(0, 0, kAreaWidth, height);
        robot.PumpUntilIdle();
    }

    HWND Button(const std::wstring& label) { return ChildWithText(area, label); }
    int ButtonsY() const { return height / 2 - 14; }
    // A bitmap file: a frame of the key colour, 2 pixels wide, around red.
    std::wstring Logo(int width, int logoHeight) {
        const std::string name = "logo" + std::to_string(width) + "x" + std::to_string(logoHeight) + ".bmp";
        uitest::WriteBmp((folder.Path() / name).string(), width, logoHeight, [=](int x, int y) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= logoHeight - 2;
            return frame ? kKey : kRed;
        });
        return folder.File(name);
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    uitest::CAreaWindow top{SIZE{kAreaWidth, 120}};
    CActionArea area;
    uitest::CRecordingController controller;
    ui::CRobot robot;
    uitest::CTempFolder folder;
    int height = 0;
};

TEST_F(ActionArea, RightHandButtonsStandInAddingOrderTenPixelsApartFromTheRightEdge) {
    ASSERT_GT(height, 20);
    EXPECT_TRUE(area.AddButton(ACTION_OK, L"OK", kActionButtonRight));
    EXPECT_TRUE(area.AddButton(ACTION_CANCEL, L"Cancel", kActionButtonRight));
    EXPECT_TRUE(area.AddButton(ACTION_APPLY, L"Apply", kActionButtonRight));

    const RECT ok = ChildRect(Button(L"OK"));
    EXPECT_EQ(kAreaWidth - 330, ok.left);
    EXPECT_EQ(ButtonsY(), ok.top);
    EXPECT_EQ(100, ok.right - ok.left);
    EXPECT_EQ(28, ok.bottom - ok.top);
    EXPECT_EQ(kAreaWidth - 220, ChildRect(Button(L"Cancel")).left);
    EXPECT_EQ(kAreaWidth - 110, ChildRect(Button(L"Apply")).left);

    // Removing one closes the gap; a wider area takes the buttons along.
    EXPECT_TRUE(area.RemoveButton(ACTION_CANCEL));
    EXPECT_EQ(nullptr, Button(L"Cancel"));
    EXPECT_EQ(kAreaWidth - 220, ChildRect(Button(L"OK")).left);
    area.MoveWindow(0, 0, kAreaWidth + 50, height);
    EXPECT_EQ(kAreaWidth + 50 - 110, ChildRect(Button(L"Apply")).left);
}

TEST_F(ActionArea, LeftHandButtonsStartAfterTheLogo) {
    struct Case {
        const char* name;
        int logoWidth; // 0: none
        int firstX;
    };
    for (const Case& c : {Case{"no logo", 0, 10}, Case{"logo 100 wide", 100, 123}}) {
        CActionArea left;
        ASSERT_NE(nullptr, left.Create(top));
        left.MoveWindow(0, 0, kAreaWidth, height);
        if (c.logoWidth) {
            ASSERT_TRUE(left.SetLogo(Logo(c.logoWidth, 10))) << c.name;
        }
        left.AddButton(1, L"Help", kActionButtonLeft);
        left.AddButton(2, L"Print", kActionButtonLeft);
        left.AddButton(ACTION_OK, L"OK", kActionButtonRight);
        EXPECT_EQ(c.firstX, ChildRect(ChildWithText(left, L"Help")).left) << c.name;
        EXPECT_EQ(c.firstX + 110, ChildRect(ChildWithText(left, L"Print")).left) << c.name;
        EXPECT_EQ(kAreaWidth - 110, ChildRect(ChildWithText(left, L"OK")).left) << c.name;
    }
}

TEST_F(ActionArea, UnknownOrRepeatedActionIdsChangeNothing) {
    ASSERT_TRUE(area.AddButton(ACTION_OK, L"OK", kActionButtonRight));
    EXPECT_FALSE(area.AddButton(ACTION_OK, L"Again", kActionButtonLeft));
    EXPECT_EQ(1u, uitest::Children(area).size());

    EXPECT_FALSE(area.RemoveButton(ACTION_APPLY));
    EXPECT_FALSE(area.SetButtonText(L"Close", ACTION_APPLY));
    area.EnableButton(ACTION_APPLY, false);
    EXPECT_TRUE(::IsWindowEnabled(Button(L"OK")));

    EXPECT_TRUE(area.SetButtonText(L"Close", ACTION_OK));
    area.EnableButton(ACTION_OK, false);
    EXPECT_FALSE(::IsWindowEnabled(Button(L"Close")));
    area.EnableAllButtons(true);
    EXPECT_TRUE(::IsWindowEnabled(Button(L"Close")));
}

TEST_F(ActionArea, AClickFiresOneActionEventOnceAControllerIsSet) {
    area.AddButton(ACTION_OK, L"OK", kActionButtonRight);
    area.AddButton(ACTION_APPLY, L"Apply", kActionButtonRight);
    robot.Click(Button(L"Apply"));
    robot.PumpUntilIdle();
    EXPECT_TRUE(controller.calls.empty());

    area.SetController(&controller);
    robot.Click(Button(L"Apply"));
    robot.PumpUntilIdle();
    EXPECT_EQ((std::vector<uitest::FiredAction>{{ACTION_APPLY, 2}}), controller.actions);

    HELPINFO help{sizeof(HELPINFO), 0, 0, nullptr, 4711, {0, 0}};
    area.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(std::vector<std::wstring>{L"OnHelpRequest -1 4711"}, controller.Calls(L"OnHelpRequest"));
}

TEST_F(ActionArea, ATallLogoIsDrawnScaledToFitWithItsCornerColourTransparent) {
    const int maxHeight = height - 20;
    ASSERT_TRUE(area.SetLogo(Logo(80, 2 * maxHeight)));
    area.AddButton(ACTION_OK, L"OK", kActionButtonRight);
    area.AddButton(1, L"Help", kActionButtonLeft);
    EXPECT_EQ(40 + 13 + 10, ChildRect(Button(L"Help")).left);
    robot.PumpUntilIdle();

    uitest::CPicture picture(top);
    const COLORREF background = picture.At(5, 5);
    const RECT logo{10, 10, 50, 10 + maxHeight};
    EXPECT_EQ(kRed, picture.At(30, 10 + maxHeight / 2));
    EXPECT_EQ(background, picture.At(10, 10)); // the key colour lets the background through
    EXPECT_EQ(0, picture.Count(logo, kKey));
    EXPECT_EQ(0, picture.Count(RECT{50, 10, 60, 10 + maxHeight}, kRed)); // half of 80 wide
    EXPECT_EQ(0, picture.Count(RECT{10, 10 + maxHeight, 50, height}, kRed));
}

TEST_F(ActionArea, ALogoFileThatCannotBeReadKeepsTheLogoShown) {
    ASSERT_TRUE(area.SetLogo(Logo(100, 10)));
    std::ofstream(folder.Path() / "damaged.bmp") << "BM and nothing else";
    EXPECT_FALSE(area.SetLogo(folder.File("missing.bmp")));
    EXPECT_FALSE(area.SetLogo(folder.File("damaged.bmp")));
    robot.PumpUntilIdle();
    {
        // In its place before any button is.
        uitest::CPicture picture(top);
        EXPECT_EQ(kRed, picture.At(60, 15));
        EXPECT_EQ(0, picture.Count(RECT{0, 0, 10, 10}, kRed));
    }
    area.AddButton(1, L"Help", kActionButtonLeft);
    EXPECT_EQ(123, ChildRect(Button(L"Help")).left);
}

TEST_F(ActionArea, ACaptionTakesThePlaceOfTheLogoInItsColour) {
    ASSERT_TRUE(area.SetLogo(Logo(100, 10)));
    LOGFONTW font{};
    wcscpy(font.lfFaceName, L"MS Shell Dlg");
    font.lfWeight = 700;
    const COLORREF blue = RGB(0, 0, 160);
    EXPECT_TRUE(area.SetCaption(L"Korvane", font, blue));
    area.AddButton(1, L"Help", kActionButtonLeft);
    robot.PumpUntilIdle();

    const int helpX = ChildRect(Button(L"Help")).left;
    EXPECT_GT(helpX, 13 + 10 + 10);
    uitest::CPicture picture(top);
    EXPECT_EQ(0, picture.Count(RECT{10, 10, 110, 20}, kRed));
    // The caption's place starts 10 from the left and ends 13 before the button.
    EXPECT_GT(picture.Count(RECT{10, 10, helpX - 13, height - 10}, blue), 10);
    EXPECT_EQ(0, picture.Count(RECT{helpX - 13, 0, helpX, height}, blue));

    // An empty caption takes no room.
    area.SetCaption(L"", font, blue);
    area.MoveWindow(0, 0, kAreaWidth, height);
    EXPECT_EQ(10, ChildRect(Button(L"Help")).left);
}

TEST_F(ActionArea, SnapshotShowsButtonsBesideTheLogo) {
    uitest::WriteBmp((folder.Path() / "brand.bmp").string(), 90, 24, [](int x, int y) {
        if (x < 1 || y < 1 || x > 87 || y > 21)
            return RGB(255, 255, 255);
        return (x / 10 + y / 8) % 2 ? RGB(0, 90, 170) : RGB(250, 180, 0);
    });
    ASSERT_TRUE(area.SetLogo(folder.File("brand.bmp")));
    area.AddButton(11, L"Print", kActionButtonLeft);
    area.AddButton(ACTION_OK, L"OK", kActionButtonRight);
    area.AddButton(ACTION_CANCEL, L"Cancel", kActionButtonRight);
    area.AddButton(ACTION_APPLY, L"Apply", kActionButtonRight);
    area.EnableButton(ACTION_APPLY, false);
    top.MoveWindow(0, 0, kAreaWidth, height);
    robot.PumpUntilIdle();
    EXPECT_TRUE(ui::SaveSnapshotForPeople(top, L"action-area"));
    const std::wstring tree = ui::DumpWindowTree(area);
    for (const wchar_t* label : {L"Print", L"OK", L"Cancel", L"Apply"})
        EXPECT_NE(std::wstring::npos, tree.find(label)) << tree;
}

} // namespace
