#include "platform/base/Text.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Error.h"
#include "platform/win32/Hook.h"
#include "platform/win32/Input.h"
#include "platform/win32/Message.h"
#include "platform/win32/Module.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"
#include "platform/win32/Window.h"
#include "platform/win32/WindowImpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UINT WM_THROW = WM_APP + 7;

// What the windows of the class saw, in order: (window, message, wParam, lParam).
struct CSeen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<CSeen> g_seen;
HELPINFO g_help{};

bool Followed(UINT m) {
    return m == WM_PAINT || m == WM_TIMER || m == WM_CHAR || m == WM_HELP || m == WM_ERASEBKGND ||
           (m >= WM_KEYFIRST && m <= WM_KEYLAST) || (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) ||
           (m >= WM_APP && m < WM_APP + 100);
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (Followed(msg))
        g_seen.push_back(CSeen{hwnd, msg, wParam, lParam});
    if (msg == WM_HELP)
        g_help = *reinterpret_cast<const HELPINFO*>(lParam);
    if (msg == WM_THROW)
        throw std::runtime_error("the handler failed");
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Register(LPCWSTR name, UINT style) {
    WNDCLASSEXW wc{};
    if (GetClassInfoExW(nullptr, name, &wc))
        return;
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = name;
    ASSERT_NE(0, RegisterClassExW(&wc));
}

std::vector<UINT> Messages() {
    std::vector<UINT> out;
    for (auto& s : g_seen)
        out.push_back(s.message);
    return out;
}

// Retrieves and dispatches what the queue holds (translating keys); stops at a WM_PAINT nobody
// validates instead of spinning on it.
void Pump() {
    MSG msg{};
    for (int i = 0; i < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// A visible top-level window at (100, 100), 200 x 200, with a child at (10, 10), 50 x 50; nothing
// left to paint and nothing seen yet.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Register(L"DtmInputWindow", 0);
        Register(L"DtmInputDouble", CS_DBLCLKS);
        top = CreateWindowExW(0, L"DtmInputWindow", L"top", WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr,
                              nullptr, nullptr);
        child = CreateWindowExW(0, L"DtmInputDouble", L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top,
                                reinterpret_cast<HMENU>(5), nullptr, nullptr);
        ASSERT_NE(nullptr, child);
        Pump();
        g_seen.clear();
    }
    void TearDown() override {
        DestroyWindow(top);
        Pump();
        for (int vk : {VK_SHIFT, VK_CONTROL, int{'A'}})
            if (GetKeyState(vk) < 0)
                win32::InjectKey(top, WM_KEYUP, static_cast<WORD>(vk));
        Pump();
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(InputTest, PostedComeBeforeInputBeforePaintBeforeTimers) {
    win32::CManualClock clock;
    SetTimer(top, 1, 10, nullptr);
    clock.Advance(10);
    InvalidateRect(top, nullptr, FALSE);
    win32::InjectKey(top, WM_KEYDOWN, VK_SPACE);
    PostMessageW(top, WM_APP, 0, 0);
    Pump();
    EXPECT_EQ((std::vector<UINT>{WM_APP, WM_KEYDOWN, WM_CHAR, WM_PAINT, WM_PAINT, WM_TIMER}), Messages());
    KillTimer(top, 1);
}

TEST_F(InputTest, UpdateRegionGivesPaintUntilValidated) {
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    RECT a{20, 20, 30, 30};
    RECT b{100, 5, 120, 10};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, TRUE);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
    EXPECT_EQ(20, update.left);
    EXPECT_EQ(5, update.top);
    EXPECT_EQ(120, update.right);
    EXPECT_EQ(30, update.bottom);
    // The part over the child went to the child too (the parent does not clip its children).
    EXPECT_TRUE(GetUpdateRect(child, &update, FALSE));
    EXPECT_EQ(10, update.left);
    EXPECT_EQ(20, update.right);

    // PM_REMOVE does not take WM_PAINT; validating does.
    ASSERT_TRUE(PeekMessageW(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_EQ(top, msg.hwnd);
    EXPECT_TRUE(PeekMessageW(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));
    // GetUpdateRect with bErase sends the pending erase once.
    GetUpdateRect(top, &update, TRUE);
    GetUpdateRect(top, &update, TRUE);
    EXPECT_EQ(std::vector<UINT>{WM_ERASEBKGND}, Messages());
    ValidateRect(top, nullptr);
    EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
    ASSERT_TRUE(PeekMessageW(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE)); // the child's, in the filter
    EXPECT_EQ(child, msg.hwnd);
    ValidateRect(child, nullptr);
    EXPECT_FALSE(PeekMessageW(&msg, top, WM_PAINT, WM_PAINT, PM_REMOVE));

    // UpdateWindow paints at once, and DefWindowProcW validates.
    g_seen.clear();
    InvalidateRect(child, nullptr, FALSE);
    UpdateWindow(child);
    UpdateWindow(child);
    EXPECT_EQ(std::vector<UINT>{WM_PAINT}, Messages());

    // A hidden window has nothing to paint; showing it again does.
    ShowWindow(child, SW_HIDE);
    InvalidateRect(child, nullptr, FALSE);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    ShowWindow(child, SW_SHOW);
    EXPECT_TRUE(GetUpdateRect(child, nullptr, FALSE));
    EXPECT_FALSE(InvalidateRect(reinterpret_cast<HWND>(0x5), nullptr, FALSE));
    EXPECT_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}

TEST_F(InputTest, KeyStateFollowsRetrievedInputAndTranslateTypesCharacters) {
    SetFocus(child);
    win32::InjectKey(top, WM_KEYDOWN, VK_SHIFT);
    win32::InjectKey(top, WM_KEYDOWN, 'A');
    EXPECT_GE(GetKeyState(VK_SHIFT), 0); // not retrieved yet
    Pump();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_LT(GetKeyState('A'), 0);
    win32::InjectKey(top, WM_KEYUP, 'A');
    win32::InjectKey(top, WM_KEYUP, VK_SHIFT);
    win32::InjectKey(top, WM_KEYDOWN, 'A');
    win32::InjectKey(top, WM_KEYDOWN, VK_OEM_2, L'\u00e9'); // the layout's own character
    Pump();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    std::wstring typed;
    for (auto& s : g_seen) {
        EXPECT_EQ(child, s.hwnd); // the focus window gets the keys
        if (s.message == WM_CHAR)
            typed += static_cast<wchar_t>(s.wParam);
    }
    EXPECT_EQ(L"Aa\u00e9", typed);
    // Caps Lock toggles with each press.
    win32::InjectKey(top, WM_KEYDOWN, VK_CAPITAL);
    win32::InjectKey(top, WM_KEYUP, VK_CAPITAL);
    Pump();
    EXPECT_EQ(1, GetKeyState(VK_CAPITAL) & 1);
    win32::InjectKey(top, WM_KEYDOWN, VK_CAPITAL);
    win32::InjectKey(top, WM_KEYUP, VK_CAPITAL);
    Pump();
    EXPECT_EQ(0, GetKeyState(VK_CAPITAL) & 1);
    EXPECT_FALSE(win32::InjectKey(top, WM_CHAR, 'A'));
    EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

TEST_F(InputTest, MouseGoesToTheWindowUnderThePointAndDoubleClicksOnlyWhereAsked) {
    win32::CManualClock clock;
    struct CCase {
        POINT at;
        DWORD after; // ms since the press before
        UINT expected;
    };
    const CCase cases[] = {
        {{115, 115}, 0, WM_LBUTTONDOWN},   {{116, 117}, 100, WM_LBUTTONDBLCLK}, // within 2 px and 500 ms
        {{116, 117}, 100, WM_LBUTTONDOWN}, {{116, 117}, 501, WM_LBUTTONDOWN},   // too late
        {{120, 117}, 10, WM_LBUTTONDOWN},                                       // too far
    };
    for (const CCase& c : cases) {
        clock.Advance(c.after);
        win32::InjectMouse(WM_LBUTTONDOWN, c.at);
        win32::InjectMouse(WM_LBUTTONUP, c.at);
    }
    MSG msg{};
    std::vector<UINT> presses;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        EXPECT_EQ(child, msg.hwnd);
        if (msg.message != WM_LBUTTONUP)
            presses.push_back(msg.message);
    }
    ASSERT_EQ(std::size(cases), presses.size());
    for (size_t i = 0; i < presses.size(); ++i)
        EXPECT_EQ(cases[i].expected, presses[i]) << i;
    EXPECT_EQ(MAKELONG(120, 117), static_cast<LONG>(GetMessagePos()));

    // The parent's class has no CS_DBLCLKS; coordinates are the target's client ones.
    win32::InjectMouse(WM_LBUTTONDOWN, POINT{250, 250});
    win32::InjectMouse(WM_LBUTTONDOWN, POINT{250, 250});
    for (UINT expected : {WM_LBUTTONDOWN, WM_LBUTTONDOWN}) {
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(top, msg.hwnd);
        EXPECT_EQ(expected, msg.message);
        EXPECT_EQ(MAKELPARAM(150, 150), msg.lParam);
        EXPECT_EQ(MK_LBUTTON, msg.wParam);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(250, cursor.x);
    win32::InjectMouse(WM_LBUTTONUP, POINT{250, 250});
    Pump();
}

TEST_F(InputTest, PointsFindWindows) {
    HWND hidden = CreateWindowExW(0, L"DtmInputWindow", L"", WS_CHILD, 100, 100, 20, 20, top, nullptr,
                                  nullptr, nullptr);
    HWND disabled = CreateWindowExW(0, L"DtmInputWindow", L"", WS_CHILD | WS_VISIBLE | WS_DISABLED, 140, 100,
                                    20, 20, top, nullptr, nullptr, nullptr);
    struct CCase {
        POINT screen;
        HWND fromPoint;  // WindowFromPoint
        HWND childOfTop; // ChildWindowFromPoint(top, the point in top's client area)
    };
    const CCase cases[] = {
        {{115, 115}, child, child},  {{105, 105}, top, top},       {{205, 205}, top, hidden},
        {{245, 205}, top, disabled}, {{50, 50}, nullptr, nullptr},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(c.fromPoint, WindowFromPoint(c.screen)) << c.screen.x;
        EXPECT_EQ(c.childOfTop, ChildWindowFromPoint(top, POINT{c.screen.x - 100, c.screen.y - 100}))
            << c.screen.x;
    }
}

TEST_F(InputTest, F1SendsHelpWithTheContextIdUpToTheParent) {
    SetWindowContextHelpId(child, 4711);
    EXPECT_EQ(4711u, GetWindowContextHelpId(child));
    SetFocus(child);
    win32::InjectKey(top, WM_KEYDOWN, VK_F1);
    win32::InjectKey(top, WM_KEYUP, VK_F1);
    Pump();
    std::vector<HWND> helped;
    for (auto& s : g_seen)
        if (s.message == WM_HELP)
            helped.push_back(s.hwnd);
    EXPECT_EQ((std::vector<HWND>{child, top}), helped);
    EXPECT_EQ(child, g_help.hItemHandle);
    EXPECT_EQ(4711u, g_help.dwContextId);
    EXPECT_EQ(5, g_help.iCtrlId);
    EXPECT_EQ(HELPINFO_WINDOW, g_help.iContextType);
}

// --- hooks ----------------------------------------------------------------------------------------

std::vector<std::string> g_hookCalls;
HHOOK g_first = nullptr;
HHOOK g_second = nullptr;

LRESULT FirstHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    g_hookCalls.push_back("first");
    EXPECT_EQ(PM_REMOVE, wParam);
    if (msg->message == WM_APP + 1)
        msg->message = WM_NULL; // swallowed
    return CallNextHookEx(g_first, code, wParam, lParam);
}

LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    auto* msg = reinterpret_cast<MSG*>(lParam);
    g_hookCalls.push_back("second");
    if (msg->message == WM_APP + 2)
        msg->wParam = 99; // changed on its way
    if (msg->message == WM_THROW)
        throw std::logic_error("the hook failed");
    return CallNextHookEx(g_second, code, wParam, lParam);
}

TEST_F(InputTest, GetMessageHooksOfTwoModulesSeeAndChangeRemovedMessages) {
    auto* moduleA = reinterpret_cast<HINSTANCE>(0x1000);
    auto* moduleB = reinterpret_cast<HINSTANCE>(0x2000);
    g_first = SetWindowsHookExW(WH_GETMESSAGE, &FirstHook, moduleA, GetCurrentThreadId());
    g_second = SetWindowsHookExW(WH_GETMESSAGE, &SecondHook, moduleB, GetCurrentThreadId());
    ASSERT_NE(nullptr, g_first);
    ASSERT_NE(nullptr, g_second);
    PostMessageW(top, WM_APP + 1, 0, 0);
    PostMessageW(top, WM_APP + 2, 0, 0);
    MSG msg{};
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)); // not removed: no hook
    EXPECT_TRUE(g_hookCalls.empty());
    Pump();
    EXPECT_EQ((std::vector<std::string>{"second", "first", "second", "first"}), g_hookCalls);
    ASSERT_EQ(1u, g_seen.size());
    EXPECT_EQ(WM_APP + 2u, g_seen[0].message);
    EXPECT_EQ(99u, g_seen[0].wParam);

    // A hook that throws is reported; the message goes on.
    std::wstring reported;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view t) { reported += t; });
    PostMessageW(top, WM_THROW, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    win32::SetDebugOutputSinkForTest({});
    EXPECT_NE(std::wstring::npos, reported.find(L"the hook failed")) << text::ToUtf8(reported);

    EXPECT_TRUE(UnhookWindowsHookEx(g_second));
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(UnhookWindowsHookEx(g_first));
    EXPECT_EQ(ERROR_INVALID_HOOK_HANDLE, GetLastError());
    g_hookCalls.clear();
    PostMessageW(top, WM_APP + 1, 0, 0);
    Pump();
    EXPECT_TRUE(g_hookCalls.empty());

    for (int kind : {WH_KEYBOARD, WH_CALLWNDPROC, WH_CBT, WH_MOUSE, WH_KEYBOARD_LL, WH_MSGFILTER}) {
        EXPECT_EQ(nullptr, SetWindowsHookExW(kind, &FirstHook, moduleA, GetCurrentThreadId())) << kind;
        EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
    }
    EXPECT_EQ(nullptr, SetWindowsHookExW(WH_GETMESSAGE, &FirstHook, moduleA, 0));
}

