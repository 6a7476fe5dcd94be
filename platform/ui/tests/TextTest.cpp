#include "platform/ui/FontEngine.h"
#include "platform/ui/Gdi.h"
#include "platform/win32/Debug.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(nullptr, 200, 60);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 200, 60};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    SIZE Extent(const wchar_t* s) {
        SIZE size{};
        GetTextExtentPoint32W(dc, s, static_cast<int>(std::wcslen(s)), &size);
        return size;
    }
    // The bounds of the pixels that are not white.
    RECT Inked() {
        RECT r{200, 60, -1, -1};
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(TextTest, AdvancesAreWholePixelsAndTheFontsDiffer) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE w = Extent(L"W");
    EXPECT_GT(w.cx, 0);
    EXPECT_EQ(2 * w.cx, Extent(L"WW").cx);
    EXPECT_EQ(Extent(L"AV").cx, Extent(L"A").cx + Extent(L"V").cx); // no kerning
    TEXTMETRICW gui{};
    GetTextMetricsW(dc, &gui);
    EXPECT_EQ(gui.tmHeight, w.cy);
    EXPECT_EQ(gui.tmAscent + gui.tmDescent, gui.tmHeight);
    // A new DC draws with SYSTEM_FONT, which is larger.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    EXPECT_GT(Extent(L"Pressure").cx, 0);
    SIZE system = Extent(L"Pressure");
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_GT(system.cx, Extent(L"Pressure").cx);
    EXPECT_GT(system.cy, w.cy);
    // Every face maps to one of three.
    HFONT courier = CreateFontW(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FIXED_PITCH, L"Courier New");
    SelectObject(dc, courier);
    EXPECT_EQ(Extent(L"i").cx, Extent(L"W").cx);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_EQ(std::wstring(L"DejaVu Sans Mono"), face);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(courier);
}

TEST_F(TextTest, DrawTextPlacesClipsAndShortens) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const wchar_t* longText = L"A long parameter label that does not fit";
    RECT box{10, 10, 90, 40};
    RECT measured = box;
    int height = DrawTextW(dc, longText, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(Extent(longText).cx, measured.right - measured.left);
    EXPECT_EQ(Extent(longText).cy, height);
    EXPECT_EQ(200, Inked().left); // measuring draws nothing

    // The ellipsis keeps as much as fits, and the buffer shows it with DT_MODIFYSTRING.
    std::wstring buffer = longText;
    RECT shortened = box;
    DrawTextW(dc, buffer.data(), -1, &shortened,
              DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING | DT_CALCRECT);
    std::wstring shown = buffer.c_str();
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(L"...", shown.substr(shown.size() - 3));
    EXPECT_LE(Extent(shown.c_str()).cx, box.right - box.left);
    EXPECT_GT(Extent((shown.substr(0, shown.size() - 3) + longText[shown.size() - 3] + L"...").c_str()).cx,
              box.right - box.left);

    DrawTextW(dc, longText, -1, &box, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    RECT ink = Inked();
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    int middle = (box.top + box.bottom) / 2;
    EXPECT_LT(ink.top, middle);
    EXPECT_GT(ink.bottom, middle);

    // "&&" shows one ampersand, "&x" just x.
    RECT r{0, 0, 200, 20};
    DrawTextW(dc, L"&Save && go", -1, &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(Extent(L"Save & go").cx, r.right);
    r = RECT{0, 0, 200, 20};
    DrawTextW(dc, L"&Save && go", -1, &r, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(Extent(L"&Save && go").cx, r.right);
    // Word breaks make lines of the width.
    r = RECT{0, 0, Extent(L"one two").cx, 0};
    EXPECT_EQ(3 * Extent(L"x").cy, DrawTextW(dc, L"one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT));
}

TEST_F(TextTest, ARotatedFontRunsUpwards) {
    HFONT up = CreateFontW(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, L"Arial");
    SelectObject(dc, up);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 100, 55, L"Pressure", 8);
    RECT ink = Inked();
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
    EXPECT_LE(ink.bottom, 56);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(up);
}

TEST(FontEngine, WithoutTheFontFilesItSaysSoOnceAndDrawsBoxes) {
    std::wstring said;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view t) { said += t; });
    ui::detail::CFontEngine engine("/nonexistent/fonts");
    ui::detail::CFontKey key{ui::detail::Face::Sans, 11};
    EXPECT_FALSE(engine.HasFonts());
    int advance = engine.Advance(key, L'W');
    EXPECT_GT(advance, 0);
    EXPECT_EQ(advance, engine.Advance(key, L'i'));
    auto box = engine.Glyph(key, L'W');
    ASSERT_GT(box.width * box.rows, 0);
    EXPECT_EQ(255, box.coverage[0]);
    engine.Metrics(key);
    win32::SetDebugOutputSinkForTest({});
    EXPECT_NE(std::wstring::npos, said.find(L"DejaVuSans.ttf"));
    EXPECT_EQ(said.find(L"Fonts:"), said.rfind(L"Fonts:")); // once
}

} // namespace
