#include "platform/ui/Gdi.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A memory DC with a bitmap of its own, white.
class Canvas {
public:
    Canvas(int cx, int cy)
        : dc(CreateCompatibleDC(nullptr)), bitmap(CreateCompatibleBitmap(nullptr, cx, cy)) {
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, cx, cy};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

TEST(Gdi, FillsRectanglesAndLinesWithTheirEdgesWhereWindowsPutsThem) {
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 2, 5, 5};
    FillRect(c.dc, &r, red);
    EXPECT_EQ(kRed, GetPixel(c.dc, 2, 2));
    EXPECT_EQ(kRed, GetPixel(c.dc, 4, 4));
    EXPECT_EQ(kWhite, GetPixel(c.dc, 5, 5)); // right and bottom are outside
    // A system colour index + 1 is a brush too.
    RECT face{10, 0, 12, 2};
    FillRect(c.dc, &face, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_BTNFACE + 1)));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), GetPixel(c.dc, 10, 0));

    // Rectangle: outlined with the pen, filled with the brush.
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ oldPen = SelectObject(c.dc, blue);
    HGDIOBJ oldBrush = SelectObject(c.dc, red);
    Rectangle(c.dc, 10, 10, 15, 15);
    EXPECT_EQ(kBlue, GetPixel(c.dc, 10, 10));
    EXPECT_EQ(kBlue, GetPixel(c.dc, 14, 14));
    EXPECT_EQ(kRed, GetPixel(c.dc, 12, 12));
    EXPECT_EQ(kWhite, GetPixel(c.dc, 15, 15));
    // LineTo leaves out its last point.
    MoveToEx(c.dc, 0, 18, nullptr);
    LineTo(c.dc, 5, 18);
    EXPECT_EQ(kBlue, GetPixel(c.dc, 4, 18));
    EXPECT_EQ(kWhite, GetPixel(c.dc, 5, 18));

    // What is selected is not deleted.
    EXPECT_FALSE(DeleteObject(blue));
    EXPECT_EQ(blue, SelectObject(c.dc, oldPen));
    EXPECT_EQ(red, SelectObject(c.dc, oldBrush));
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(CLR_INVALID, GetPixel(c.dc, 20, 0));
    EXPECT_EQ(CLR_INVALID, GetPixel(reinterpret_cast<HDC>(0x44), 0, 0));
}

TEST(Gdi, BlitsCopyStretchAndLeaveOutTheTransparentColour) {
    Canvas src(2, 2);
    SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
    SetPixel(src.dc, 1, 1, RGB(0, 0, 0)); // a 2 x 2 checkerboard of black and white
    Canvas dst(8, 8);
    BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dst.dc, 1, 1));
    EXPECT_EQ(kWhite, GetPixel(dst.dc, 2, 1));

    // Halftone averages what falls under a pixel; the other modes take the nearest.
    StretchBlt(dst.dc, 4, 4, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dst.dc, 4, 4));
    SetStretchBltMode(dst.dc, HALFTONE);
    StretchBlt(dst.dc, 5, 4, 1, 1, src.dc, 0, 0, 2, 2, SRCCOPY);
    EXPECT_EQ(RGB(128, 128, 128), GetPixel(dst.dc, 5, 4));
    StretchBlt(dst.dc, 0, 4, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY); // larger: each source pixel twice
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dst.dc, 1, 5));
    EXPECT_EQ(kWhite, GetPixel(dst.dc, 2, 5));

    Canvas keyed(8, 8);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT all{0, 0, 8, 8};
    FillRect(keyed.dc, &all, red);
    TransparentBlt(keyed.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, kWhite);
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(keyed.dc, 0, 0));
    EXPECT_EQ(kRed, GetPixel(keyed.dc, 2, 0)); // white was left out
    DeleteObject(red);
}

TEST(Gdi, DibSectionBitsAreThePixels) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 4;
    bi.bmiHeader.biHeight = -2; // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(nullptr, b);
    static_cast<uint32_t*>(bits)[5] = 0xFF102030;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_EQ(RGB(0x10, 0x20, 0x30), GetPixel(dc, 1, 1));
    BITMAP info{};
    ASSERT_EQ(static_cast<int>(sizeof info), GetObjectW(b, sizeof info, &info));
    EXPECT_EQ(4, info.bmWidth);
    EXPECT_EQ(2, info.bmHeight);
    EXPECT_EQ(32, info.bmBitsPixel);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    bi.bmiHeader.biBitCount = 8;
    EXPECT_EQ(nullptr, CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    EXPECT_EQ(nullptr, CreateCompatibleBitmap(nullptr, 1 << 20, 1 << 20)); // no allocation tried
}

TEST(Gdi, ViewportAndClipMoveAndLimitDrawing) {
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    SetViewportOrgEx(c.dc, 3, 3, nullptr);
    IntersectClipRect(c.dc, 0, 0, 2, 2);
    RECT big{-10, -10, 10, 10};
    FillRect(c.dc, &big, red);
    SetViewportOrgEx(c.dc, 0, 0, nullptr);
    EXPECT_EQ(kRed, GetPixel(c.dc, 3, 3));
    EXPECT_EQ(kRed, GetPixel(c.dc, 4, 4));
    EXPECT_EQ(CLR_INVALID, GetPixel(c.dc, 5, 5)); // outside the clip
    DeleteObject(red);
}

TEST(SystemValues, ClassicColoursMetricsAndTheDesktop) {
    EXPECT_EQ(RGB(212, 208, 200), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(RGB(255, 255, 255), GetSysColor(COLOR_WINDOW));
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(face, GetSysColorBrush(COLOR_BTNFACE)); // never deleted
    EXPECT_EQ(1280, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(1024, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(4, GetSystemMetrics(SM_CXDOUBLECLK));
    EXPECT_EQ(96, GetDeviceCaps(nullptr, LOGPIXELSY));

    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    LOGFONTW gui{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    EXPECT_EQ(0, std::memcmp(&gui, &ncm.lfMessageFont, sizeof gui));
    ncm.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &ncm, 0));
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(1280, work.right);
    EXPECT_LT(work.bottom, 1024);

    EXPECT_EQ(nullptr, MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL));
    HMONITOR m = MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONEAREST);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(m, MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONULL));
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoW(m, &mi));
    EXPECT_EQ(1024, mi.rcMonitor.bottom);
    EXPECT_EQ(work.bottom, mi.rcWork.bottom);
    EXPECT_EQ(MONITORINFOF_PRIMARY, mi.dwFlags);
}

} // namespace