TEST(Hook, AThreadsHooksSeeOnlyItsMessagesAndGoWithIt) {
    static std::atomic<int> calls{0};
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD otherId = 0;
    std::thread other([&] {
        otherId = GetCurrentThreadId();
        MSG msg{};
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        SetEvent(ready);
        WaitForSingleObject(done, 10000);
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ready, 10000));
    HHOOK hook = SetWindowsHookExW(
        WH_GETMESSAGE,
        [](int code, WPARAM w, LPARAM l) -> LRESULT {
            ++calls;
            return CallNextHookEx(nullptr, code, w, l);
        },
        nullptr, otherId);
    ASSERT_NE(nullptr, hook);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
    EXPECT_EQ(0, calls.load());
    PostThreadMessageW(otherId, WM_APP, 0, 0);
    SetEvent(done);
    other.join();
    EXPECT_EQ(1, calls.load());
    EXPECT_FALSE(UnhookWindowsHookEx(hook)); // gone with its thread
    CloseHandle(ready);
    CloseHandle(done);
}

// --- the manual clock -----------------------------------------------------------------------------

class ManualClock : public testing::TestWithParam<win32::CManualClock::Scope> {};

TEST_P(ManualClock, ATimerFiresOnceWhenItsTimeHasCome) {
    Register(L"DtmInputWindow", 0);
    HWND w =
        CreateWindowExW(0, L"DtmInputWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ULONGLONG realBefore = GetTickCount64();
    win32::CManualClock clock(GetParam());
    ULONGLONG before = GetTickCount64();
    FILETIME ft0{};
    GetSystemTimeAsFileTime(&ft0);
    SetTimer(w, 3, 100, nullptr);
    MSG msg{};
    clock.Advance(99);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    clock.Advance(1);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    // A long step is one WM_TIMER, as a late one is.
    clock.Advance(1000);
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
    clock.Advance(3600 * 1000);
    FILETIME ft1{};
    GetSystemTimeAsFileTime(&ft1);
    auto hundredNs = [](const FILETIME& f) { return (ULONGLONG{f.dwHighDateTime} << 32) | f.dwLowDateTime; };
    ULONGLONG passedMs = (hundredNs(ft1) - hundredNs(ft0)) / 10000;
    if (GetParam() == win32::CManualClock::Scope::Whole) {
        EXPECT_EQ(before + 3601100, GetTickCount64());
        EXPECT_EQ(3601100u, passedMs);
    } else {
        // Real time: not an hour later.
        EXPECT_LT(GetTickCount64() - realBefore, 600u * 1000);
        EXPECT_LT(passedMs, 600u * 1000);
    }
    KillTimer(w, 3);
    DestroyWindow(w);
}

TEST_P(ManualClock, MovingItWakesAThreadWaitingForItsTimer) {
    win32::CManualClock clock(GetParam());
    HANDLE armed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> fired{false};
    std::thread waiter([&] {
        UINT_PTR id = SetTimer(nullptr, 0, 50, nullptr);
        SetEvent(armed);
        MSG msg{};
        if (GetMessageW(&msg, nullptr, 0, 0) && msg.message == WM_TIMER)
            fired = true;
        KillTimer(nullptr, id);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(armed, 10000));
    clock.Advance(50);
    waiter.join();
    EXPECT_TRUE(fired);
    CloseHandle(armed);
}

INSTANTIATE_TEST_SUITE_P(Scopes, ManualClock,
                         testing::Values(win32::CManualClock::Scope::Whole,
                                         win32::CManualClock::Scope::TimersOnly),
                         [](const auto& info) {
                             return info.param == win32::CManualClock::Scope::Whole ? "Whole" : "TimersOnly";
                         });

// --- exceptions and modules -----------------------------------------------------------------------

TEST_F(InputTest, AnExceptionOutOfAWindowProcedureIsReportedAndAnswersZero) {
    std::wstring reported;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view t) { reported += t; });
    EXPECT_EQ(0, SendMessageW(child, WM_THROW, 0, 0));
    PostMessageW(child, WM_THROW, 0, 0);
    PostMessageW(child, WM_APP, 0, 0);
    Pump();
    EXPECT_EQ(WM_APP, g_seen.back().message); // the loop went on
    // From another thread, through the owner's queue.
    HANDLE answered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        EXPECT_EQ(0, SendMessageW(child, WM_THROW, 0, 0));
        SetEvent(answered);
    });
    MSG msg{};
    while (MsgWaitForMultipleObjects(1, &answered, FALSE, 10000, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1)
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    other.join();
    CloseHandle(answered);
    win32::SetDebugOutputSinkForTest({});
    size_t count = 0;
    for (size_t at = reported.find(L"the handler failed"); at != std::wstring::npos;
         at = reported.find(L"the handler failed", at + 1))
        ++count;
    EXPECT_EQ(3u, count);
    EXPECT_NE(std::wstring::npos, reported.find(L"0x8007")) << text::ToUtf8(reported);
    EXPECT_NE(std::wstring::npos, reported.find(L"DtmInputDouble"));
}

