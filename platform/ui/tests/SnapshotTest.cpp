#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// Paints a red square at (2, 2) of 6 x 6 over its class background.
LRESULT SquareProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH red = CreateSolidBrush(kRed);
        RECT r{2, 2, 8, 8};
        FillRect(dc, &r, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClasses() {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(nullptr, L"DtmSnapshotFace", &wc))
        return;
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = L"DtmSnapshotFace";
    RegisterClassExW(&wc);
    wc.lpfnWndProc = &SquareProc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"DtmSnapshotSquare";
    RegisterClassExW(&wc);
}

// A 40 x 30 dialog face at (100, 100) with a square child at (5, 5), one hanging out at the
// bottom right corner, and a hidden one over the first.
class SnapshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterClasses();
        top = CreateWindowExW(0, L"DtmSnapshotFace", L"Snapshot", WS_POPUP | WS_VISIBLE, 100, 100, 40, 30,
                              nullptr, nullptr, nullptr, nullptr);
        square = CreateWindowExW(0, L"DtmSnapshotSquare", L"", WS_CHILD | WS_VISIBLE, 5, 5, 10, 10, top,
                                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
        outside = CreateWindowExW(0, L"DtmSnapshotSquare", L"", WS_CHILD | WS_VISIBLE, 30, 20, 20, 20, top,
                                  reinterpret_cast<HMENU>(2), nullptr, nullptr);
        hidden = CreateWindowExW(0, L"DtmSnapshotFace", L"", WS_CHILD, 0, 0, 40, 30, top,
                                 reinterpret_cast<HMENU>(3), nullptr, nullptr);
        folder = fs::temp_directory_path() / ("dtm_snapshot_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        DestroyWindow(top);
        fs::remove_all(folder);
    }
    std::wstring PathOf(const char* name) { return win32::WindowsPath((folder / name).string()); }

    HWND top = nullptr, square = nullptr, outside = nullptr, hidden = nullptr;
    fs::path folder;
};

std::vector<COLORREF> ReadPng(const fs::path& path, int* width, int* height) {
    std::vector<COLORREF> pixels;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
        return pixels;
    *width = int(image.width);
    *height = int(image.height);
    for (size_t i = 0; i + 2 < buffer.size(); i += 3)
        pixels.push_back(RGB(buffer[i], buffer[i + 1], buffer[i + 2]));
    return pixels;
}

