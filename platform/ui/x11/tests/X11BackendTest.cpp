#include "platform/ui/x11/X11Backend.h"
#include "platform/ui/x11/tests/Xvfb.h"

#include "platform/base/Text.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Hook.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool) would clash with its names.
#include <X11/Xlib.h>
#include "platform/ui/x11/tests/WindowManager.h"
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

enum : int { IDC_TAG = 100, IDC_APPLY };
const ui::DialogTemplate kDialog{
    WS_POPUP | DS_SETFONT,
    0,
    20,
    30,
    160,
    60,
    L"Druckmessumformer \u2013 PT-101",
    8,
    L"MS Shell Dlg",
    {
        {L"Edit", L"", IDC_TAG, WS_TABSTOP | WS_BORDER | WS_VISIBLE, 0, 7, 7, 90, 12},
        {L"Button", L"Apply", IDC_APPLY, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 100, 40, 50, 14},
    }};

std::vector<int> g_commands;
bool g_closed = false;
int g_closeRequests = 0;
bool g_refuseClose = false;
RECT g_clientAtClose{};

INT_PTR DialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        g_commands.push_back(LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        ++g_closeRequests;
        GetClientRect(dlg, &g_clientAtClose);
        if (g_refuseClose)
            return TRUE;
        g_closed = true;
        DestroyWindow(dlg);
        return TRUE;
    }
    return FALSE;
}

// Pumps this thread (the windows' and the backend's) until the condition holds; false at the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 15000, HWND dialog = nullptr) {
    ui::CRobot robot;
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        robot.PumpUntilIdle(dialog);
    }
    return true;
}

// The test's own connection: what a user's desktop sees of the backend's windows.
class CObserver {
public:
    explicit CObserver(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}
    ~CObserver() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    std::optional<std::string> Property(Window w, const char* name) {
        Atom property = XInternAtom(m_display, name, False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, w, property, 0, 1024, False, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success ||
            !data)
            return std::nullopt;
        std::string value(reinterpret_cast<char*>(data), count);
        XFree(data);
        return value;
    }

    // The top-level window whose _NET_WM_NAME is the caption; 0 for none.
    Window FindByCaption(const std::wstring& caption) {
        Window root = DefaultRootWindow(m_display), parent = 0, *children = nullptr;
        unsigned int n = 0;
        Window found = 0;
        if (!XQueryTree(m_display, root, &root, &parent, &children, &n))
            return 0;
        for (unsigned int i = 0; i < n && !found; ++i)
            if (Property(children[i], "_NET_WM_NAME") == text::ToUtf8(caption))
                found = children[i];
        if (children)
            XFree(children);
        return found;
    }

    bool Mapped(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(m_display, w, &a) && a.map_state == IsViewable;
    }

    RECT Geometry(Window w) {
        XWindowAttributes a{};
        XGetWindowAttributes(m_display, w, &a);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, w, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return RECT{x, y, x + a.width, y + a.height};
    }

    // Whether the window shows exactly the surface's pixels; the first difference in *difference.
    bool ShowsSurface(Window w, HWND hwnd, std::string* difference = nullptr) {
        RECT client{};
        GetClientRect(hwnd, &client);
        std::vector<uint32_t> surface;
        if (!ui::ReadSurface(hwnd, client, &surface) || surface.empty())
            return false;
        XImage* image = XGetImage(m_display, w, 0, 0, unsigned(client.right), unsigned(client.bottom),
                                  AllPlanes, ZPixmap);
        if (!image)
            return false;
        bool same = true;
        for (int y = 0; y < client.bottom && same; ++y)
            for (int x = 0; x < client.right && same; ++x) {
                uint32_t shown = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
                uint32_t wanted = surface[size_t(y) * size_t(client.right) + size_t(x)] & 0xFFFFFF;
                if (shown != wanted) {
                    same = false;
                    if (difference)
                        *difference = std::to_string(x) + "," + std::to_string(y) + ": " +
                                      std::to_string(shown) + " instead of " + std::to_string(wanted);
                }
            }
        XDestroyImage(image);
        return same;
    }

