#include "platform/ui/Controls.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Input.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

void Pump() {
    MSG msg{};
    for (int i = 0; i < 200 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<std::wstring> g_log;
RECT g_viewRect{0, 0, 200, 100};
RECT g_editRect{0, 0, 100, 20};
RECT g_barRect{0, 0, 40, 10};

// A button over the system one that handles its own click, reflected by its parent.
class CReflectedButton : public CWindowImpl<CReflectedButton> {
public:
    DECLARE_WND_SUPERCLASS(L"DtmReflectedButton", L"Button")
    BEGIN_MSG_MAP(CReflectedButton)
    MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& bHandled) {
        g_log.push_back(L"button:" + std::to_wstring(HIWORD(wParam)) + L":" +
                        std::to_wstring(SendMessage(BM_GETCHECK)));
        bHandled = FALSE; // on to the default handling
        return 0;
    }
};

// A view with the extended map: reflection, a handler that passes on, a nested message.
class CView : public CWindowImpl<CView, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE>> {
public:
    DECLARE_WND_CLASS(L"DtmAtlView")
    BEGIN_MSG_MAP_EX(CView)
    MESSAGE_HANDLER(WM_APP, OnOuter)
    MSG_WM_TIMER(OnTimerPassOn)
    MESSAGE_HANDLER(WM_APP + 1, OnInner)
    MESSAGE_HANDLER(WM_TIMER, OnTimerSecond)
    REFLECT_NOTIFICATIONS()
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_TIMER, OnContainedTimer)
    END_MSG_MAP()

    LRESULT OnOuter(UINT, WPARAM, LPARAM, BOOL&) {
        SetMsgHandled(TRUE);
        SendMessage(WM_APP + 1);
        g_log.push_back(IsMsgHandled() ? L"outer:kept" : L"outer:lost");
        return 7;
    }
    LRESULT OnInner(UINT, WPARAM, LPARAM, BOOL&) {
        SetMsgHandled(FALSE);
        g_log.push_back(L"inner");
        return 0;
    }
    void OnTimerPassOn(UINT_PTR id) {
        g_log.push_back(L"first:" + std::to_wstring(id));
        SetMsgHandled(FALSE);
    }
    LRESULT OnTimerSecond(UINT, WPARAM wParam, LPARAM, BOOL&) {
        g_log.push_back(L"second:" + std::to_wstring(wParam));
        return 0;
    }
    LRESULT OnContainedTimer(UINT, WPARAM wParam, LPARAM, BOOL&) {
        g_log.push_back(L"contained:" + std::to_wstring(wParam));
        KillTimer(wParam);
        return 0;
    }
};

class CMyEdit : public CWindowImpl<CMyEdit> {
public:
    DECLARE_WND_SUPERCLASS(L"DtmMyEdit", L"Edit")
    BEGIN_MSG_MAP(CMyEdit)
    END_MSG_MAP()
};

TEST(AtlLayer, AChildsClickComesBackAsOcmCommandWhenTheParentReflects) {
    g_log.clear();
    CView view;
    ASSERT_NE(nullptr, view.Create(nullptr, g_viewRect));
    CReflectedButton button;
    RECT r{10, 10, 80, 30};
    ASSERT_NE(nullptr, button.Create(view, r, L"Local", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 0, 5U));
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(std::vector<std::wstring>{L"button:0:1"}, g_log);
    view.DestroyWindow();
}

TEST(AtlLayer, TheHandledFlagPassesMessagesOnAndSurvivesNestedOnes) {
    g_log.clear();
    CView view;
    ASSERT_NE(nullptr, view.Create(nullptr, g_viewRect));
    EXPECT_EQ(7, view.SendMessage(WM_APP));
    EXPECT_EQ((std::vector<std::wstring>{L"inner", L"outer:kept"}), g_log);
    g_log.clear();
    view.SendMessage(WM_TIMER, 3);
    EXPECT_EQ((std::vector<std::wstring>{L"first:3", L"second:3"}), g_log);
    view.DestroyWindow();
}

TEST(AtlLayer, AContainedWindowsAlternateMapGetsTheSubclassedWindowsTimer) {
    g_log.clear();
    win32::CManualClock clock(win32::CManualClock::Scope::TimersOnly);
    CView view;
    ASSERT_NE(nullptr, view.Create(nullptr, g_viewRect));
    HWND status = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 80, 200, 20, view, nullptr,
                                  nullptr, nullptr);
    CContainedWindow contained(&view, 1);
    ASSERT_TRUE(contained.SubclassWindow(status));
    ::SetTimer(status, 9, 100, nullptr);
    clock.Advance(100);
    Pump();
    EXPECT_EQ(std::vector<std::wstring>{L"contained:9"}, g_log);
    // The window still is a static for what the map leaves.
    SetWindowTextW(status, L"Ready");
    wchar_t text[16] = {};
    GetWindowTextW(status, text, 16);
    EXPECT_EQ(std::wstring(L"Ready"), text);
    view.DestroyWindow();
    EXPECT_EQ(nullptr, contained.m_hWnd);
}

