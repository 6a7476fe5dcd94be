#include "platform/win32/Error.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Each window procedure appends "<window name>:<message>" for the messages the tests follow.
std::vector<std::wstring> g_events;
void* g_createParams = nullptr;

std::wstring NameOf(HWND hwnd) {
    wchar_t buffer[64] = {};
    // The stored text, without going through the window procedure again.
    LRESULT n = DefWindowProcW(hwnd, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return std::wstring(buffer, static_cast<size_t>(n));
}

LRESULT TracingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
        g_events.push_back(NameOf(hwnd) + L":nccreate");
        return r;
    }
    case WM_CREATE:
        g_createParams = reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams;
        g_events.push_back(NameOf(hwnd) + L":create");
        return NameOf(hwnd) == L"refuse" ? -1 : 0;
    case WM_DESTROY:
        g_events.push_back(NameOf(hwnd) + L":destroy");
        break;
    case WM_NCDESTROY:
        g_events.push_back(NameOf(hwnd) + L":ncdestroy");
        EXPECT_TRUE(IsWindow(hwnd)); // still valid during its last message
        break;
    case WM_SIZE:
        g_events.push_back(NameOf(hwnd) + L":size " + std::to_wstring(LOWORD(lParam)) + L"x" +
                           std::to_wstring(HIWORD(lParam)));
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        WNDCLASSEXW wc{};
        if (GetClassInfoExW(nullptr, L"DtmTracingWindow", &wc))
            return; // a repeated run
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TracingProc;
        wc.cbWndExtra = 16;
        wc.lpszClassName = L"DtmTracingWindow";
        ASSERT_NE(0, RegisterClassExW(&wc));
    }
    void SetUp() override { g_events.clear(); }

    static HWND Make(const wchar_t* name, HWND parent, DWORD style = 0, int id = 0, void* params = nullptr) {
        return CreateWindowExW(0, L"DtmTracingWindow", name, style | (parent ? WS_CHILD : 0), 1, 2, 30, 40,
                               parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, params);
    }
};

TEST_F(WindowTest, CreationSendsItsMessagesWithCreateParams) {
    int cookie = 0;
    HWND w = Make(L"top", nullptr, 0, 0, &cookie);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(&cookie, g_createParams);
    std::vector<std::wstring> expected{L"top:nccreate", L"top:create", L"top:size 30x40"};
    EXPECT_EQ(expected, g_events);
    DestroyWindow(w);

    g_events.clear();
    EXPECT_EQ(nullptr, Make(L"refuse", nullptr));
    expected = {L"refuse:nccreate", L"refuse:create", L"refuse:destroy", L"refuse:ncdestroy"};
    EXPECT_EQ(expected, g_events);
}

