#include "ControlHost.h"

#include "platform/ui/Controls.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <string>

namespace {

enum : int { IDC_TAG = 10, IDC_UNIT };

class ToolTipTest : public test::ControlHost {
protected:
    void SetUp() override {
        Open({
            {WC_STATICW, L"Tag", IDC_TAG, SS_NOTIFY | WS_VISIBLE, 0, 7, 7, 60, 12},
            {WC_STATICW, L"bar", IDC_UNIT, SS_NOTIFY | WS_VISIBLE, 0, 80, 7, 40, 12},
        });
        tip.Create(dlg, nullptr, nullptr, WS_POPUP | TTS_BALLOON);
        ASSERT_TRUE(tip.IsWindow());
        tip.Activate(TRUE);
    }
    void TearDown() override {
        tip.DestroyWindow();
        test::ControlHost::TearDown();
    }
    // A tool for the child, owned by its parent, the way the views register theirs.
    BOOL AddTool(HWND child, LPCWSTR text, UINT size = 44) {
        TTTOOLINFOW ti{};
        ti.cbSize = size;
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = dlg;
        ti.uId = reinterpret_cast<UINT_PTR>(child);
        ti.lpszText = const_cast<LPWSTR>(text);
        return tip.AddTool(&ti);
    }
    // A mouse move over the window relayed, then time to rest there.
    void RestOn(HWND window) {
        MSG m{window, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {}};
        tip.RelayEvent(&m);
        clock.Advance(tip.GetDelayTime(TTDT_INITIAL) + 10);
        Pump();
    }
    std::wstring Shown() const {
        if (!tip.IsWindowVisible())
            return L"(hidden)";
        wchar_t text[256] = L"";
        tip.GetWindowText(text, 256);
        return text;
    }

    win32::CManualClock clock{win32::CManualClock::Scope::TimersOnly};
    CToolTipCtrl tip;
};

TEST_F(ToolTipTest, ARelayedMoveThatRestsOnTheToolsChildShowsItsTextOnlyThere) {
    ASSERT_TRUE(AddTool(Item(IDC_TAG), L"The device's tag"));
    MSG m{Item(IDC_TAG), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3), 0, {}};
    tip.RelayEvent(&m);
    Pump();
    EXPECT_EQ(L"(hidden)", Shown()); // not before the pointer rests
    RestOn(Item(IDC_TAG));
    EXPECT_EQ(L"The device's tag", Shown());
    RestOn(Item(IDC_UNIT));
    EXPECT_EQ(L"(hidden)", Shown());
    RestOn(dlg);
    EXPECT_EQ(L"(hidden)", Shown());

    // A click ends the tip until the pointer leaves the tool.
    RestOn(Item(IDC_TAG));
    MSG click{Item(IDC_TAG), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), 0, {}};
    tip.RelayEvent(&click);
    RestOn(Item(IDC_TAG));
    EXPECT_EQ(L"(hidden)", Shown());

    // Gone with its tool, and never shown while inactive.
    tip.DelTool(Item(IDC_TAG));
    EXPECT_EQ(0, tip.GetToolCount());
    RestOn(Item(IDC_TAG));
    EXPECT_EQ(L"(hidden)", Shown());
    AddTool(Item(IDC_TAG), L"again");
    tip.Activate(FALSE);
    RestOn(Item(IDC_TAG));
    EXPECT_EQ(L"(hidden)", Shown());
}

TEST_F(ToolTipTest, ToolRecordsOfTheOldOrTheOwnSizeAreTakenOthersRefused) {
    struct Case {
        UINT size;
        BOOL added;
    } cases[] = {
        {44, TRUE}, {sizeof(TTTOOLINFOW), TRUE}, {40, FALSE}, {0, FALSE}, {sizeof(TTTOOLINFOW) + 8, FALSE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(c.added, AddTool(Item(IDC_TAG), L"tag", c.size));
    }
    // The same tool twice is one tool with the newer text.
    EXPECT_EQ(1, tip.GetToolCount());
    EXPECT_FALSE(tip.AddTool(nullptr));
}

TEST_F(ToolTipTest, LongTextsWrapAtTheMaximumWidth) {
    EXPECT_EQ(-1, tip.SetMaxTipWidth(120));
    EXPECT_EQ(120, tip.GetMaxTipWidth());
    std::wstring text = L"A parameter that the device computes from two of its other parameters";
    AddTool(Item(IDC_TAG), text.c_str());
    RestOn(Item(IDC_TAG));
    ASSERT_EQ(text, Shown());
    RECT r{};
    tip.GetWindowRect(&r);
    EXPECT_LE(r.right - r.left, 120 + 8);
    EXPECT_GT(r.bottom - r.top, 30); // more than one line
    EXPECT_TRUE(tip.GetStyle() & TTS_BALLOON);
    // The text the tool keeps, cut to the buffer given.
    wchar_t buffer[10] = L"";
    CToolInfo ti(0, Item(IDC_TAG), 0, nullptr, buffer);
    ti.cbSize = 44;
    tip.GetText(&ti, 10);
    EXPECT_STREQ(L"A paramet", buffer);
}

// A status bar with SBARS_TOOLTIPS shows the tip text of the part the pointer rests on.
TEST_F(ToolTipTest, AStatusBarShowsThePartsTipWhenThePointerRests) {
    CStatusBarCtrl bar;
    bar.Create(dlg, nullptr, L"", WS_CHILD | WS_VISIBLE | SBARS_TOOLTIPS);
    int edges[] = {100, 130, -1};
    bar.SetParts(3, edges);
    bar.SetTipText(1, L"Communication with the device");
    // Its tip window, owned by the bar's top-level window like every popup.
    struct Found {
        HWND owner;
        HWND other;
        HWND tip = nullptr;
    } found{dlg, tip};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM l) -> BOOL {
            auto* f = reinterpret_cast<Found*>(l);
            wchar_t name[32] = L"";
            GetClassNameW(w, name, 32);
            if (GetWindow(w, GW_OWNER) == f->owner && w != f->other && std::wstring(name) == TOOLTIPS_CLASSW)
                f->tip = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    ASSERT_NE(nullptr, found.tip);
    tip.DestroyWindow();
    tip = found.tip;
    RECT part{};
    bar.GetRect(1, &part);
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(part.left + 5, part.top + 3));
    clock.Advance(tip.GetDelayTime(TTDT_INITIAL) + 10);
    Pump();
    EXPECT_EQ(L"Communication with the device", Shown());
    bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, part.top + 3)); // over part 0, which has none
    EXPECT_EQ(L"(hidden)", Shown());
    tip.Detach();
    bar.DestroyWindow();
}

} // namespace
