#include "platform/ui/x11/X11Backend.h"

#include "platform/base/Text.h"
#include "platform/ui/Input.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Thread.h"
#include "platform/win32/Window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xatom.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace ui::x11 {

namespace detail {
void RelockDisplay(Display* display); // XlibLock.cpp
} // namespace detail

namespace {

// Posted to the message-only window: the connection has something to read.
constexpr UINT WM_X11_EVENTS = WM_APP + 0x11;
// Posted to it: calls of the seam made on another thread wait in the queue.
constexpr UINT WM_X11_CALLS = WM_APP + 0x12;

// Protocol errors come back for windows the server already dropped (a destroy racing an event);
// they are expected, never fatal. The last one is kept for the shared-memory attach check.
std::atomic<int> g_lastProtocolError{0};

int OnProtocolError(Display*, XErrorEvent* error) {
    g_lastProtocolError.store(error->error_code);
    return 0;
}

// The exit handler below decides what a lost connection does; Xlib's default would print and end
// the process.
int OnConnectionError(Display*) {
    return 0;
}

const char* VisualClassName(int c) {
    switch (c) {
    case StaticGray:
        return "StaticGray";
    case GrayScale:
        return "GrayScale";
    case StaticColor:
        return "StaticColor";
    case PseudoColor:
        return "PseudoColor";
    case TrueColor:
        return "TrueColor";
    case DirectColor:
        return "DirectColor";
    }
    return "unknown";
}

int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// What a character without a key of its own comes with (VK_PACKET).
constexpr WORD kPacketKey = 0xE7;

// The keysyms that have a virtual key of their own; letters and digits map to themselves.
struct KeyMapping {
    KeySym keysym;
    WORD virtualKey;
};
constexpr KeyMapping kKeys[] = {
    // The keypad without Num Lock moves like the keys it names.
    {XK_KP_Home, VK_HOME},
    {XK_KP_End, VK_END},
    {XK_KP_Left, VK_LEFT},
    {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},
    {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},
    {XK_KP_Insert, VK_INSERT},
    {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN},
    {XK_Tab, VK_TAB},
    {XK_ISO_Left_Tab, VK_TAB},
    {XK_BackSpace, VK_BACK},
    {XK_Escape, VK_ESCAPE},
    {XK_Delete, VK_DELETE},
    {XK_KP_Delete, VK_DELETE},
    {XK_Insert, VK_INSERT},
    {XK_Home, VK_HOME},
    {XK_End, VK_END},
    {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},
    {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},
    {XK_space, VK_SPACE},
    {XK_Shift_L, VK_SHIFT},
    {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
    {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},
    {XK_Num_Lock, VK_NUMLOCK},
    {XK_Pause, VK_PAUSE},
    {XK_KP_Add, VK_ADD},
    {XK_KP_Subtract, VK_SUBTRACT},
    {XK_KP_Multiply, VK_MULTIPLY},
    {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Decimal, VK_DECIMAL},
    {XK_minus, VK_OEM_MINUS},
    {XK_comma, VK_OEM_COMMA},
    {XK_period, VK_OEM_PERIOD},
    {XK_plus, VK_OEM_PLUS},
};

WORD VirtualKeyOf(KeySym keysym) {
    if (keysym >= XK_a && keysym <= XK_z)
        return WORD('A' + (keysym - XK_a));
    if (keysym >= XK_A && keysym <= XK_Z)
        return WORD(keysym);
    if (keysym >= XK_0 && keysym <= XK_9)
        return WORD(keysym);
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return WORD(VK_NUMPAD0 + (keysym - XK_KP_0));
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return WORD(VK_F1 + (keysym - XK_F1));
    for (const KeyMapping& k : kKeys)
        if (k.keysym == keysym)
            return k.virtualKey;
    return 0;
}

unsigned int CursorShapeOf(HCURSOR cursor) {
    struct Shape {
        LPCWSTR id;
        unsigned int shape;
    };
    static const Shape kShapes[] = {
        {IDC_IBEAM, XC_xterm},
        {IDC_WAIT, XC_watch},
        {IDC_CROSS, XC_crosshair},
        {IDC_UPARROW, XC_sb_up_arrow},
        {IDC_SIZENWSE, XC_bottom_right_corner},
        {IDC_SIZENESW, XC_bottom_left_corner},
        {IDC_SIZEWE, XC_sb_h_double_arrow},
        {IDC_SIZENS, XC_sb_v_double_arrow},
        {IDC_SIZEALL, XC_fleur},
        {IDC_NO, XC_pirate},
        {IDC_HAND, XC_hand2},
        {IDC_APPSTARTING, XC_watch},
        {IDC_HELP, XC_question_arrow},
    };
    for (const Shape& s : kShapes)
        if (cursor && cursor == LoadCursorW(nullptr, s.id))
            return s.shape;
    return XC_left_ptr;
}

RECT ClientOf(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// What the non-client part adds to the client area's size.
SIZE FrameExtra(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client = ClientOf(window);
    return SIZE{(outer.right - outer.left) - client.right, (outer.bottom - outer.top) - client.bottom};
}

POINT ClientOrigin(HWND window) {
    POINT p{0, 0};
    ClientToScreen(window, &p);
    return p;
}

} // namespace

// The pixels of one X window, in shared memory or in the client's memory.
class CImageBuffer {
public:
    CImageBuffer() = default;
    CImageBuffer(const CImageBuffer&) = delete;
    CImageBuffer& operator=(const CImageBuffer&) = delete;
    ~CImageBuffer() { Release(); }

    // An image of the size; shared memory when allowed and it works (false in *shared otherwise).
    bool Create(Display* display, Visual* visual, int depth, int width, int height, bool* shared) {
        Release();
        m_display = display;
        if (*shared && CreateShared(visual, depth, width, height))
            return true;
        *shared = false;
        m_image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(width),
                               unsigned(height), 32, 0);
        if (!m_image)
            return false;
        // XDestroyImage frees the data with free().
        m_image->data = static_cast<char*>(std::calloc(size_t(m_image->bytes_per_line) * size_t(height), 1));
        return m_image->data != nullptr;
    }

    XImage* Image() const { return m_image; }
    bool Shared() const { return m_attached; }

    void Release() {
        if (m_attached) {
            XShmDetach(m_display, &m_segment);
            XSync(m_display, False);
            m_attached = false;
        }
        if (m_image) {
            if (m_segment.shmaddr && m_image->data == m_segment.shmaddr)
                m_image->data = nullptr;
            XDestroyImage(m_image);
            m_image = nullptr;
        }
        if (m_segment.shmaddr) {
            shmdt(m_segment.shmaddr);
            m_segment.shmaddr = nullptr;
        }
    }

    // After a lost connection nothing may go to the server any more.
    void Abandon() {
        m_attached = false;
        Release();
    }

private:
    bool CreateShared(Visual* visual, int depth, int width, int height) {
        m_image = XShmCreateImage(m_display, visual, unsigned(depth), ZPixmap, nullptr, &m_segment,
                                  unsigned(width), unsigned(height));
        if (!m_image)
            return false;
        m_segment.shmid =
            shmget(IPC_PRIVATE, size_t(m_image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (m_segment.shmid < 0) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        void* address = shmat(m_segment.shmid, nullptr, 0);
        // Marked for removal at once: it goes away with the last detach, also when the process dies.
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        if (address == reinterpret_cast<void*>(-1)) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
        m_segment.shmaddr = m_image->data = static_cast<char*>(address);
        m_segment.readOnly = False;
        g_lastProtocolError.store(0);
        XShmAttach(m_display, &m_segment);
        XSync(m_display, False);
        if (g_lastProtocolError.load() == 0) {
            m_attached = true;
            return true;
        }
        // The server cannot reach the segment (another host's or namespace's memory).
        m_image->data = nullptr;
        XDestroyImage(m_image);
        m_image = nullptr;
        shmdt(m_segment.shmaddr);
        m_segment.shmaddr = nullptr;
        return false;
    }

    Display* m_display = nullptr;
    XImage* m_image = nullptr;
    XShmSegmentInfo m_segment{};
    bool m_attached = false;
};

class CX11Backend::CImpl {
public:
    ~CImpl() {
        StopWatching();
        if (m_wake)
            DestroyWindow(m_wake);
        if (!m_display)
            return;
        for (auto& [hwnd, shown] : m_windows) {
            if (m_lost)
                shown.image.Abandon();
            else
                XDestroyWindow(m_display, shown.window);
        }
        m_windows.clear();
        // A lost display is left as it is: closing it would write to the dead connection.
        if (!m_lost) {
            for (auto& [shape, cursor] : m_cursors)
                XFreeCursor(m_display, cursor);
            if (m_ic)
                XDestroyIC(m_ic);
            if (m_im)
                XCloseIM(m_im);
            if (m_colormap)
                XFreeColormap(m_display, m_colormap);
            XCloseDisplay(m_display);
        }
    }

    bool Open(const std::string& name, std::string* error) {
        XSetErrorHandler(&OnProtocolError);
        XSetIOErrorHandler(&OnConnectionError);
        m_display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!m_display) {
            const char* shown = name.empty() ? std::getenv("DISPLAY") : name.c_str();
            *error = std::string("cannot open the X display \"") + (shown ? shown : "") + "\"";
            return false;
        }
        m_name = DisplayString(m_display);
        XSetIOErrorExitHandler(m_display, &CImpl::OnConnectionLost, this);
        int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        if (!ChooseVisual(screen, error)) {
            XCloseDisplay(m_display);
            m_display = nullptr;
            return false;
        }
        // The local display's server can read our shared memory.
        int major = 0, minor = 0;
        Bool pixmaps = False;
        m_shared = IsLocal() && XShmQueryExtension(m_display) &&
                   XShmQueryVersion(m_display, &major, &minor, &pixmaps);
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_netWmName = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8String = XInternAtom(m_display, "UTF8_STRING", False);
        m_im = XOpenIM(m_display, nullptr, nullptr, nullptr);
        m_thread = GetCurrentThreadId();
        if (!CreateWakeWindow()) {
            *error = "cannot create the window that reads the X events";
            return false;
        }
        m_stopSignal = eventfd(0, EFD_CLOEXEC);
        if (m_stopSignal < 0) {
            *error = "cannot create the X event watcher";
            return false;
        }
        m_watcher = std::thread([this] { Watch(); });
        return true;
    }

    void Shown(HWND hwnd) {
        if (m_lost || !IsWindow(hwnd))
            return;
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end())
            it = Create(hwnd);
        XMapWindow(m_display, it->second.window);
        it->second.mapped = true;
        Flush();
    }

    void Hidden(HWND hwnd) {
        if (CShown* shown = Find(hwnd)) {
            XUnmapWindow(m_display, shown->window);
            shown->mapped = false;
            Flush();
        }
    }

    void Moved(HWND hwnd) {
        if (CShown* shown = Find(hwnd)) {
            POINT at = ClientOrigin(hwnd);
            XMoveWindow(m_display, shown->window, at.x, at.y);
            Flush();
        }
    }

    void Resized(HWND hwnd) {
        if (CShown* shown = Find(hwnd)) {
            RECT client = ClientOf(hwnd);
            shown->width = std::max<int>(client.right, 1);
            shown->height = std::max<int>(client.bottom, 1);
            shown->image.Release();
            shown->sizeRequest = NextRequest(m_display);
            XResizeWindow(m_display, shown->window, unsigned(shown->width), unsigned(shown->height));
            Flush();
        }
    }

    void Destroyed(HWND hwnd) {
        auto it = m_windows.find(hwnd);
        if (it == m_windows.end())
            return;
        if (m_lost) {
            it->second.image.Abandon();
        } else {
            // The input context goes before the window it was made for.
            if (m_ic && m_icWindow == it->second.window) {
                XDestroyIC(m_ic);
                m_ic = nullptr;
            }
            it->second.image.Release();
            XDestroyWindow(m_display, it->second.window);
            Flush();
        }
        m_byWindow.erase(it->second.window);
        m_windows.erase(it);
    }

    void Repainted(HWND hwnd, const RECT& region) {
        if (CShown* shown = Find(hwnd)) {
            Put(hwnd, *shown, region);
            Flush();
        }
    }

    void CaptionChanged(HWND hwnd, const std::wstring& caption) {
        if (CShown* shown = Find(hwnd)) {
            SetCaption(shown->window, caption);
            Flush();
        }
    }

    void CursorChanged(HWND hwnd, HCURSOR cursor) {
        if (CShown* shown = Find(hwnd)) {
            XDefineCursor(m_display, shown->window, CursorFor(CursorShapeOf(cursor)));
            Flush();
        }
    }

    // The owning thread, woken by the watcher: every event there is.
    void ReadEvents() {
        while (!m_lost && XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (m_lost)
                break;
            Handle(event);
        }
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_woken = false;
        }
        m_changed.notify_all();
        if (m_lost)
            ReportLoss();
    }

