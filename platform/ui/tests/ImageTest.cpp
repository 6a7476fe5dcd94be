#include "platform/base/Text.h"
#include "platform/ui/Image.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// A BITMAPINFOHEADER with the given size and bits; height counts the rows stored.
void InfoHeader(std::vector<uint8_t>& b, int32_t width, int32_t height, uint16_t bits, uint32_t colors = 0) {
    Put32(b, 40);
    Put32(b, uint32_t(width));
    Put32(b, uint32_t(height));
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, colors);
    Put32(b, 0);
}

// 3 x 2, 24 bits, bottom row first: top row red, green, blue; bottom row white, black, grey.
std::vector<uint8_t> Bmp24() {
    std::vector<uint8_t> pixels;
    auto bgr = [&](uint8_t r, uint8_t g, uint8_t b) {
        pixels.push_back(b);
        pixels.push_back(g);
        pixels.push_back(r);
    };
    bgr(255, 255, 255), bgr(0, 0, 0), bgr(128, 128, 128), pixels.insert(pixels.end(), 3, 0); // padding
    bgr(255, 0, 0), bgr(0, 255, 0), bgr(0, 0, 255), pixels.insert(pixels.end(), 3, 0);
    std::vector<uint8_t> b{'B', 'M'};
    Put32(b, uint32_t(14 + 40 + pixels.size()));
    Put32(b, 0);
    Put32(b, 14 + 40);
    InfoHeader(b, 3, 2, 24);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// 2 x 1, 8 bits with a palette of two.
std::vector<uint8_t> Bmp8() {
    std::vector<uint8_t> b{'B', 'M'};
    Put32(b, 14 + 40 + 8 + 4);
    Put32(b, 0);
    Put32(b, 14 + 40 + 8);
    InfoHeader(b, 2, 1, 8, 2);
    Put32(b, 0x00FF8000); // orange (BGRA order: 00 80 FF 00)
    Put32(b, 0x000000FF); // blue
    b.insert(b.end(), {1, 0, 0, 0});
    return b;
}

// An icon file with 16 x 16 and 32 x 32 images of 32 bits: opaque green with a transparent top
// left pixel.
std::vector<uint8_t> Icon() {
    std::vector<std::vector<uint8_t>> images;
    for (int side : {16, 32}) {
        std::vector<uint8_t> img;
        InfoHeader(img, side, side * 2, 32);
        for (int y = side - 1; y >= 0; --y)
            for (int x = 0; x < side; ++x)
                Put32(img, x == 0 && y == 0 ? 0x00000000 : 0xFF00C000);
        img.insert(img.end(), size_t(((side + 31) / 32) * 4 * side), 0); // the AND mask
        images.push_back(img);
    }
    std::vector<uint8_t> b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, uint16_t(images.size()));
    uint32_t offset = 6 + 16 * uint32_t(images.size());
    int side = 16;
    for (auto& img : images) {
        b.push_back(uint8_t(side));
        b.push_back(uint8_t(side));
        b.insert(b.end(), {0, 0});
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, uint32_t(img.size()));
        Put32(b, offset);
        offset += uint32_t(img.size());
        side *= 2;
    }
    for (auto& img : images)
        b.insert(b.end(), img.begin(), img.end());
    return b;
}

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("dtm_image_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        dc = CreateCompatibleDC(nullptr);
    }
    void TearDown() override {
        DeleteDC(dc);
        fs::remove_all(folder);
    }
    std::wstring Write(const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return win32::WindowsPath((folder / name).string());
    }
    COLORREF PixelOf(HBITMAP b, int x, int y) {
        HGDIOBJ old = SelectObject(dc, b);
        COLORREF c = GetPixel(dc, x, y);
        SelectObject(dc, old);
        return c;
    }
    SIZE SizeOf(HBITMAP b) {
        BITMAP info{};
        GetObjectW(b, sizeof info, &info);
        return SIZE{info.bmWidth, info.bmHeight};
    }
    fs::path folder;
    HDC dc = nullptr;
};