    void Key(KeySym keysym, bool press) {
        XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), press, CurrentTime);
        XFlush(m_display);
    }
    void Tap(KeySym keysym, bool shift = false) {
        if (shift)
            Key(XK_Shift_L, true);
        Key(keysym, true);
        Key(keysym, false);
        if (shift)
            Key(XK_Shift_L, false);
    }
    void Type(const std::string& ascii) {
        for (char c : ascii) {
            char name[2] = {c, 0};
            KeySym keysym = c == '-' ? XK_minus : XStringToKeysym(name);
            Tap(keysym, c >= 'A' && c <= 'Z');
        }
    }
    // Moves the pointer to the middle of the child window, as shown on the screen.
    void PointAt(Window top, HWND child) {
        RECT r{};
        GetWindowRect(child, &r);
        HWND root = GetAncestor(child, GA_ROOT);
        MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
        RECT at = Geometry(top);
        XTestFakeMotionEvent(m_display, -1, at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2,
                             CurrentTime);
        XFlush(m_display);
    }
    void PointAtScreen(int x, int y) {
        XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        XFlush(m_display);
    }
    // The cursor the server shows now: its size, hot spot and pixels.
    std::vector<unsigned long> CursorShown() {
        std::vector<unsigned long> shape;
        if (XFixesCursorImage* image = XFixesGetCursorImage(m_display)) {
            shape = {image->width, image->height, image->xhot, image->yhot};
            shape.insert(shape.end(), image->pixels, image->pixels + size_t(image->width) * image->height);
            XFree(image);
        }
        return shape;
    }
    void Button(unsigned int button) {
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XFlush(m_display);
    }
    // What a window manager sends for the window's close button; window: the event's window field.
    void SendDelete(Window to, Window window) { xtest::SendCloseRequest(m_display, to, window); }
    void SendConfigure(Window to, Window window, int width, int height) {
        XEvent e{};
        e.xconfigure.type = ConfigureNotify;
        e.xconfigure.event = window;
        e.xconfigure.window = window;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        XSendEvent(m_display, to, False, StructureNotifyMask, &e);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

class X11Backend : public ::testing::Test {
protected:
    void SetUp() override {
        XTEST_START_XVFB(m_server, "1024x768x24");
        std::string error;
        m_backend = ui::x11::CX11Backend::Open(m_server->Display(), &error);
        ASSERT_TRUE(m_backend) << error;
        ui::SetPresentationBackend(m_backend.get());
        m_observer = std::make_unique<CObserver>(m_server->Display());
        ASSERT_TRUE(m_observer->display());
        g_commands.clear();
        g_closed = false;
        g_closeRequests = 0;
        g_refuseClose = false;
    }

    void TearDown() override {
        if (m_dialog && IsWindow(m_dialog))
            DestroyWindow(m_dialog);
        ui::SetPresentationBackend(nullptr);
        m_backend.reset();
        m_observer.reset();
    }

    // The dialog shown, and its X window once it is on the screen.
    Window ShowDialog() {
        m_dialog = ui::CreateDialogFromTemplate(win32::ThisModule(), kDialog, nullptr, &DialogProc, 0);
        EXPECT_NE(nullptr, m_dialog);
        ShowWindow(m_dialog, SW_SHOW);
        Window shown = 0;
        EXPECT_TRUE(PumpUntil([&] {
            shown = m_observer->FindByCaption(kDialog.title);
            return shown && m_observer->Mapped(shown);
        }));
        return shown;
    }

    // Pumps as a modeless dialog's loop does.
    bool Until(const std::function<bool()>& done) { return PumpUntil(done, 15000, m_dialog); }

    std::wstring EditText() {
        wchar_t text[64] = {};
        GetDlgItemTextW(m_dialog, IDC_TAG, text, 64);
        return text;
    }

    std::unique_ptr<xtest::CXvfb> m_server;
    std::unique_ptr<ui::x11::CX11Backend> m_backend;
    std::unique_ptr<CObserver> m_observer;
    HWND m_dialog = nullptr;
};

TEST_F(X11Backend, TheWindowShowsTheCaptionTheSurfaceAndTheGeometry) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    // Latin-1 for WM_NAME, where the dash has no place.
    EXPECT_EQ(std::optional<std::string>("Druckmessumformer ? PT-101"),
              m_observer->Property(shown, "WM_NAME"));
    // The test's server is local: the pixels go through shared memory.
    EXPECT_TRUE(m_backend->UsesSharedMemory());
    std::string difference;
    EXPECT_TRUE(PumpUntil([&] { return m_observer->ShowsSurface(shown, m_dialog, &difference); }))
        << difference;

    // A repaint is on the screen without an Expose.
    SetDlgItemTextW(m_dialog, IDC_TAG, L"PT-7");
    EXPECT_TRUE(PumpUntil([&] { return m_observer->ShowsSurface(shown, m_dialog, &difference); }))
        << difference;

    SetWindowTextW(m_dialog, L"Ger\u00e4t PT-102");
    EXPECT_TRUE(PumpUntil([&] { return m_observer->Property(shown, "WM_NAME") == "Ger\xe4t PT-102"; }));
    EXPECT_EQ(std::optional<std::string>("Ger\xc3\xa4t PT-102"), m_observer->Property(shown, "_NET_WM_NAME"));

    // Moved and resized here: the X window covers the client area.
    MoveWindow(m_dialog, 50, 60, 300, 140, TRUE);
    RECT client{};
    GetClientRect(m_dialog, &client);
    POINT origin{0, 0};
    ClientToScreen(m_dialog, &origin);
    RECT expected{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    EXPECT_TRUE(PumpUntil([&] {
        RECT r = m_observer->Geometry(shown);
        return EqualRect(&r, &expected) && m_observer->ShowsSurface(shown, m_dialog);
    }));

    // Resized on the display: the window follows.
    XResizeWindow(m_observer->display(), shown, 320, 200);
    XFlush(m_observer->display());
    EXPECT_TRUE(PumpUntil([&] {
        GetClientRect(m_dialog, &client);
        return client.right == 320 && client.bottom == 200;
    }));

    ShowWindow(m_dialog, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !m_observer->Mapped(shown); }));
}

