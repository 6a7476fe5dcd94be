#include "userinterface/identificationarea.h"
#include "userinterface/tests/AreaWindow.h"
#include "userinterface/tests/TempFolder.h"

#include "platform/ui/Input.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using uitest::ChildRect;

constexpr int kAreaWidth = 600;
// The test program's bitmap resource: 30 x 90, blue with a yellow band across the middle third.
constexpr UINT kTallResource = 301;
constexpr COLORREF kYellow = RGB(240, 200, 0);
constexpr COLORREF kBlue = RGB(30, 60, 200);
constexpr COLORREF kGreen = RGB(0, 160, 60);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The area's two picture statics, the device picture first.
HWND Picture(HWND area, int index) {
    std::vector<HWND> pictures;
    for (HWND child : uitest::Children(area))
        if ((::GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
            pictures.push_back(child);
    return pictures.size() == 2 ? pictures[index] : nullptr;
}

SIZE Size(const RECT& r) {
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// An identification area across a plain window, as the host places it.
class IdentificationArea : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, area.Create(top));
        height = area.GetHeight();
        limit = height - 6;
        area.MoveWindow(0, 0, kAreaWidth, height);
    }

    HWND Line(int id) { return area.GetDlgItem(id); }
    HWND Device() { return Picture(area, 0); }
    HWND Logo() { return Picture(area, 1); }
    std::wstring Bmp(const std::string& name, int width, int bmpHeight, COLORREF colour) {
        uitest::WriteBmp((folder.Path() / name).string(), width, bmpHeight, [=](int, int) { return colour; });
        return folder.File(name);
    }
    // What the fitting gives a picture of that size.
    SIZE Fitted(int width, int pictureHeight) const {
        const double ratio = static_cast<double>(pictureHeight) / limit;
        return SIZE{static_cast<int>(width / ratio), static_cast<int>(pictureHeight / ratio)};
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    uitest::CAreaWindow top{SIZE{kAreaWidth, 100}};
    CIdentificationArea area;
    ui::CRobot robot;
    uitest::CTempFolder folder;
    int height = 0;
    int limit = 0;
};

TEST_F(IdentificationArea, TheLinesStandFourPixelsApartBetweenThePictures) {
    struct Case {
        const char* name;
        int deviceWidth; // 0: no picture
        int logoWidth;
    };
    const Case cases[] = {{"no pictures", 0, 0}, {"device picture", 30, 0}, {"both pictures", 30, 50}};
    for (const Case& c : cases) {
        CIdentificationArea header;
        ASSERT_NE(nullptr, header.Create(top));
        header.MoveWindow(0, 0, kAreaWidth, height);
        if (c.deviceWidth)
            header.SetDeviceImageFile(Bmp("device.bmp", c.deviceWidth, 20, kBlue));
        if (c.logoWidth)
            header.SetLogoFile(Bmp("logo.bmp", c.logoWidth, 16, kGreen));
        EXPECT_TRUE(header.SetTitle(L"PT-01 & PT-02"));

        const int textX = c.deviceWidth + 20;
        const int textWidth = kAreaWidth - 40 - c.deviceWidth - c.logoWidth;
        const int lineHeight = Size(ChildRect(header.GetDlgItem(CIdentificationArea::IDC_TITLE))).cy;
        EXPECT_GT(lineHeight, 0);
        int y = 10;
        for (int id : {CIdentificationArea::IDC_TITLE, CIdentificationArea::IDC_SUBTITLE,
                       CIdentificationArea::IDC_INFO_LINE}) {
            const RECT line = ChildRect(header.GetDlgItem(id));
            EXPECT_EQ(textX, line.left) << c.name << " " << id;
            EXPECT_EQ(y, line.top) << c.name << " " << id;
            EXPECT_EQ(textWidth, line.right - line.left) << c.name << " " << id;
            EXPECT_EQ(lineHeight, line.bottom - line.top) << c.name << " " << id;
            y += lineHeight + 4;
        }
        if (c.logoWidth) {
            EXPECT_EQ(kAreaWidth - c.logoWidth - 3, ChildRect(Picture(header, 1)).left) << c.name;
        }
    }
}

TEST_F(IdentificationArea, APictureHigherThanTheAreaAllowsIsShownAtTheFittedSize) {
    ASSERT_GT(limit, 20);
    area.SetDeviceImageResource(kTallResource);
    const SIZE device = Size(ChildRect(Device()));
    EXPECT_EQ(Fitted(30, 90).cx, device.cx);
    EXPECT_EQ(Fitted(30, 90).cy, device.cy);
    EXPECT_EQ(3, ChildRect(Device()).left);
    EXPECT_EQ(3, ChildRect(Device()).top);

    area.SetLogoFile(Bmp("logo.bmp", 40, limit + 20, kGreen));
    EXPECT_EQ(Fitted(40, limit + 20).cx, Size(ChildRect(Logo())).cx);
    EXPECT_EQ(limit, Size(ChildRect(Logo())).cy);

    area.SetLogoFile(Bmp("small.bmp", 40, limit - 10, kGreen));
    EXPECT_EQ(40, Size(ChildRect(Logo())).cx);
    robot.PumpUntilIdle();

    // The fitted picture shows the whole of it: its band in the middle, blue above and below.
    uitest::CPicture picture(top);
    const int middle = 3 + device.cy / 2;
    EXPECT_EQ(kYellow, picture.At(3 + device.cx / 2, middle));
    EXPECT_EQ(kBlue, picture.At(3 + device.cx / 2, 4));
    EXPECT_EQ(kBlue, picture.At(3 + device.cx / 2, 3 + device.cy - 2));
}

TEST_F(IdentificationArea, APictureHandedInIsCopiedAndFitted) {
    CBitmap tall;
    {
        CClientDC screen(nullptr);
        tall.CreateCompatibleBitmap(screen, 40, 2 * limit);
        CDC dc;
        dc.CreateCompatibleDC(screen);
        const HBITMAP previous = dc.SelectBitmap(tall);
        const RECT all{0, 0, 40, 2 * limit};
        dc.FillSolidRect(&all, kGreen);
        dc.SelectBitmap(previous);
    }
    area.SetLogo(tall);
    tall.DeleteObject(); // the area's copy stays
    area.SetLogo(nullptr);
    EXPECT_EQ(20, Size(ChildRect(Logo())).cx);
    EXPECT_EQ(limit, Size(ChildRect(Logo())).cy);
    robot.PumpUntilIdle();
    const RECT logo = ChildRect(Logo());
    EXPECT_EQ(20 * limit, uitest::CPicture(top).Count(logo, kGreen));
}

TEST_F(IdentificationArea, APictureThatCannotBeLoadedLeavesItEmpty) {
    std::ofstream(folder.Path() / "damaged.bmp") << "BM";
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"missing file", [&] { area.SetDeviceImageFile(folder.File("missing.bmp")); }},
        {"damaged file", [&] { area.SetDeviceImageFile(folder.File("damaged.bmp")); }},
        {"unknown resource", [&] { area.SetDeviceImageResource(999); }},
    };
    for (const Case& c : cases) {
        area.SetDeviceImageFile(Bmp("device.bmp", 30, 20, kBlue));
        robot.PumpUntilIdle();
        ASSERT_EQ(30 * 20, uitest::CPicture(top).Count(ChildRect(Device()), kBlue)) << c.name;
        c.set();
        robot.PumpUntilIdle();
        EXPECT_EQ(0, uitest::CPicture(top).Count(ChildRect(Device()), kBlue)) << c.name;
        EXPECT_EQ(nullptr, reinterpret_cast<HANDLE>(::SendMessageW(Device(), STM_GETIMAGE, IMAGE_BITMAP, 0)))
            << c.name;
    }
}