TEST_F(ImageTest, ABmpLoadsAtItsSizeAndStretched) {
    std::wstring path = Write("six.bmp", Bmp24());
    auto b = static_cast<HBITMAP>(
        LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, b) << GetLastError();
    EXPECT_EQ(3, SizeOf(b).cx);
    EXPECT_EQ(2, SizeOf(b).cy);
    EXPECT_EQ(RGB(255, 0, 0), PixelOf(b, 0, 0));
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(b, 2, 0));
    EXPECT_EQ(RGB(128, 128, 128), PixelOf(b, 2, 1));
    auto big = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(6, SizeOf(big).cx);
    EXPECT_EQ(RGB(0, 255, 0), PixelOf(big, 3, 1));
    EXPECT_EQ(RGB(0, 0, 0), PixelOf(big, 3, 3));
    auto copy = static_cast<HBITMAP>(CopyImage(big, IMAGE_BITMAP, 3, 2, LR_COPYDELETEORG));
    EXPECT_EQ(3, SizeOf(copy).cx);
    EXPECT_EQ(RGB(0, 255, 0), PixelOf(copy, 1, 0));
    DeleteObject(copy);
    DeleteObject(b);

    auto palette = static_cast<HBITMAP>(
        LoadImageW(nullptr, Write("pal.bmp", Bmp8()).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(nullptr, palette);
    EXPECT_EQ(RGB(0, 0, 255), PixelOf(palette, 0, 0));
    EXPECT_EQ(RGB(255, 128, 0), PixelOf(palette, 1, 0));
    DeleteObject(palette);
}

TEST_F(ImageTest, AMissingOrDamagedFileGivesNullWithItsReason) {
    std::vector<uint8_t> whole = Bmp24();
    std::vector<uint8_t> truncated(whole.begin(), whole.end() - 5);
    std::vector<uint8_t> lying = whole;
    lying[22] = 0xFF, lying[23] = 0xFF, lying[24] = 0xFF, lying[25] = 0x00; // height 16 million
    std::vector<uint8_t> wrongOffset = whole;
    wrongOffset[10] = 20; // the pixels inside the header
    struct CCase {
        const char* name;
        std::vector<uint8_t> bytes;
        UINT type;
    };
    const CCase cases[] = {{"truncated.bmp", truncated, IMAGE_BITMAP},
                           {"lying.bmp", lying, IMAGE_BITMAP},
                           {"offset.bmp", wrongOffset, IMAGE_BITMAP},
                           {"empty.bmp", {}, IMAGE_BITMAP},
                           {"bmp-as.ico", whole, IMAGE_ICON}};
    for (const CCase& c : cases) {
        EXPECT_EQ(nullptr, LoadImageW(nullptr, Write(c.name, c.bytes).c_str(), c.type, 0, 0, LR_LOADFROMFILE))
            << c.name;
        EXPECT_EQ(ERROR_INVALID_DATA, GetLastError()) << c.name;
    }
    std::wstring missing = win32::WindowsPath((folder / "none.bmp").string());
    EXPECT_EQ(nullptr, LoadImageW(nullptr, missing.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());
    EXPECT_EQ(nullptr,
              LoadImageW(reinterpret_cast<HINSTANCE>(0x1234), MAKEINTRESOURCEW(7), IMAGE_BITMAP, 0, 0, 0));
    EXPECT_EQ(ERROR_RESOURCE_DATA_NOT_FOUND, GetLastError()); // a module without resources
}

TEST_F(ImageTest, AnIconTakesTheNearestImageAndDrawsThroughItsAlpha) {
    std::wstring path = Write("two.ico", Icon());
    DWORD users = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    auto large = static_cast<HICON>(
        LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    auto small = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_TRUE(large && small);
    EXPECT_EQ(users + 2, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ui::IconPixels(large, &w, &h, &pixels));
    EXPECT_EQ(32, w);
    ASSERT_TRUE(ui::IconPixels(small, &w, &h, &pixels));
    EXPECT_EQ(16, w);
    EXPECT_EQ(0u, pixels[0] >> 24);

    HBITMAP target = CreateCompatibleBitmap(nullptr, 20, 20);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, red);
    DrawIconEx(dc, 2, 2, small, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 2, 2)); // transparent
    EXPECT_EQ(RGB(0, 192, 0), GetPixel(dc, 3, 2));
    EXPECT_EQ(RGB(255, 0, 0), GetPixel(dc, 18, 18));
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(target);

    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(small, &info));
    HICON again = CreateIconIndirect(&info);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    ASSERT_TRUE(ui::IconPixels(again, &w, &h, &pixels));
    EXPECT_EQ(0u, pixels[0] >> 24);
    EXPECT_EQ(0xFF00C000u, pixels[1]);
    for (HICON i : {large, small, again})
        EXPECT_TRUE(DestroyIcon(i));
    EXPECT_FALSE(DestroyIcon(small));
    EXPECT_EQ(users, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

} // namespace

namespace {

TEST(Resources, ALibrarysCompiledInResourcesGoWithIt) {
    std::wstring path = text::FromUtf8(DTM_TEST_RESOURCES_PATH);
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(nullptr, module);
    wchar_t text[64] = {};
    EXPECT_EQ(20, LoadStringW(module, 7, text, 64));
    EXPECT_EQ(std::wstring(L"Pressure transmitter"), text);
    EXPECT_EQ(4, LoadStringW(module, 7, text, 5)); // cut to the buffer
    EXPECT_EQ(0, LoadStringW(module, 8, text, 64));
    auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(202), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(nullptr, icon);
    DestroyIcon(icon);
    FreeLibrary(module);
    EXPECT_EQ(0, LoadStringW(module, 7, text, 64));

    // As a data file: its resources, none of its code.
    HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1u, reinterpret_cast<ULONG_PTR>(data) & 1);
    EXPECT_EQ(nullptr, GetModuleHandleW(L"libdtm_test_resources.so"));
    EXPECT_EQ(20, LoadStringW(data, 7, text, 64));
    EXPECT_TRUE(FreeLibrary(data));
    EXPECT_EQ(0, LoadStringW(data, 7, text, 64));
}

TEST(Resources, GantryResourcesOpensAsADataFileWith37DistinctIcons) {
    HMODULE gantry = LoadLibraryExW(L"GantryResources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, gantry) << GetLastError();
    std::vector<std::vector<uint32_t>> seen;
    for (int id = 1; id <= 37; ++id) {
        auto icon = static_cast<HICON>(LoadImageW(gantry, MAKEINTRESOURCEW(id), IMAGE_ICON, 16, 16, 0));
        ASSERT_NE(nullptr, icon) << id;
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ui::IconPixels(icon, &w, &h, &pixels));
        EXPECT_EQ(16, w);
        EXPECT_EQ(16, h);
        EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), pixels)) << id;
        seen.push_back(pixels);
        DestroyIcon(icon);
    }
    EXPECT_EQ(nullptr, LoadImageW(gantry, MAKEINTRESOURCEW(0), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(nullptr, LoadImageW(gantry, MAKEINTRESOURCEW(38), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(ERROR_RESOURCE_NAME_NOT_FOUND, GetLastError());
    FreeLibrary(gantry);
    EXPECT_EQ(nullptr, LoadLibraryExW(L"NoSuchResources.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
}

} // namespace
