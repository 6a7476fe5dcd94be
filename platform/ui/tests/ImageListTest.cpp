#include "platform/ui/ImageList.h"
#include "platform/ui/Image.h"
#include "platform/win32/Error.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC with a bitmap of the size, filled with the colour (CLR_NONE: left clear).
struct CCanvas {
    CCanvas(int cx, int cy, COLORREF fill) {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, cx, cy);
        old = SelectObject(dc, bitmap);
        if (fill != CLR_NONE)
            Fill(RECT{0, 0, cx, cy}, fill);
    }
    ~CCanvas() {
        SelectObject(dc, old);
        DeleteDC(dc);
        if (bitmap)
            DeleteObject(bitmap);
    }
    void Fill(RECT r, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    // Lets go of the bitmap so that it can be added to a list.
    HBITMAP Release() {
        SelectObject(dc, old);
        HBITMAP b = bitmap;
        bitmap = nullptr;
        return b;
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// A 16 x 16 icon: a red square (4, 4)-(12, 12), the rest transparent by its alpha.
HICON RedSquareIcon() {
    CCanvas color(16, 16, CLR_NONE);
    color.Fill(RECT{4, 4, 12, 12}, kRed);
    ICONINFO info{TRUE, 0, 0, nullptr, color.Release()};
    HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    return icon;
}

TEST(ImageListTest, IconsAppendReplaceAndRemoveByIndex) {
    CImageListManaged list;
    ASSERT_NE(nullptr, list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 2));
    HICON icon = RedSquareIcon();
    EXPECT_EQ(0, list.AddIcon(icon));
    EXPECT_EQ(1, list.ReplaceIcon(-1, icon));
    EXPECT_EQ(2, list.AddIcon(icon));
    EXPECT_EQ(0, list.ReplaceIcon(0, icon));
    EXPECT_EQ(-1, list.ReplaceIcon(3, icon));
    EXPECT_EQ(-1, list.ReplaceIcon(-2, icon));
    EXPECT_EQ(-1, list.AddIcon(nullptr));
    EXPECT_EQ(3, list.GetImageCount());
    EXPECT_TRUE(list.Remove(1));
    EXPECT_FALSE(list.Remove(2));
    EXPECT_EQ(2, list.GetImageCount());
    EXPECT_TRUE(list.RemoveAll());
    EXPECT_EQ(0, list.GetImageCount());
    int cx = 0, cy = 0;
    EXPECT_TRUE(list.GetIconSize(cx, cy));
    EXPECT_EQ(16, cx);
    EXPECT_EQ(16, cy);
    DestroyIcon(icon);
}

TEST(ImageListTest, ADestroyedListIsNotReachedAgain) {
    HIMAGELIST first = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4);
    ASSERT_TRUE(ImageList_Destroy(first));
    HIMAGELIST second = ImageList_Create(16, 15, ILC_COLOR32 | ILC_MASK, 4, 4);
    EXPECT_NE(first, second);
    HICON icon = RedSquareIcon();
    EXPECT_EQ(-1, ImageList_AddIcon(first, icon));
    EXPECT_FALSE(ImageList_Destroy(first));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(0, ImageList_AddIcon(second, icon));
    int cx = 0, cy = 0;
    EXPECT_FALSE(ImageList_GetIconSize(first, &cx, &cy));
    EXPECT_EQ(nullptr, ImageList_Create(0, 16, ILC_COLOR32, 1, 1));
    EXPECT_EQ(nullptr, ImageList_Create(16, 1000, ILC_COLOR32, 1, 1));
    ImageList_Destroy(second);
    DestroyIcon(icon);
}

// Two 4 x 4 images side by side, blue with a black corner pixel at (0, 0) of each.
HBITMAP TwoImageStrip() {
    CCanvas strip(8, 4, kBlue);
    strip.Fill(RECT{0, 0, 1, 1}, kBlack);
    strip.Fill(RECT{4, 0, 5, 1}, kBlack);
    return strip.Release();
}

TEST(ImageListTest, BitmapsAddOneImagePerWidthAndKeepTheirTransparency) {
    HBITMAP strip = TwoImageStrip();
    CCanvas mask(8, 4, kBlack);
    mask.Fill(RECT{3, 3, 4, 4}, kWhite); // the bottom right pixel of the first image
    HBITMAP maskBitmap = mask.Release();
    struct Case {
        const char* name;
        bool masked;           // AddMasked with black, else Add with the mask bitmap
        COLORREF corner, last; // what shows at (0, 0) and (3, 3) of the first image on white
    };
    for (const Case& c : {Case{"colour key", true, kWhite, kBlue}, Case{"mask", false, kBlack, kWhite}}) {
        SCOPED_TRACE(c.name);
        CImageListManaged list;
        list.Create(4, 4, ILC_COLOR32 | ILC_MASK, 4, 4);
        EXPECT_EQ(0, c.masked ? list.Add(strip, kBlack) : list.Add(strip, maskBitmap));
        EXPECT_EQ(2, list.GetImageCount());
        CCanvas target(10, 10, kWhite);
        EXPECT_TRUE(list.Draw(target.dc, 0, 2, 3, ILD_NORMAL));
        EXPECT_EQ(c.corner, GetPixel(target.dc, 2, 3));
        EXPECT_EQ(kBlue, GetPixel(target.dc, 3, 3));
        EXPECT_EQ(c.last, GetPixel(target.dc, 5, 6));
        EXPECT_EQ(kWhite, GetPixel(target.dc, 6, 7)); // outside the image
        EXPECT_FALSE(list.Draw(target.dc, 2, 0, 0, ILD_NORMAL));
    }
    // Narrower than one image: nothing to add.
    CImageListManaged wide;
    wide.Create(16, 4, ILC_COLOR32, 1, 1);
    EXPECT_EQ(-1, wide.Add(strip, kBlack));
    EXPECT_EQ(-1, wide.Add(nullptr, kBlack));
    DeleteObject(strip);
    DeleteObject(maskBitmap);
}

TEST(ImageListTest, DrawingShowsAnIconThroughItsMaskOrTheBackgroundColour) {
    CImageListManaged list;
    list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON icon = RedSquareIcon();
    list.AddIcon(icon);
    DestroyIcon(icon); // the list keeps its own copy
    CCanvas target(20, 20, kWhite);
    EXPECT_TRUE(list.Draw(target.dc, 0, 0, 0, ILD_NORMAL));
    EXPECT_EQ(kRed, GetPixel(target.dc, 4, 4));
    EXPECT_EQ(kWhite, GetPixel(target.dc, 3, 3));

    EXPECT_EQ(CLR_NONE, list.SetBkColor(kBlue));
    list.Draw(target.dc, 0, 0, 0, ILD_NORMAL);
    EXPECT_EQ(kBlue, GetPixel(target.dc, 3, 3));
    target.Fill(RECT{0, 0, 20, 20}, kWhite);
    list.Draw(target.dc, 0, 0, 0, ILD_TRANSPARENT);
    EXPECT_EQ(kWhite, GetPixel(target.dc, 3, 3));

    // Selected: the highlight colour shows through the image.
    list.SetBkColor(CLR_NONE);
    list.Draw(target.dc, 0, 0, 0, ILD_SELECTED);
    EXPECT_NE(kRed, GetPixel(target.dc, 4, 4));
    EXPECT_EQ(kWhite, GetPixel(target.dc, 3, 3));
}

} // namespace