TEST_F(IdentificationArea, OnlyTheTextLinesTakeTheWhiteBackground) {
    CClientDC dc(area);
    const LRESULT line = area.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(HDC(dc)),
                                          reinterpret_cast<LPARAM>(Line(CIdentificationArea::IDC_SUBTITLE)));
    ASSERT_NE(0, line);
    EXPECT_EQ(kWhite, ::GetBkColor(dc));
    LOGBRUSH brush{};
    ASSERT_NE(0, ::GetObjectW(reinterpret_cast<HGDIOBJ>(line), sizeof brush, &brush));
    EXPECT_EQ(kWhite, brush.lbColor);
    for (HWND picture : {Device(), Logo()})
        EXPECT_NE(line, area.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(HDC(dc)),
                                         reinterpret_cast<LPARAM>(picture)));
}

TEST_F(IdentificationArea, SnapshotShowsTheHeaderWithPictureLinesAndLogo) {
    top.MoveWindow(0, 0, kAreaWidth, height);
    area.SetDeviceImageResource(kTallResource);
    uitest::WriteBmp((folder.Path() / "brand.bmp").string(), 90, 30,
                     [](int x, int y) { return (x / 10 + y / 10) % 2 ? RGB(0, 90, 170) : RGB(250, 180, 0); });
    area.SetLogoFile(folder.File("brand.bmp"));
    area.SetTitle(L"PT-101 Pressure transmitter");
    area.SetSubtitle(L"Pressure & level");
    area.SetInfoLine(L"Korvane Instruments");
    robot.PumpUntilIdle();
    EXPECT_TRUE(ui::SaveSnapshotForPeople(top, L"identification-area"));
    const std::wstring tree = ui::DumpWindowTree(area);
    EXPECT_NE(std::wstring::npos, tree.find(L"Pressure & level")) << tree;
}

} // namespace
