#include "platform/ui/AxDialogImpl.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/ScrollImpl.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

namespace {

constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 200 x 100 window over content of 400 x 600 with a blue square at (50, 50) to (60, 60) and a
// child at (10, 10).
class CScrolled : public CWindowImpl<CScrolled, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE, 0>>,
                  public CScrollImpl<CScrolled> {
public:
    DECLARE_WND_CLASS(L"DtmScrolledTest")
    BEGIN_MSG_MAP(CScrolled)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnErase)
    CHAIN_MSG_MAP(CScrollImpl<CScrolled>)
    END_MSG_MAP()

    LRESULT OnErase(UINT, WPARAM wParam, LPARAM, BOOL&) {
        RECT client{};
        GetClientRect(&client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        return 1;
    }
    void DoPaint(HDC dc) {
        CBrush blue;
        blue.CreateSolidBrush(kBlue);
        RECT square{50, 50, 60, 60};
        FillRect(dc, &square, blue);
    }
};

class ScrollImplTest : public ::testing::Test {
protected:
    void SetUp() override {
        RECT r{0, 0, 200, 100};
        ASSERT_TRUE(m_window.Create(nullptr, r));
        m_child = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, m_window, nullptr,
                                  nullptr, nullptr);
        m_window.SetScrollSize(400, 600);
    }
    void TearDown() override { m_window.DestroyWindow(); }

    POINT Offset() const { return m_window.m_ptOffset; }
    POINT ChildAt() const {
        RECT r{};
        GetWindowRect(m_child, &r);
        POINT p{r.left, r.top};
        ScreenToClient(m_window, &p);
        return p;
    }

    CScrolled m_window;
    HWND m_child = nullptr;
};

TEST_F(ScrollImplTest, ScrollMessagesMoveTheContentWithinItsSize) {
    struct Step {
        UINT msg;
        WPARAM wParam;
        POINT offset;
    };
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, {0, 6}},   // a line: a hundredth of 600
        {WM_VSCROLL, SB_PAGEDOWN, {0, 106}}, // a page: the client height
        {WM_VSCROLL, SB_BOTTOM, {0, 500}},   // the end: 600 less 100
        {WM_VSCROLL, SB_LINEDOWN, {0, 500}}, // and no further
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 250), {0, 250}},
        {WM_VSCROLL, SB_PAGEUP, {0, 150}},
        {WM_HSCROLL, SB_LINERIGHT, {4, 150}},
        {WM_HSCROLL, SB_RIGHT, {200, 150}},
        {WM_VSCROLL, SB_TOP, {200, 0}},
        {WM_VSCROLL, SB_LINEUP, {200, 0}},
        {WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), {200, 18}}, // three lines a notch
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 60), {200, 18}},                              // half a notch waits
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 60), {200, 0}},
    };
    for (const Step& s : steps) {
        m_window.SendMessage(s.msg, s.wParam, 0);
        EXPECT_EQ(Offset().x, s.offset.x) << s.msg << " " << s.wParam;
        EXPECT_EQ(Offset().y, s.offset.y) << s.msg << " " << s.wParam;
        EXPECT_EQ(ChildAt().x, 10 - s.offset.x) << "the children move with the content";
        EXPECT_EQ(ChildAt().y, 10 - s.offset.y);
    }
    m_window.SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(m_child));
    EXPECT_EQ(Offset().y, 0) << "a scroll-bar control's message is its parent's business";
}

TEST_F(ScrollImplTest, ResizeAndNewSizeKeepTheOffsetInside) {
    m_window.SetScrollOffset(150, 400);
    m_window.MoveWindow(0, 0, 300, 300);
    EXPECT_EQ(Offset().x, 100);
    EXPECT_EQ(Offset().y, 300);
    m_window.SetScrollSize(500, 500, TRUE, false);
    EXPECT_EQ(Offset().y, 200);
    m_window.SetScrollSize(500, 500);
    EXPECT_EQ(Offset().x, 0);
    EXPECT_EQ(Offset().y, 0);
    EXPECT_EQ(ChildAt().y, 10);
}

TEST_F(ScrollImplTest, PaintsTheContentAtItsOffset) {
    m_window.SetScrollOffset(30, 20);
    HBITMAP bitmap = ui::RenderWindow(m_window);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 25, 35), kBlue);
    EXPECT_NE(GetPixel(dc, 55, 55), kBlue);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

// A view as the user interfaces make them: a hosting dialog that scrolls, with a button.
class CScrolledView : public CAxDialogImpl<CScrolledView>, public CScrollImpl<CScrolledView> {
public:
    enum { IDD = 9201, IDC_BUTTON = 20 };
    BEGIN_MSG_MAP(CScrolledView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    CHAIN_MSG_MAP(CAxDialogImpl<CScrolledView>)
    CHAIN_MSG_MAP(CScrollImpl<CScrolledView>)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
        AdviseSinkMap(true);
        return FALSE;
    }
};

const ui::DialogTemplate kViewTemplate{
    WS_POPUP | WS_VISIBLE | DS_SETFONT,
    0,
    0,
    0,
    100,
    40,
    L"",
    8,
    L"MS Shell Dlg",
    {{L"Button", L"OK", CScrolledView::IDC_BUTTON, WS_VISIBLE, 0, 4, 4, 40, 14}}};

TEST(ScrollImplDialog, AHostingDialogViewScrollsItsControls) {
    ui::RegisterDialogTemplate(win32::ThisModule(), CScrolledView::IDD, &kViewTemplate);
    CScrolledView view;
    ASSERT_TRUE(view.Create(nullptr));
    HWND button = view.GetDlgItem(CScrolledView::IDC_BUTTON);
    RECT before{};
    GetWindowRect(button, &before);
    view.SetScrollOffset(0, 0, TRUE);
    view.SetScrollSize(150, 400, TRUE, true);
    view.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    RECT after{};
    GetWindowRect(button, &after);
    EXPECT_EQ(view.m_ptOffset.y, 12);
    EXPECT_EQ(after.top, before.top - 12);
    view.DestroyWindow();
}

} // namespace