    std::size_t VisibleWindows() const {
        return size_t(
            std::count_if(m_windows.begin(), m_windows.end(), [](const auto& w) { return w.second.mapped; }));
    }

    // The seam is told on the thread that made a change; Xlib is used on the owning thread only.
    void Run(std::function<void(CImpl&)> call) {
        if (GetCurrentThreadId() == m_thread) {
            call(*this);
            return;
        }
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_calls.push_back(std::move(call));
        }
        PostMessageW(m_wake, WM_X11_CALLS, 0, 0);
    }

    void RunQueued() {
        std::vector<std::function<void(CImpl&)>> calls;
        {
            std::lock_guard<std::mutex> g(m_lock);
            calls.swap(m_calls);
        }
        for (auto& call : calls)
            call(*this);
    }

    std::function<void(const std::string&)> m_onLost;
    std::atomic<bool> m_lost{false};
    std::string m_name;
    bool m_shared = false;

private:
    struct CShown {
        Window window = 0;
        int width = 1;
        int height = 1;
        bool mapped = false;
        unsigned long sizeRequest = 0; // the serial of the last request that set the size
        CImageBuffer image;
    };

    static void OnConnectionLost(Display* display, void* self) {
        // Inside Xlib: only note it; the reader reports once it is out.
        static_cast<CImpl*>(self)->m_lost.store(true);
        // Xlib's error path released the display's lock before calling here, and the call it came
        // from releases it again on the way out: taken back, the two balance.
        detail::RelockDisplay(display);
    }

    bool IsLocal() const { return !m_name.empty() && (m_name[0] == ':' || m_name.rfind("unix:", 0) == 0); }

    bool ChooseVisual(int screen, std::string* error) {
        Visual* standard = DefaultVisual(m_display, screen);
        int standardDepth = DefaultDepth(m_display, screen);
        XVisualInfo info{};
        if (standard->c_class == TrueColor && (standardDepth == 24 || standardDepth == 32)) {
            m_visual = standard;
            m_depth = standardDepth;
            m_colormap = 0;
        } else if (XMatchVisualInfo(m_display, screen, 24, TrueColor, &info) ||
                   XMatchVisualInfo(m_display, screen, 32, TrueColor, &info)) {
            m_visual = info.visual;
            m_depth = info.depth;
            m_colormap = XCreateColormap(m_display, m_root, m_visual, AllocNone);
        } else {
            *error = "the X display \"" + m_name + "\" offers a " + std::to_string(standardDepth) + "-bit " +
                     VisualClassName(standard->c_class) +
                     " visual only; a 24- or 32-bit TrueColor visual is needed";
            return false;
        }
        m_redShift = ShiftOf(m_visual->red_mask);
        m_greenShift = ShiftOf(m_visual->green_mask);
        m_blueShift = ShiftOf(m_visual->blue_mask);
        // A 32-bit visual's remaining bits are alpha: opaque.
        m_opaque = m_depth == 32
                       ? ~(m_visual->red_mask | m_visual->green_mask | m_visual->blue_mask) & 0xFFFFFFFFul
                       : 0;
        return true;
    }

    static LRESULT CALLBACK WakeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_X11_EVENTS || msg == WM_X11_CALLS) {
            if (auto* self = reinterpret_cast<CImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                msg == WM_X11_EVENTS ? self->ReadEvents() : self->RunQueued();
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    bool CreateWakeWindow() {
        static const wchar_t* kClass = L"X11BackendWake";
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &CImpl::WakeProc;
        wc.hInstance = win32::ThisModule();
        wc.lpszClassName = kClass;
        RegisterClassExW(&wc); // a second backend finds it registered
        m_wake = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        if (!m_wake)
            return false;
        SetWindowLongPtrW(m_wake, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }

    // The watcher thread: one wake at a time, the next poll once the owning thread has read.
    void Watch() {
        int fd = ConnectionNumber(m_display);
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {m_stopSignal, POLLIN, 0}};
            int n = poll(p, 2, -1);
            {
                std::unique_lock<std::mutex> g(m_lock);
                if (m_stop)
                    return;
                if (n <= 0)
                    continue;
                // Seen here first, the loss spares Xlib's error path, which hands the display back to
                // its caller with the lock already released.
                if (p[0].revents & (POLLHUP | POLLERR))
                    m_lost.store(true);
                m_woken = true;
            }
            PostMessageW(m_wake, WM_X11_EVENTS, 0, 0);
            std::unique_lock<std::mutex> g(m_lock);
            m_changed.wait(g, [this] { return !m_woken || m_stop; });
            if (m_stop)
                return;
        }
    }

    void StopWatching() {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_stopSignal >= 0)
            eventfd_write(m_stopSignal, 1);
        if (m_watcher.joinable())
            m_watcher.join();
        if (m_stopSignal >= 0)
            close(m_stopSignal);
        m_stopSignal = -1;
    }

    // Our own calls may have read events into Xlib's queue, where the watcher does not see them.
    void Flush() {
        if (m_lost)
            return;
        XFlush(m_display);
        if (!m_lost && XEventsQueued(m_display, QueuedAlready) > 0) {
            bool post = false;
            {
                std::lock_guard<std::mutex> g(m_lock);
                post = !m_woken;
                m_woken = true;
            }
            if (post)
                PostMessageW(m_wake, WM_X11_EVENTS, 0, 0);
        }
        if (m_lost)
            ReportLoss();
    }

    void ReportLoss() {
        if (m_reported)
            return;
        m_reported = true;
        StopWatching();
        if (m_onLost)
            m_onLost("the connection to the X display \"" + m_name + "\" was lost");
    }

    CShown* Find(HWND hwnd) {
        if (m_lost)
            return nullptr;
        auto it = m_windows.find(hwnd);
        return it == m_windows.end() ? nullptr : &it->second;
    }

    std::map<HWND, CShown>::iterator Create(HWND hwnd) {
        RECT client = ClientOf(hwnd);
        POINT at = ClientOrigin(hwnd);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(m_display, DefaultScreen(m_display));
        attributes.border_pixel = 0;
        attributes.colormap = m_colormap ? m_colormap : DefaultColormap(m_display, DefaultScreen(m_display));
        attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                ButtonReleaseMask | PointerMotionMask | FocusChangeMask | StructureNotifyMask;
        auto [it, added] = m_windows.try_emplace(hwnd);
        CShown& shown = it->second;
        shown.width = std::max<int>(client.right, 1);
        shown.height = std::max<int>(client.bottom, 1);
        shown.sizeRequest = NextRequest(m_display);
        shown.window = XCreateWindow(m_display, m_root, at.x, at.y, unsigned(shown.width),
                                     unsigned(shown.height), 0, m_depth, InputOutput, m_visual,
                                     CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
        XSetWMProtocols(m_display, shown.window, &m_deleteWindow, 1);
        XSizeHints hints{};
        hints.flags = PPosition | PSize;
        hints.x = at.x;
        hints.y = at.y;
        hints.width = shown.width;
        hints.height = shown.height;
        XSetWMNormalHints(m_display, shown.window, &hints);
        XClassHint cls{const_cast<char*>("fdtframe"), const_cast<char*>("fdtframe")};
        XSetClassHint(m_display, shown.window, &cls);
        int n = GetWindowTextLengthW(hwnd);
        std::wstring caption(size_t(n) + 1, L'\0');
        caption.resize(size_t(GetWindowTextW(hwnd, caption.data(), n + 1)));
        SetCaption(shown.window, caption);
        XDefineCursor(m_display, shown.window, CursorFor(XC_left_ptr));
        m_byWindow[shown.window] = hwnd;
        return it;
    }

    Cursor CursorFor(unsigned int shape) {
        auto it = m_cursors.find(shape);
        if (it == m_cursors.end())
            it = m_cursors.emplace(shape, XCreateFontCursor(m_display, shape)).first;
        return it->second;
    }

    // WM_NAME in Latin-1 for old window managers, _NET_WM_NAME in UTF-8.
    void SetCaption(Window window, const std::wstring& caption) {
        std::string latin1;
        for (wchar_t c : caption)
            latin1.push_back(c < 0x100 ? char(c) : '?');
        XChangeProperty(m_display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
        std::string utf8 = text::ToUtf8(caption);
        XChangeProperty(m_display, window, m_netWmName, m_utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    }

    // The surface's pixels of the region (client coordinates) into the X window.
    void Put(HWND hwnd, CShown& shown, const RECT& region) {
        RECT area{std::max<LONG>(region.left, 0), std::max<LONG>(region.top, 0),
                  std::min<LONG>(region.right, shown.width), std::min<LONG>(region.bottom, shown.height)};
        if (area.left >= area.right || area.top >= area.bottom)
            return;
        if (!ReadSurface(hwnd, area, &m_pixels) || m_pixels.empty())
            return;
        // The surface may be smaller than the X window while a resize is under way.
        RECT surfaceArea = area;
        size_t expected = size_t(area.right - area.left) * size_t(area.bottom - area.top);
        if (m_pixels.size() != expected) {
            RECT client = ClientOf(hwnd);
            surfaceArea.right = std::min<LONG>(area.right, client.right);
            surfaceArea.bottom = std::min<LONG>(area.bottom, client.bottom);
            if (surfaceArea.left >= surfaceArea.right || surfaceArea.top >= surfaceArea.bottom ||
                m_pixels.size() != size_t(surfaceArea.right - surfaceArea.left) *
                                       size_t(surfaceArea.bottom - surfaceArea.top))
                return;
        }
        if (!shown.image.Image()) {
            bool shared = m_shared;
            if (!shown.image.Create(m_display, m_visual, m_depth, shown.width, shown.height, &shared))
                return;
            m_shared = shared;
        }
        XImage* image = shown.image.Image();
        int width = surfaceArea.right - surfaceArea.left;
        int height = surfaceArea.bottom - surfaceArea.top;
        const uint32_t* source = m_pixels.data();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(image->data + size_t(surfaceArea.top + y) *
                                                                      size_t(image->bytes_per_line)) +
                        surfaceArea.left;
            for (int x = 0; x < width; ++x) {
                uint32_t p = *source++;
                row[x] = uint32_t(((p >> 16) & 0xFF) << m_redShift | ((p >> 8) & 0xFF) << m_greenShift |
                                  (p & 0xFF) << m_blueShift | m_opaque);
            }
        }
        GC gc = DefaultGC(m_display, DefaultScreen(m_display));
        if (shown.image.Shared()) {
            XShmPutImage(m_display, shown.window, gc, image, surfaceArea.left, surfaceArea.top,
                         surfaceArea.left, surfaceArea.top, unsigned(width), unsigned(height), False);
            // The server reads the segment later; the next paint must not write into it before.
            XSync(m_display, False);
        } else {
            XPutImage(m_display, shown.window, gc, image, surfaceArea.left, surfaceArea.top, surfaceArea.left,
                      surfaceArea.top, unsigned(width), unsigned(height));
        }
    }

    void Handle(XEvent& event) {
        auto it = m_byWindow.find(event.xany.window);
        // A window destroyed since, or one that was never ours.
        if (it == m_byWindow.end())
            return;
        HWND hwnd = it->second;
        CShown& shown = m_windows.at(hwnd);
        InputEvent input;
        switch (event.type) {
        case Expose: {
            const XExposeEvent& e = event.xexpose;
            Put(hwnd, shown, RECT{e.x, e.y, e.x + e.width, e.y + e.height});
            Flush();
            return;
        }
        case ConfigureNotify: {
            const XConfigureEvent& e = event.xconfigure;
            // Sizes from before our last resize request are stale: following them would undo it.
            if (e.serial < shown.sizeRequest || (e.width == shown.width && e.height == shown.height))
                return;
            SIZE extra = FrameExtra(hwnd);
            input.kind = InputEvent::Kind::Resize;
            input.size = SIZE{e.width + extra.cx, e.height + extra.cy};
            break;
        }
        case MotionNotify:
            input.kind = InputEvent::Kind::PointerMove;
            input.point = POINT{event.xmotion.x, event.xmotion.y};
            break;
        case ButtonPress:
        case ButtonRelease: {
            const XButtonEvent& e = event.xbutton;
            input.point = POINT{e.x, e.y};
            if (e.button == Button4 || e.button == Button5) {
                if (event.type == ButtonRelease)
                    return;
                input.kind = InputEvent::Kind::Wheel;
                input.wheelDelta = short(e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA);
                break;
            }
            if (e.button != Button1 && e.button != Button3)
                return;
            input.kind =
                event.type == ButtonPress ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
            input.button = e.button == Button1 ? 0 : 1;
            break;
        }
        case KeyPress:
        case KeyRelease:
            if (!KeyInput(event.xkey, &input))
                return;
            break;
        case FocusIn:
        case FocusOut:
            if (event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab ||
                event.xfocus.detail == NotifyInferior)
                return;
            // The platform's activation focuses the top-level window itself: a control that still
            // has the focus keeps it (a window manager's click-to-focus would take it from the control
            // the click went to).
            if (event.type == FocusIn && GetFocus() && (GetFocus() == hwnd || IsChild(hwnd, GetFocus())))
                return;
            input.kind = event.type == FocusIn ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost;
            break;
        case ClientMessage:
            if (event.xclient.message_type != m_protocols || event.xclient.format != 32 ||
                Atom(event.xclient.data.l[0]) != m_deleteWindow)
                return;
            input.kind = InputEvent::Kind::Close;
            break;
        default:
            return;
        }
        PostInput(hwnd, input);
    }

    bool KeyInput(XKeyEvent& e, InputEvent* input) {
        char buffer[64] = {};
        KeySym keysym = NoSymbol;
        std::wstring typed;
        if (e.type == KeyPress && InputContext(e.window)) {
            Status status = 0;
            int n = Xutf8LookupString(m_ic, &e, buffer, sizeof(buffer), &keysym, &status);
            if (status == XLookupChars || status == XLookupBoth)
                typed = text::FromUtf8(std::string_view(buffer, size_t(n)));
            if (status != XLookupKeySym && status != XLookupBoth)
                keysym = NoSymbol;
        } else {
            // Without an input method the text is Latin-1.
            int n = XLookupString(&e, buffer, sizeof(buffer), &keysym, nullptr);
            if (e.type == KeyPress)
                for (int i = 0; i < n; ++i)
                    typed.push_back(wchar_t(static_cast<unsigned char>(buffer[i])));
        }
        // Delete types nothing here.
        if (typed == L"\x7f")
            typed.clear();
        WORD vk = VirtualKeyOf(keysym);
        if (!vk && typed.empty())
            return false;
        input->kind = e.type == KeyPress ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        input->virtualKey = vk ? vk : WORD(kPacketKey);
        input->character = typed.empty() ? 0 : typed[0];
        return true;
    }

    bool InputContext(Window window) {
        if (!m_ic && m_im) {
            m_ic = XCreateIC(m_im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                             nullptr);
            m_icWindow = window;
        }
        return m_ic != nullptr;
    }

    Display* m_display = nullptr;
    Window m_root = 0;
    Visual* m_visual = nullptr;
    int m_depth = 24;
    Colormap m_colormap = 0;
    int m_redShift = 16, m_greenShift = 8, m_blueShift = 0;
    unsigned long m_opaque = 0;
    Atom m_deleteWindow = 0, m_protocols = 0, m_netWmName = 0, m_utf8String = 0;
    XIM m_im = nullptr;
    XIC m_ic = nullptr;
    Window m_icWindow = 0;
    DWORD m_thread = 0;
    HWND m_wake = nullptr;
    bool m_reported = false;
    std::map<HWND, CShown> m_windows;
    std::map<Window, HWND> m_byWindow;
    std::map<unsigned int, Cursor> m_cursors;
    std::vector<uint32_t> m_pixels;

    // Between the watcher and the owning thread.
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_woken = false;
    bool m_stop = false;
    int m_stopSignal = -1; // an eventfd that ends the watcher's poll
    std::vector<std::function<void(CImpl&)>> m_calls;
    std::thread m_watcher;
};

std::unique_ptr<CX11Backend> CX11Backend::Open(const std::string& display, std::string* error) {
    auto impl = std::make_unique<CImpl>();
    std::string message;
    if (!impl->Open(display, &message)) {
        if (error)
            *error = message;
        return nullptr;
    }
    return std::unique_ptr<CX11Backend>(new CX11Backend(std::move(impl)));
}

CX11Backend::CX11Backend(std::unique_ptr<CImpl> impl) : m_impl(std::move(impl)) {}
CX11Backend::~CX11Backend() = default;

void CX11Backend::SetConnectionLostHandler(std::function<void(const std::string&)> handler) {
    m_impl->m_onLost = std::move(handler);
}

bool CX11Backend::ConnectionLost() const {
    return m_impl->m_lost.load();
}

std::string CX11Backend::DisplayName() const {
    return m_impl->m_name;
}

std::size_t CX11Backend::VisibleWindows() const {
    return m_impl->VisibleWindows();
}

bool CX11Backend::UsesSharedMemory() const {
    return m_impl->m_shared;
}

void CX11Backend::Shown(HWND window) {
    m_impl->Run([=](CImpl& impl) { impl.Shown(window); });
}
void CX11Backend::Hidden(HWND window) {
    m_impl->Run([=](CImpl& impl) { impl.Hidden(window); });
}
// Position and size are read from the window itself: the X window shows its client area.
void CX11Backend::Moved(HWND window, POINT) {
    m_impl->Run([=](CImpl& impl) { impl.Moved(window); });
}
void CX11Backend::Resized(HWND window, SIZE) {
    m_impl->Run([=](CImpl& impl) { impl.Resized(window); });
}
void CX11Backend::Destroyed(HWND window) {
    m_impl->Run([=](CImpl& impl) { impl.Destroyed(window); });
}
void CX11Backend::Repainted(HWND window, const RECT& region) {
    m_impl->Run([=](CImpl& impl) { impl.Repainted(window, region); });
}
void CX11Backend::CaptionChanged(HWND window, const std::wstring& caption) {
    m_impl->Run([=](CImpl& impl) { impl.CaptionChanged(window, caption); });
}
void CX11Backend::CursorChanged(HWND window, HCURSOR cursor) {
    m_impl->Run([=](CImpl& impl) { impl.CursorChanged(window, cursor); });
}

} // namespace ui::x11
