#include "userinterface/fdtcaptioncontrol.h"
#include "userinterface/fdtstatictextcontrol.h"
#include "userinterface/tests/FactoryViewTest.h"

#include "platform/ui/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FdtTextOnlyControls : public uitest::CFactoryViewTest {};

using uitest::Text;

TEST_F(FdtTextOnlyControls, ACaptionIsBoldAndItsSeparatorRunsFromOneSpaceAfterTheTextToTheEdge) {
    auto* caption = Build<CFdtCaptionControl>(L"<FdtCaptionControl label='Setup' tag='c'/>");
    EXPECT_EQ(L"FdtCaptionControl", caption->GetControlType());
    EXPECT_EQ(L"c", caption->GetTag());
    EXPECT_EQ(Text(SIZE{400, 20}), Text(caption->GetSize()));
    LOGFONTW font{};
    ::GetObjectW(reinterpret_cast<HFONT>(caption->SendMessage(WM_GETFONT)), sizeof font, &font);
    EXPECT_EQ(700, font.lfWeight);
    EXPECT_TRUE(caption->GetStyle() & SS_ENDELLIPSIS);

    const RECT separator = ChildRect(caption->GetSeparatorWindow());
    EXPECT_EQ(TextWidthIn(*caption, L"Setup "), separator.left);
    EXPECT_EQ(Text(RECT{separator.left, 0, 400, 20}), Text(separator));

    caption->SetLabel(L"");
    EXPECT_EQ(Text(RECT{0, 0, 400, 20}), Text(ChildRect(caption->GetSeparatorWindow())));
    caption->SetLabel(std::wstring(200, L'W'));
    const RECT squeezed = ChildRect(caption->GetSeparatorWindow());
    EXPECT_EQ(0, squeezed.right - squeezed.left);
}

TEST_F(FdtTextOnlyControls, TheSeparatorDrawsShadowAndHighlightLinesInsideTwoPixelMargins) {
    auto* caption = Build<CFdtCaptionControl>(L"<FdtCaptionControl label='Setup'/>");
    HWND separator = caption->GetSeparatorWindow();
    RECT client{};
    ::GetClientRect(separator, &client);
    const int width = client.right;
    ASSERT_GT(width, 10);

    CClientDC screen(separator);
    HDC dc = ::CreateCompatibleDC(screen);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(screen, width, client.bottom);
    HGDIOBJ previous = ::SelectObject(dc, bitmap);
    ::SendMessageW(separator, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    for (int x : {2, width / 2, width - 3}) {
        EXPECT_EQ(shadow, ::GetPixel(dc, x, 9)) << x;
        EXPECT_EQ(highlight, ::GetPixel(dc, x, 10)) << x;
        EXPECT_EQ(face, ::GetPixel(dc, x, 8)) << x;
        EXPECT_EQ(face, ::GetPixel(dc, x, 11)) << x;
    }
    for (int x : {1, width - 2}) {
        EXPECT_EQ(face, ::GetPixel(dc, x, 9)) << x;
        EXPECT_EQ(face, ::GetPixel(dc, x, 10)) << x;
    }
    ::SelectObject(dc, previous);
    ::DeleteDC(dc);
}

TEST_F(FdtTextOnlyControls, TextChangesOnlyWithALabelAttribute) {
    auto* text = Build<CFdtStaticTextControl>(L"<FdtStaticTextControl label='Explained'/>");
    auto* caption = Build<CFdtCaptionControl>(L"<FdtCaptionControl label='Head'/>");
    EXPECT_EQ(Text(SIZE{400, 24}), Text(text->GetSize()));
    EXPECT_EQ(L"FdtStaticTextControl", text->GetControlType());
    Apply(text, L"<ControlData value='x' tooltip='t'/>");
    Apply(caption, L"<ControlData value='x'/>");
    EXPECT_EQ(L"Explained", CFdtControlBase::ReadWindowText(*text));
    EXPECT_EQ(L"Head", CFdtControlBase::ReadWindowText(*caption));

    Apply(text, L"<ControlData label='Other'/>");
    Apply(caption, L"<ControlData label=''/>");
    EXPECT_EQ(L"Other", CFdtControlBase::ReadWindowText(*text));
    EXPECT_EQ(L"", CFdtControlBase::ReadWindowText(*caption));
    EXPECT_EQ(0, ChildRect(caption->GetSeparatorWindow()).left);
    EXPECT_EQ(0, text->GetControlState());
}

TEST_F(FdtTextOnlyControls, OnlyAPositiveOverwrittenSizeCountsAndPlacementMovesTheSeparatorAlong) {
    auto* kept = Build<CFdtCaptionControl>(L"<FdtCaptionControl label='A'><OverwriteSize controlWidth='0' "
                                           L"controlHeight='-1'/></FdtCaptionControl>");
    EXPECT_EQ(Text(SIZE{400, 20}), Text(kept->GetSize()));
    auto* sized = Build<CFdtStaticTextControl>(
        L"<FdtStaticTextControl><OverwriteSize controlWidth='250' controlHeight='30'/>"
        L"<Location x='0' y='40' column='2' newRow='0'/></FdtStaticTextControl>");
    EXPECT_EQ(Text(SIZE{250, 30}), Text(sized->GetSize()));
    EXPECT_EQ(Text(POINT{0, 40}), Text(sized->GetPosition()));
    EXPECT_EQ(2, sized->GetColumn());
    EXPECT_FALSE(sized->IsNewRow());

    kept->MoveTo(10, 60);
    EXPECT_EQ(Text(POINT{10, 60}), Text(kept->GetPosition()));
    EXPECT_EQ(TextWidthIn(*kept, L"A "), ChildRect(kept->GetSeparatorWindow()).left);
}

} // namespace