// A group box lies over the controls it frames; only its frame and label may hide them.
TEST_F(SnapshotTest, AGroupBoxLetsTheControlsItFramesShowThrough) {
    // Its label lies above the square's red, its frame around it.
    HWND box = CreateWindowExW(0, L"Button", L"G", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 0, -8, 40, 30, top,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, box);
    SetWindowPos(box, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HBITMAP shot = ui::RenderWindow(top);
    ASSERT_NE(nullptr, shot);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    EXPECT_EQ(kRed, GetPixel(dc, 12, 12));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
}

TEST_F(SnapshotTest, ChildrenPaintOverTheirParentClippedToIt) {
    HBITMAP shot = ui::RenderWindow(top);
    ASSERT_NE(nullptr, shot);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, shot);
    struct CCase {
        POINT at;
        COLORREF expected;
    };
    const CCase cases[] = {
        {{0, 0}, GetSysColor(COLOR_BTNFACE)},   // the parent's class brush
        {{5, 5}, RGB(255, 255, 255)},           // the child's background
        {{7, 7}, kRed},                         // what the child painted
        {{31, 21}, RGB(255, 255, 255)},         // the other child, up to the parent's edge
        {{39, 29}, RGB(255, 255, 255)},         //
        {{20, 20}, GetSysColor(COLOR_BTNFACE)}, // the hidden child is not drawn
    };
    for (const CCase& c : cases)
        EXPECT_EQ(c.expected, GetPixel(dc, c.at.x, c.at.y)) << c.at.x << "," << c.at.y;
    BITMAP info{};
    GetObjectW(shot, sizeof info, &info);
    EXPECT_EQ(40, info.bmWidth);
    EXPECT_EQ(30, info.bmHeight);

    // The PNG holds the same pixels.
    ASSERT_TRUE(ui::SaveBitmapPng(shot, PathOf("tree.png").c_str())) << GetLastError();
    int w = 0, h = 0;
    auto pixels = ReadPng(folder / "tree.png", &w, &h);
    ASSERT_EQ(40 * 30, int(pixels.size()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(GetPixel(dc, x, y), pixels[size_t(y) * w + x]) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(shot);
}

TEST_F(SnapshotTest, APngThatCannotBeWrittenFailsWithItsReasonAndLeavesNothing) {
    EXPECT_FALSE(ui::SaveWindowPng(top, PathOf("missing/tree.png").c_str()));
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, GetLastError());
    fs::create_directories(folder / "taken.png");
    EXPECT_FALSE(ui::SaveWindowPng(top, PathOf("taken.png").c_str()));
    EXPECT_NE(0u, GetLastError());
    std::vector<fs::path> left;
    for (auto& e : fs::directory_iterator(folder))
        left.push_back(e.path().filename());
    EXPECT_EQ(std::vector<fs::path>{"taken.png"}, left);
    EXPECT_FALSE(ui::SaveBitmapPng(nullptr, PathOf("x.png").c_str()));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
}

TEST_F(SnapshotTest, SnapshotsForPeopleGoWhereTheEnvironmentSays) {
    ::unsetenv("DTM_UI_SNAPSHOT_DIR");
    EXPECT_TRUE(ui::SaveSnapshotForPeople(top, L"settings"));
    EXPECT_TRUE(fs::is_empty(folder));
    ::setenv("DTM_UI_SNAPSHOT_DIR", folder.c_str(), 1);
    EXPECT_TRUE(ui::SaveSnapshotForPeople(top, L"settings"));
    ::unsetenv("DTM_UI_SNAPSHOT_DIR");
    EXPECT_TRUE(fs::exists(folder / "settings.png"));
}

TEST_F(SnapshotTest, TheDumpShowsOneLinePerWindow) {
    SetFocus(square);
    std::wstring dump = ui::DumpWindowTree(top);
    EXPECT_EQ(std::wstring(
                  L"DtmSnapshotFace id=0 \"Snapshot\" style=0x90000000 ex=0x00000000 rect=(100,100 40x30) "
                  L"visible enabled\n"
                  L"  DtmSnapshotSquare id=1 \"\" style=0x50000000 ex=0x00000000 rect=(5,5 10x10) visible "
                  L"enabled focused\n"
                  L"  DtmSnapshotSquare id=2 \"\" style=0x50000000 ex=0x00000000 rect=(30,20 20x20) visible "
                  L"enabled\n"
                  L"  DtmSnapshotFace id=3 \"\" style=0x40000000 ex=0x00000000 rect=(0,0 40x30) hidden "
                  L"enabled\n"),
              dump);
}

TEST_F(SnapshotTest, DefaultsDrawTheClassBrushAndAnswerControlColours) {
    HDC dc = GetDC(hidden);
    EXPECT_EQ(1, SendMessageW(top, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(dc, 3, 3));
    LRESULT brush =
        SendMessageW(top, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(square));
    EXPECT_EQ(reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)), brush);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetBkColor(dc));
    ReleaseDC(hidden, dc);
    // Painting through the queue validates.
    InvalidateRect(top, nullptr, TRUE);
    MSG msg{};
    for (int i = 0; i < 10 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessageW(&msg);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, FALSE));
    EXPECT_FALSE(GetUpdateRect(square, nullptr, FALSE));
}

TEST_F(SnapshotTest, ObjectCountsFollowCreationAndDeletion) {
    DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    HFONT font = CreateFontW(-12, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    HWND w =
        CreateWindowExW(0, L"DtmSnapshotFace", L"", WS_CHILD, 0, 0, 1, 1, top, nullptr, nullptr, nullptr);
    EXPECT_EQ(gdi + 1, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    EXPECT_EQ(user + 1, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    DeleteObject(font);
    DestroyWindow(w);
    EXPECT_EQ(gdi, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    EXPECT_EQ(user, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

TEST_F(SnapshotTest, TheCursorIsRememberedForTheWindowUnderThePointer) {
    HCURSOR sizeWe = LoadCursorW(nullptr, IDC_SIZEWE);
    ASSERT_NE(nullptr, sizeWe);
    EXPECT_EQ(sizeWe, LoadCursorW(nullptr, IDC_SIZEWE));
    EXPECT_NE(sizeWe, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(nullptr, LoadCursorW(nullptr, MAKEINTRESOURCEW(5)));
    win32::InjectMouse(WM_MOUSEMOVE, POINT{110, 110});
    SetCursor(sizeWe);
    EXPECT_EQ(sizeWe, GetCursor());
    EXPECT_EQ(sizeWe, ui::WindowCursor(top));
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

} // namespace