TEST_F(X11Backend, PointerAndKeysOfTheDisplayReachTheFocusedControl) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    m_observer->PointAt(shown, GetDlgItem(m_dialog, IDC_TAG));
    m_observer->Button(1);
    ASSERT_TRUE(Until([&] { return GetFocus() == GetDlgItem(m_dialog, IDC_TAG); }));
    m_observer->Type("PT-7");
    EXPECT_TRUE(Until([&] { return EditText() == L"PT-7"; })) << text::ToUtf8(EditText());
    m_observer->Tap(XK_BackSpace);
    EXPECT_TRUE(Until([&] { return EditText() == L"PT-"; })) << text::ToUtf8(EditText());

    // Tab and Shift+Tab (ISO_Left_Tab) walk the dialog.
    m_observer->Tap(XK_Tab);
    EXPECT_TRUE(Until([&] { return GetFocus() == GetDlgItem(m_dialog, IDC_APPLY); }));
    m_observer->Tap(XK_Tab, true);
    EXPECT_TRUE(Until([&] { return GetFocus() == GetDlgItem(m_dialog, IDC_TAG); }));

    m_observer->PointAt(shown, GetDlgItem(m_dialog, IDC_APPLY));
    m_observer->Button(1);
    EXPECT_TRUE(Until([&] { return !g_commands.empty() && g_commands.back() == IDC_APPLY; }));
}

TEST_F(X11Backend, TheCursorIsTheOneTheWindowUnderThePointerSets) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    RECT at = m_observer->Geometry(shown);
    m_observer->PointAtScreen(at.right + 50, at.bottom + 50);
    XSync(m_observer->display(), False);
    const auto outside = m_observer->CursorShown();
    // The arrow of a new window, then the I-beam a control sets, then the arrow again.
    m_observer->PointAt(shown, GetDlgItem(m_dialog, IDC_TAG));
    std::vector<unsigned long> arrow;
    ASSERT_TRUE(PumpUntil([&] { return (arrow = m_observer->CursorShown()) != outside; }));
    ASSERT_TRUE(PumpUntil([&] {
        POINT p{};
        GetCursorPos(&p);
        return WindowFromPoint(p) == GetDlgItem(m_dialog, IDC_TAG);
    }));
    SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
    EXPECT_TRUE(PumpUntil([&] {
        const auto beam = m_observer->CursorShown();
        return beam != arrow && beam != outside;
    }));
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_TRUE(PumpUntil([&] { return m_observer->CursorShown() == arrow; }));
}

// A window manager gives the X window the input focus when it is clicked or switched to: the control
// that had the keyboard focus keeps it.
TEST_F(X11Backend, TheDisplaysFocusLeavesTheKeyboardFocusWithTheControl) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    HWND edit = GetDlgItem(m_dialog, IDC_TAG);
    SetFocus(edit);
    m_observer->PointAtScreen(1000, 700); // off the window: the keys go to the focus window alone
    for (int round = 0; round < 2; ++round) {
        XSetInputFocus(m_observer->display(), DefaultRootWindow(m_observer->display()), RevertToNone,
                       CurrentTime);
        XSetInputFocus(m_observer->display(), shown, RevertToNone, CurrentTime);
        m_observer->Tap(XK_x);
    }
    EXPECT_TRUE(Until([&] { return EditText() == L"xx"; })) << text::ToUtf8(EditText());
    EXPECT_EQ(edit, GetFocus());
}