TEST(WindowClass, AModulesClassesGoWhenItUnloads) {
    HMODULE module = LoadLibraryW(text::FromUtf8(DTM_TEST_CLASS_MODULE_PATH).c_str());
    ASSERT_NE(nullptr, module);
    auto registerClass = reinterpret_cast<ATOM (*)()>(GetProcAddress(module, "RegisterModuleClass"));
    ASSERT_NE(nullptr, registerClass);
    ASSERT_NE(0, registerClass());
    WNDCLASSEXW wc{};
    EXPECT_TRUE(GetClassInfoExW(nullptr, L"DtmModuleClass", &wc));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(GetClassInfoExW(nullptr, L"DtmModuleClass", &wc));
    EXPECT_EQ(ERROR_CLASS_DOES_NOT_EXIST, GetLastError());
    // Loaded again, it registers again.
    module = LoadLibraryW(text::FromUtf8(DTM_TEST_CLASS_MODULE_PATH).c_str());
    ASSERT_NE(nullptr, module);
    registerClass = reinterpret_cast<ATOM (*)()>(GetProcAddress(module, "RegisterModuleClass"));
    EXPECT_NE(0, registerClass());
    FreeLibrary(module);
}

class CSharedImpl : public CWindowImpl<CSharedImpl> {
public:
    DECLARE_WND_CLASS(L"DtmSharedImpl")
    BEGIN_MSG_MAP(CSharedImpl)
    END_MSG_MAP()
};

// A class of the same name registered first by a module that unloads: the implementation class
// here registers it again instead of keeping the class that went.
TEST(WindowClass, AnImplementationClassOutlivesTheModuleThatRegisteredItFirst) {
    HMODULE module = LoadLibraryW(text::FromUtf8(DTM_TEST_CLASS_MODULE_PATH).c_str());
    ASSERT_NE(nullptr, module);
    auto make = reinterpret_cast<BOOL (*)()>(GetProcAddress(module, "MakeSharedImplWindow"));
    ASSERT_TRUE(make && make());
    RECT r{0, 0, 10, 10};
    CSharedImpl first;
    ASSERT_NE(nullptr, first.Create(HWND_MESSAGE, r)); // the module's class
    first.DestroyWindow();
    EXPECT_TRUE(FreeLibrary(module));
    CSharedImpl second;
    EXPECT_NE(nullptr, second.Create(HWND_MESSAGE, r));
    second.DestroyWindow();
}

} // namespace
