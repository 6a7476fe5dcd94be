#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the seam tells, and the pixels of each repainted region.
class CBackendDouble : public ui::IPresentationBackend {
public:
    void Shown(HWND) override { events.push_back(L"shown"); }
    void Hidden(HWND) override { events.push_back(L"hidden"); }
    void Moved(HWND, POINT p) override {
        events.push_back(L"moved " + std::to_wstring(p.x) + L"," + std::to_wstring(p.y));
    }
    void Resized(HWND, SIZE s) override {
        events.push_back(L"resized " + std::to_wstring(s.cx) + L"x" + std::to_wstring(s.cy));
    }
    void Destroyed(HWND) override { events.push_back(L"destroyed"); }
    void Repainted(HWND window, const RECT& region) override {
        ++repaints;
        std::vector<uint32_t> pixels;
        ui::ReadSurface(window, region, &pixels);
        lastRegion = region;
        lastPixels = pixels;
    }
    void CaptionChanged(HWND, const std::wstring& caption) override {
        events.push_back(L"caption " + caption);
    }
    void CursorChanged(HWND, HCURSOR cursor) override { cursors.push_back(cursor); }

    std::vector<std::wstring> events;
    std::vector<HCURSOR> cursors;
    int repaints = 0;
    RECT lastRegion{};
    std::vector<uint32_t> lastPixels;
};

enum : int { IDC_LOCAL = 100, IDC_TAG };
const ui::DialogTemplate kDialog{
    WS_POPUP | DS_SETFONT,
    0,
    20,
    20,
    120,
    60,
    L"Device",
    8,
    L"MS Shell Dlg",
    {
        {L"Button", L"Local", IDC_LOCAL, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 10},
        {L"Edit", L"", IDC_TAG, WS_TABSTOP | WS_BORDER | WS_VISIBLE, 0, 7, 22, 80, 12},
        {L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 60, 40, 50, 14},
    }};

std::vector<std::pair<int, WORD>> g_commands;

INT_PTR DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_COMMAND) {
        g_commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDCANCEL)
            DestroyWindow(dlg);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

TEST(Presentation, ABackendSeesTheDialogAndItsInputActsAsTheRobots) {
    CBackendDouble backend;
    ui::SetPresentationBackend(&backend);
    g_commands.clear();
    HWND dlg = ui::CreateDialogFromTemplate(win32::ThisModule(), kDialog, nullptr, &DialogProc, 0);
    ASSERT_NE(nullptr, dlg);
    ShowWindow(dlg, SW_SHOW);
    ui::CRobot robot;
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    MoveWindow(dlg, 50, 60, 180, 98, TRUE);
    SetWindowTextW(dlg, L"PT-101");
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    EXPECT_EQ((std::vector<std::wstring>{L"shown", L"moved 50,60", L"resized 180x98", L"caption PT-101"}),
              backend.events);

    // What it repainted is what a snapshot shows.
    EXPECT_GT(backend.repaints, 0);
    HBITMAP shot = ui::RenderWindow(dlg);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    RECT all{0, 0, 180, 98};
    std::vector<uint32_t> shown;
    ASSERT_TRUE(ui::ReadSurface(dlg, all, &shown));
    ASSERT_EQ(180u * 98u, shown.size());
    for (int y = 0; y < 98; y += 7)
        for (int x = 0; x < 180; x += 5)
            ASSERT_EQ(GetPixel(dc, x, y),
                      RGB(shown[y * 180 + x] >> 16, shown[y * 180 + x] >> 8, shown[y * 180 + x]))
                << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);

    // A click, typed text, Tab and a resize through the seam's input.
    robot.Click(GetDlgItem(dlg, IDC_LOCAL));
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    EXPECT_EQ(BST_CHECKED, SendDlgItemMessageW(dlg, IDC_LOCAL, BM_GETCHECK, 0, 0));
    ASSERT_FALSE(g_commands.empty());
    EXPECT_EQ(std::make_pair(int(IDC_LOCAL), BN_CLICKED), g_commands.back());
    robot.Press(dlg, VK_TAB);
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    EXPECT_EQ(GetDlgItem(dlg, IDC_TAG), GetFocus());
    robot.Type(dlg, L"PT-7");
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    wchar_t text[16] = {};
    GetDlgItemTextW(dlg, IDC_TAG, text, 16);
    EXPECT_EQ(std::wstring(L"PT-7"), text);
    RECT edit{};
    GetWindowRect(GetDlgItem(dlg, IDC_TAG), &edit);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&edit), 2);
    EXPECT_TRUE(EqualRect(&edit, &backend.lastRegion)); // the edit repainted its own part

    ShowWindow(dlg, SW_HIDE);
    ShowWindow(dlg, SW_SHOW);
    backend.events.erase(backend.events.begin(), backend.events.end() - 2);
    EXPECT_EQ((std::vector<std::wstring>{L"hidden", L"shown"}), backend.events);

    backend.events.clear();
    ui::InputEvent resize;
    resize.kind = ui::InputEvent::Kind::Resize;
    resize.size = SIZE{200, 120};
    EXPECT_TRUE(ui::PostInput(dlg, resize));
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    EXPECT_EQ(std::vector<std::wstring>{L"resized 200x120"}, backend.events);

    // The cursor set over the dialog, then a close.
    ui::InputEvent move;
    move.point = POINT{10, 10};
    ui::PostInput(dlg, move);
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_EQ(std::vector<HCURSOR>{LoadCursorW(nullptr, IDC_SIZEWE)}, backend.cursors);
    ui::InputEvent close;
    close.kind = ui::InputEvent::Kind::Close;
    ui::PostInput(dlg, close);
    ASSERT_TRUE(robot.PumpUntilIdle(dlg));
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_EQ(IDCANCEL, g_commands.back().first);
    EXPECT_EQ(L"destroyed", backend.events.back());
    ui::SetPresentationBackend(nullptr);
    EXPECT_FALSE(ui::PostInput(dlg, close));
}

} // namespace