// What the window's thread retrieves of the display's input.
std::vector<MSG> g_input;
LRESULT CALLBACK RecordInput(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if ((msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
        (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST && msg->message != WM_MOUSEMOVE))
        g_input.push_back(*msg);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(X11Backend, KeysymsAndButtonsBecomeVirtualKeysAndMouseMessages) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    m_observer->PointAt(shown, GetDlgItem(m_dialog, IDC_TAG));
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, &RecordInput, nullptr, GetCurrentThreadId());
    struct Case {
        const char* what;
        std::function<void()> act;
        UINT message;
        WPARAM wParam; // the virtual key; for the wheel, its delta in the high word
        WCHAR character;
    };
    CObserver& x = *m_observer;
    const Case cases[] = {
        {"a", [&] { x.Tap(XK_a); }, WM_KEYDOWN, 'A', L'a'},
        {"Shift+a", [&] { x.Tap(XK_a, true); }, WM_KEYDOWN, 'A', L'A'},
        {"Return", [&] { x.Tap(XK_Return); }, WM_KEYDOWN, VK_RETURN, L'\r'},
        {"Escape", [&] { x.Tap(XK_Escape); }, WM_KEYDOWN, VK_ESCAPE, 0x1B},
        {"Up", [&] { x.Tap(XK_Up); }, WM_KEYDOWN, VK_UP, 0},
        {"Right", [&] { x.Tap(XK_Right); }, WM_KEYDOWN, VK_RIGHT, 0},
        {"keypad Up", [&] { x.Tap(XK_KP_Up); }, WM_KEYDOWN, VK_UP, 0},
        {"F1", [&] { x.Tap(XK_F1); }, WM_KEYDOWN, VK_F1, 0},
        {"F12", [&] { x.Tap(XK_F12); }, WM_KEYDOWN, VK_F12, 0},
        {"Delete", [&] { x.Tap(XK_Delete); }, WM_KEYDOWN, VK_DELETE, 0},
        {"Control", [&] { x.Tap(XK_Control_L); }, WM_KEYDOWN, VK_CONTROL, 0},
        {"Shift+Tab", [&] { x.Tap(XK_Tab, true); }, WM_KEYDOWN, VK_TAB, L'\t'},
        {"7", [&] { x.Tap(XK_7); }, WM_KEYDOWN, '7', L'7'},
        {"button 3", [&] { x.Button(3); }, WM_RBUTTONDOWN, 0, 0},
        {"button 4", [&] { x.Button(4); }, WM_MOUSEWHEEL, WPARAM(WHEEL_DELTA) << 16, 0},
        {"button 5", [&] { x.Button(5); }, WM_MOUSEWHEEL, WPARAM(uint16_t(-WHEEL_DELTA)) << 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_input.clear();
        c.act();
        const MSG* found = nullptr;
        ASSERT_TRUE(PumpUntil([&] {
            for (const MSG& m : g_input)
                if (m.message == c.message && (c.message != WM_KEYDOWN || m.wParam == c.wParam))
                    found = &m;
            return found != nullptr;
        }));
        if (c.message == WM_MOUSEWHEEL) {
            EXPECT_EQ(c.wParam >> 16, (found->wParam >> 16) & 0xFFFF);
        }
        if (c.message == WM_KEYDOWN) {
            // TranslateMessage posts the character at once: it is retrieved before the key's release.
            WCHAR typed = 0;
            EXPECT_TRUE(PumpUntil([&] {
                bool released = false;
                for (const MSG& m : g_input) {
                    if (m.message == WM_CHAR && !released)
                        typed = WCHAR(m.wParam);
                    released = released || (m.message == WM_KEYUP && m.wParam == c.wParam);
                }
                return released;
            }));
            EXPECT_EQ(c.character, typed);
        }
    }
    UnhookWindowsHookEx(hook);
}

TEST_F(X11Backend, TheCloseProtocolClosesAndEventsOfOtherWindowsAreDropped) {
    Window shown = ShowDialog();
    ASSERT_NE(0u, shown);
    RECT before{};
    GetClientRect(m_dialog, &before);
    // Delivered to the backend's connection, but naming windows that are not its own.
    m_observer->SendDelete(shown, shown + 0x1000);
    m_observer->SendConfigure(shown, shown + 0x1000, 500, 400);
    m_observer->SendDelete(shown, DefaultRootWindow(m_observer->display()));
    // Then a real one, refused: the connection reads in order, so the others were handled first.
    g_refuseClose = true;
    m_observer->SendDelete(shown, shown);
    ASSERT_TRUE(PumpUntil([&] { return g_closeRequests > 0; }));
    EXPECT_EQ(1, g_closeRequests);
    EXPECT_TRUE(EqualRect(&before, &g_clientAtClose));

    g_refuseClose = false;
    m_observer->SendDelete(shown, shown);
    ASSERT_TRUE(PumpUntil([&] { return g_closed; }));
    EXPECT_FALSE(IsWindow(m_dialog));
    EXPECT_TRUE(PumpUntil([&] { return m_observer->FindByCaption(kDialog.title) == 0; }));
}

// Xlib is used on the backend's thread only: a window of another thread is shown through it.
TEST_F(X11Backend, AWindowOfAnotherThreadIsShownThroughTheBackendsThread) {
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND window = nullptr;
    std::thread worker([&] {
        window = ui::CreateDialogFromTemplate(win32::ThisModule(), kDialog, nullptr, &DialogProc, 0);
        SetDlgItemTextW(window, IDC_TAG, L"PT-9");
        ShowWindow(window, SW_SHOW);
        SetEvent(made);
        while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
            ui::CRobot().PumpUntilIdle(window);
        DestroyWindow(window);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(made, 15000));
    Window shown = 0;
    std::string difference;
    EXPECT_TRUE(PumpUntil([&] {
        shown = m_observer->FindByCaption(kDialog.title);
        return shown && m_observer->ShowsSurface(shown, window, &difference);
    })) << difference;
    SetEvent(done);
    worker.join();
    EXPECT_TRUE(PumpUntil([&] { return m_observer->FindByCaption(kDialog.title) == 0; }));
    CloseHandle(made);
    CloseHandle(done);
}

TEST(X11BackendDisplay, DisplaysItCannotUseAreRefusedByName) {
    std::unique_ptr<xtest::CXvfb> server;
    XTEST_START_XVFB(server, "640x480x8");
    std::string error;
    EXPECT_FALSE(ui::x11::CX11Backend::Open(server->Display(), &error));
    EXPECT_NE(std::string::npos, error.find("8-bit PseudoColor")) << error;
    EXPECT_NE(std::string::npos, error.find(server->Display())) << error;

    server->Stop();
    EXPECT_FALSE(ui::x11::CX11Backend::Open(":4093", &error));
    EXPECT_NE(std::string::npos, error.find("\":4093\"")) << error;
}

TEST(X11BackendDisplay, ALostConnectionIsReportedOnceAndTheWindowsLiveOn) {
    std::unique_ptr<xtest::CXvfb> server;
    XTEST_START_XVFB(server, "640x480x24");
    std::string error;
    auto backend = ui::x11::CX11Backend::Open(server->Display(), &error);
    ASSERT_TRUE(backend) << error;
    std::vector<std::string> lost;
    backend->SetConnectionLostHandler([&](const std::string& message) { lost.push_back(message); });
    ui::SetPresentationBackend(backend.get());
    HWND dlg = ui::CreateDialogFromTemplate(win32::ThisModule(), kDialog, nullptr, &DialogProc, 0);
    ShowWindow(dlg, SW_SHOW);
    ui::CRobot().PumpUntilIdle();

    server->Kill();
    EXPECT_TRUE(PumpUntil([&] { return !lost.empty(); }));
    ASSERT_EQ(1u, lost.size());
    EXPECT_NE(std::string::npos, lost[0].find(server->Display())) << lost[0];
    EXPECT_TRUE(backend->ConnectionLost());
    // Windows change and go as before; nothing reaches the display any more.
    SetDlgItemTextW(dlg, IDC_TAG, L"PT-8");
    SetWindowTextW(dlg, L"PT-8");
    ui::CRobot().PumpUntilIdle();
    DestroyWindow(dlg);
    ui::SetPresentationBackend(nullptr);
    backend.reset();
    EXPECT_EQ(1u, lost.size());
}

} // namespace