TEST_F(WindowTest, DestroyOrderParentsFirstThenChildrenFirst) {
    HWND top = Make(L"top", nullptr);
    HWND a = Make(L"a", top);
    HWND a1 = Make(L"a1", a);
    HWND b = Make(L"b", top);
    g_events.clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::wstring> expected{L"top:destroy",  L"a:destroy",   L"a1:destroy",  L"b:destroy",
                                       L"a1:ncdestroy", L"a:ncdestroy", L"b:ncdestroy", L"top:ncdestroy"};
    EXPECT_EQ(expected, g_events);
    for (HWND h : {top, a, a1, b})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(WindowTest, CloseDestroysThroughDefWindowProcAndHandlesAreNotReused) {
    HWND first = Make(L"x", nullptr);
    SendMessageW(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    HWND second = Make(L"y", nullptr);
    EXPECT_NE(first, second);
    EXPECT_FALSE(PostMessageW(first, WM_USER, 0, 0));
    DestroyWindow(second);
}

TEST_F(WindowTest, TreeIdsAndEnumeration) {
    HWND top = Make(L"top", nullptr);
    HWND a = Make(L"a", top, 0, 101);
    HWND b = Make(L"b", top, 0, 102);
    HWND b1 = Make(L"b1", b, 0, 201);
    EXPECT_EQ(top, GetParent(a));
    EXPECT_EQ(a, GetDlgItem(top, 101));
    EXPECT_EQ(nullptr, GetDlgItem(top, 201)); // grandchildren are not dialog items of top
    EXPECT_EQ(102, GetDlgCtrlID(b));
    EXPECT_EQ(a, GetWindow(top, GW_CHILD));
    EXPECT_EQ(b, GetWindow(a, GW_HWNDNEXT));
    EXPECT_EQ(nullptr, GetWindow(b, GW_HWNDNEXT));
    EXPECT_TRUE(IsChild(top, b1));
    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND h, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ((std::vector<HWND>{a, b, b1}), seen);
    EXPECT_EQ(b, SetParent(b1, a));
    EXPECT_EQ(a, GetParent(b1));
    EXPECT_EQ(nullptr, SetParent(a, b1)); // would make a cycle
    DWORD pid = 0;
    EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(a, &pid));
    EXPECT_EQ(GetCurrentProcessId(), pid);
    DestroyWindow(top);
}

TEST_F(WindowTest, WindowDataTextAndState) {
    HWND w = Make(L"name", nullptr, WS_DISABLED);
    EXPECT_EQ(4, GetWindowTextLengthW(w));
    EXPECT_TRUE(SetWindowTextW(w, L"longer text"));
    wchar_t buffer[6];
    EXPECT_EQ(5, GetWindowTextW(w, buffer, 6));
    EXPECT_EQ(std::wstring(L"longe"), buffer);
    EXPECT_EQ(0, SetWindowLongPtrW(w, GWLP_USERDATA, 1234));
    EXPECT_EQ(1234, GetWindowLongPtrW(w, GWLP_USERDATA));
    EXPECT_EQ(0, SetWindowLongPtrW(w, 8, 99)); // cbWndExtra bytes
    EXPECT_EQ(99, GetWindowLongPtrW(w, 8));
    SetLastError(0);
    EXPECT_EQ(0, GetWindowLongPtrW(w, 12));
    EXPECT_EQ(DWORD(ERROR_INVALID_INDEX), GetLastError());
    EXPECT_FALSE(IsWindowEnabled(w));
    EXPECT_TRUE(EnableWindow(w, TRUE)); // was disabled
    EXPECT_TRUE(IsWindowEnabled(w));
    EXPECT_FALSE(IsWindowVisible(w));
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_VISIBLE);
    HWND child = Make(L"c", w, WS_VISIBLE);
    EXPECT_TRUE(IsWindowVisible(child));
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(child)); // a hidden parent hides its children
    DestroyWindow(w);
    EXPECT_EQ(0, GetWindowLongPtrW(w, GWLP_USERDATA));
    EXPECT_EQ(DWORD(ERROR_INVALID_WINDOW_HANDLE), GetLastError());
}

TEST_F(WindowTest, GeometryAndSizeMessages) {
    HWND top = Make(L"top", nullptr);
    HWND c = Make(L"c", top);
    MoveWindow(top, 100, 50, 300, 200, TRUE);
    g_events.clear();
    SetWindowPos(c, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(g_events.empty()); // moved only: no WM_SIZE
    SetWindowPos(c, nullptr, 0, 0, 60, 70, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(std::vector<std::wstring>{L"c:size 60x70"}, g_events);
    RECT r{};
    GetWindowRect(c, &r);
    EXPECT_EQ(110, r.left);
    EXPECT_EQ(70, r.top);
    EXPECT_EQ(170, r.right);
    EXPECT_EQ(140, r.bottom);
    GetClientRect(c, &r);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(60, r.right);
    POINT p{0, 0};
    ClientToScreen(c, &p);
    EXPECT_EQ(110, p.x);
    DestroyWindow(top);
}

WNDPROC g_super = nullptr;
LRESULT SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER)
        return 1000 + CallWindowProcW(g_super, hwnd, msg, wParam, lParam);
    return CallWindowProcW(g_super, hwnd, msg, wParam, lParam);
}

