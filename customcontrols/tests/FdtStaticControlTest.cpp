#include "customcontrols/fdtstaticcontrol.h"
#include "customcontrols/tests/ControlLook.h"
#include "customcontrols/tests/CustomControlView.h"

#include "platform/ui/SystemInfo.h"

#include <gtest/gtest.h>

namespace customtest {
namespace {

TEST(Gradient, BandsSpanTheStripFromTheStartColourToOneStepShortOfTheEnd) {
    const RECT strip{0, 0, 400, 20};
    const GradientBand first =
        CGradient::Band(strip, CFdtStaticControl::kStartColor, CFdtStaticControl::kEndColor, 0);
    const GradientBand last = CGradient::Band(strip, CFdtStaticControl::kStartColor,
                                              CFdtStaticControl::kEndColor, CGradient::kBands - 1);
    EXPECT_EQ("0,0 1x20", Text(first.rect));
    EXPECT_EQ(RGB(32, 151, 64), first.color);
    EXPECT_EQ(400, last.rect.right);
    EXPECT_EQ(RGB(139, 199, 89), last.color);
    // Neighbouring bands meet without a gap.
    for (int i = 1; i < CGradient::kBands; ++i)
        ASSERT_EQ(CGradient::Band(strip, 0, 0, i - 1).rect.right, CGradient::Band(strip, 0, 0, i).rect.left)
            << i;
}

class FdtStaticControlTest : public CustomControlView {
protected:
    // The pixels fully in the text colour of the label drawn as the strip draws it, in the font.
    static int InkOf(const LOGFONTW& face, const std::wstring& label) {
        const COLORREF textColor = ::GetSysColor(COLOR_CAPTIONTEXT);
        CDC dc;
        dc.CreateCompatibleDC();
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(dc, 400, 20);
        HGDIOBJ previousBitmap = dc.SelectObject(bitmap);
        RECT rect{0, 0, 400, 20};
        dc.FillSolidRect(&rect, textColor == RGB(0, 0, 0) ? RGB(255, 255, 255) : RGB(0, 0, 0));
        CFont font;
        font.CreateFontIndirect(&face);
        HFONT previousFont = dc.SelectFont(font);
        dc.SetTextColor(textColor);
        dc.SetBkMode(TRANSPARENT);
        ::OffsetRect(&rect, CGradientStaticT<CWindow>::kTextMargin, 0);
        dc.DrawText(label.c_str(), static_cast<int>(label.size()), &rect,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        int ink = 0;
        for (int x = 0; x < 400; ++x)
            for (int y = 0; y < 20; ++y)
                ink += dc.GetPixel(x, y) == textColor ? 1 : 0;
        dc.SelectFont(previousFont);
        dc.SelectObject(previousBitmap);
        return ink;
    }
};

TEST_F(FdtStaticControlTest, TheStripPaintsTheGradientWithItsBoldLabelAfterTheMargin) {
    ShowView(L"<FdtStaticControl label='Range'/>");
    auto* heading = ControlAt<CFdtStaticControl>(0);
    ASSERT_TRUE(heading);
    EXPECT_EQ(L"Range", heading->GetTag());
    EXPECT_EQ("400x20", std::to_string(heading->GetSize().cx) + "x" + std::to_string(heading->GetSize().cy));

    CRendered strip(heading->m_hWnd);
    EXPECT_EQ(RGB(32, 151, 64), strip.At(0, 0));
    EXPECT_EQ(RGB(139, 199, 89), strip.At(399, 19));
    const COLORREF textColor = ::GetSysColor(COLOR_CAPTIONTEXT);
    int firstText = -1;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 20; ++y)
            if (strip.At(x, y) == textColor) {
                firstText = firstText < 0 ? x : firstText;
            }
    EXPECT_GE(firstText, CGradientStaticT<CWindow>::kTextMargin);
    EXPECT_LE(firstText, CGradientStaticT<CWindow>::kTextMargin + 2);

    // The label's ink is that of the bold face of the window's font, not of the regular one.
    LOGFONTW face{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
    const int regularInk = InkOf(face, L"Range");
    face.lfWeight = FW_BOLD;
    const int boldInk = InkOf(face, L"Range");
    EXPECT_GT(boldInk, regularInk);
    int ink = 0;
    for (int x = 0; x < 400; ++x)
        for (int y = 0; y < 20; ++y)
            ink += strip.At(x, y) == textColor ? 1 : 0;
    EXPECT_EQ(boldInk, ink);
}

TEST_F(FdtStaticControlTest, ALabelLongerThanTheStripIsCutOnOneLine) {
    ShowView(L"<FdtStaticControl label='" + std::wstring(120, L'W') + L"'/>");
    auto* heading = ControlAt<CFdtStaticControl>(0);
    ASSERT_TRUE(heading);
    EXPECT_EQ(20, heading->GetSize().cy);
    CRendered strip(heading->m_hWnd);
    const COLORREF textColor = ::GetSysColor(COLOR_CAPTIONTEXT);
    bool textAtTheEnd = false;
    for (int y = 0; y < 20; ++y)
        textAtTheEnd = textAtTheEnd || strip.At(398, y) == textColor || strip.At(399, y) == textColor;
    EXPECT_TRUE(textAtTheEnd);
}

TEST_F(FdtStaticControlTest, TheStripIsDisabledWhileEditingIsNotAllowed) {
    ShowView(L"<FdtStaticControl label='Range'/>");
    auto* heading = ControlAt<CFdtStaticControl>(0);
    ASSERT_TRUE(heading);
    Controller().SetUserLevel(L"observer");
    heading->UpdateEnabledState();
    EXPECT_FALSE(heading->IsWindowEnabled());
    CRendered strip(heading->m_hWnd);
    EXPECT_EQ(RGB(32, 151, 64), strip.At(0, 0));
}

} // namespace
} // namespace customtest