TEST(AtlLayer, ASuperclassedEditStillEdits) {
    CView view;
    ASSERT_NE(nullptr, view.Create(nullptr, g_viewRect));
    CMyEdit edit;
    ASSERT_NE(nullptr, edit.Create(view, g_editRect, L"", WS_CHILD | WS_VISIBLE | ES_UPPERCASE));
    edit.SetFocus();
    for (wchar_t c : std::wstring(L"pt-1")) {
        win32::InjectKey(view, WM_KEYDOWN, 'A', c);
        win32::InjectKey(view, WM_KEYUP, 'A');
    }
    Pump();
    wchar_t text[16] = {};
    edit.GetWindowText(text, 16);
    EXPECT_EQ(std::wstring(L"PT-1"), text);
    EXPECT_TRUE(edit.SendMessage(EM_GETMODIFY));
    view.DestroyWindow();
}

enum { IDD_ABOUT = 300 };
const ui::DialogTemplate kAbout{
    WS_POPUP | DS_SETFONT,
    0,
    0,
    0,
    100,
    50,
    L"About",
    8,
    L"MS Shell Dlg",
    {{L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 25, 30, 50, 14}}};

class CAboutDialog : public CDialogImpl<CAboutDialog> {
public:
    enum { IDD = IDD_ABOUT };
    BEGIN_MSG_MAP_EX(CAboutDialog)
    MSG_WM_INITDIALOG(OnInitDialog)
    COMMAND_ID_HANDLER_EX(IDOK, OnOk)
    END_MSG_MAP()

    BOOL OnInitDialog(HWND, LPARAM init) {
        ++inits;
        initParam = init;
        return TRUE;
    }
    void OnOk(UINT, int, HWND) { DestroyWindow(); }
    void OnFinalMessage(HWND) override { finished = true; }

    int inits = 0;
    LPARAM initParam = 0;
    bool finished = false;
};

TEST(AtlLayer, ADialogImplComesFromItsTemplateAndEndsWithItsWindow) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD_ABOUT, &kAbout);
    CAboutDialog about;
    HWND dlg = about.Create(nullptr, 42);
    ASSERT_NE(nullptr, dlg);
    EXPECT_EQ(1, about.inits);
    EXPECT_EQ(42, about.initParam);
    RECT client{};
    GetClientRect(dlg, &client);
    EXPECT_EQ(150, client.right);
    SendDlgItemMessageW(dlg, IDOK, BM_CLICK, 0, 0);
    EXPECT_FALSE(IsWindow(dlg));
    EXPECT_TRUE(about.finished);
    EXPECT_EQ(nullptr, about.m_hWnd);
}

class CBar : public CWindowImpl<CBar, CWindow, CWinTraits<WS_POPUP | WS_VISIBLE>>,
             public CDoubleBufferImpl<CBar> {
public:
    DECLARE_WND_CLASS(L"DtmAtlBar")
    BEGIN_MSG_MAP(CBar)
    CHAIN_MSG_MAP(CDoubleBufferImpl<CBar>)
    END_MSG_MAP()

    void DoPaint(CDCHandle dc) {
        RECT r{};
        GetClientRect(&r);
        CBrush blue;
        blue.CreateSolidBrush(RGB(0, 0, 255));
        dc.FillRect(&r, blue);
        r.right /= 2;
        dc.FillSolidRect(&r, RGB(255, 0, 0));
    }
};

TEST(AtlLayer, DoubleBufferingPaintsWhatDoPaintDrew) {
    CBar bar;
    ASSERT_NE(nullptr, bar.Create(nullptr, g_barRect));
    DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    HBITMAP shot = ui::RenderWindow(bar);
    CDC dc;
    dc.CreateCompatibleDC();
    HGDIOBJ old = dc.SelectObject(shot);
    EXPECT_EQ(RGB(255, 0, 0), dc.GetPixel(5, 5));
    EXPECT_EQ(RGB(0, 0, 255), dc.GetPixel(30, 5));
    dc.SelectObject(old);
    DeleteObject(shot);
    dc.DeleteDC();
    EXPECT_EQ(before, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); // nothing leaked
    bar.DestroyWindow();
}

} // namespace