TEST_F(WindowTest, SubclassingThroughTheWindowProcedureSlot) {
    HWND w = Make(L"w", nullptr);
    g_super = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
    EXPECT_EQ(reinterpret_cast<WNDPROC>(&TracingProc), g_super);
    EXPECT_EQ(1000, SendMessageW(w, WM_USER, 0, 0));
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_super));
    EXPECT_EQ(0, SendMessageW(w, WM_USER, 0, 0));
    DestroyWindow(w);
}

TEST_F(WindowTest, ClassErrorsAndOtherThreadDestroy) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TracingProc;
    wc.lpszClassName = L"dtmtracingwindow"; // names are case-insensitive
    EXPECT_EQ(0, RegisterClassExW(&wc));
    EXPECT_EQ(DWORD(ERROR_CLASS_ALREADY_EXISTS), GetLastError());
    EXPECT_EQ(nullptr,
              CreateWindowExW(0, L"NoSuchClass", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(DWORD(ERROR_CANNOT_FIND_WND_CLASS), GetLastError());
    HWND w = Make(L"w", nullptr);
    EXPECT_FALSE(UnregisterClassW(L"DtmTracingWindow", nullptr));
    EXPECT_EQ(DWORD(ERROR_CLASS_HAS_WINDOWS), GetLastError());
    BOOL destroyed = TRUE;
    DWORD error = 0;
    std::thread([&] {
        destroyed = DestroyWindow(w);
        error = GetLastError();
    }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), error);
    DestroyWindow(w);
}

// Owned windows go before their owner, in Z order, and only the owner's own thread's; a window
// given another owner goes with that one; a thread's end takes its windows and their ownership.
TEST_F(WindowTest, OwnedWindowsFollowTheirOwnerInZOrder) {
    auto owned = [](const wchar_t* name, HWND owner) {
        return CreateWindowExW(0, L"DtmTracingWindow", name, 0, 0, 0, 10, 10, owner, nullptr, nullptr,
                               nullptr);
    };
    HWND owner = Make(L"owner", nullptr);
    HWND child = Make(L"child", owner);
    HWND p = owned(L"p", child); // owned by the root of the given parent
    HWND q = owned(L"q", owner);
    HWND r = owned(L"r", owner);
    HWND moved = owned(L"moved", owner);
    EXPECT_EQ(owner, GetWindow(p, GW_OWNER));
    SetWindowPos(r, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(p, q, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND other = Make(L"other", nullptr);
    SetWindowLongPtrW(moved, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other));

    HWND foreign = nullptr;
    std::thread([&] {
        foreign = owned(L"foreign", owner);
        EXPECT_EQ(owner, GetWindow(foreign, GW_OWNER));
    }).join();
    EXPECT_FALSE(IsWindow(foreign));

    std::vector<HWND> mine;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND h, LPARAM l) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&mine));
    EXPECT_EQ((std::vector<HWND>{r, owner, q, p, moved, other}), mine);

    g_events.clear();
    DestroyWindow(owner);
    std::vector<std::wstring> expected{
        L"r:destroy",   L"r:ncdestroy",   L"q:destroy",     L"q:ncdestroy",     L"p:destroy",
        L"p:ncdestroy", L"owner:destroy", L"child:destroy", L"child:ncdestroy", L"owner:ncdestroy"};
    EXPECT_EQ(expected, g_events);
    EXPECT_TRUE(IsWindow(moved));
    g_events.clear();
    DestroyWindow(other);
    EXPECT_EQ((std::vector<std::wstring>{L"moved:destroy", L"moved:ncdestroy", L"other:destroy",
                                         L"other:ncdestroy"}),
              g_events);
}

TEST_F(WindowTest, FocusMovesWithMessages) {
    HWND a = Make(L"a", nullptr);
    HWND b = Make(L"b", nullptr);
    EXPECT_EQ(nullptr, SetFocus(a));
    EXPECT_EQ(a, SetFocus(b));
    EXPECT_EQ(b, GetFocus());
    DestroyWindow(b);
    EXPECT_EQ(nullptr, GetFocus());
    DestroyWindow(a);
}

} // namespace
