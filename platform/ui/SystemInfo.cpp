#include "platform/ui/SystemInfo.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Paint.h"
#include "platform/win32/Error.h"
#include "platform/win32/Input.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>

using namespace ui::detail;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kTaskbarHeight = 30;

// The classic colours, by index.
constexpr COLORREF kColors[] = {
    RGB(200, 200, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200),
};
constexpr int kColorCount = static_cast<int>(std::size(kColors));

// The metrics, by index.
const std::map<int, int>& Metrics() {
    static const std::map<int, int> metrics = {
        {SM_CXSCREEN, kScreenWidth},
        {SM_CYSCREEN, kScreenHeight},
        {SM_CXVSCROLL, 16},
        {SM_CYHSCROLL, 16},
        {SM_CYCAPTION, 18},
        {SM_CXBORDER, 1},
        {SM_CYBORDER, 1},
        {SM_CXDLGFRAME, 3},
        {SM_CYDLGFRAME, 3},
        {SM_CYVTHUMB, 16},
        {SM_CXHTHUMB, 16},
        {SM_CXICON, 32},
        {SM_CYICON, 32},
        {SM_CXCURSOR, 32},
        {SM_CYCURSOR, 32},
        {SM_CYMENU, 19},
        {SM_CXFULLSCREEN, kScreenWidth},
        {SM_CYFULLSCREEN, kScreenHeight - kTaskbarHeight - 18},
        {SM_CYVSCROLL, 16},
        {SM_CXHSCROLL, 16},
        {SM_CXMIN, 112},
        {SM_CYMIN, 27},
        {SM_CXSIZE, 18},
        {SM_CYSIZE, 18},
        {SM_CXFRAME, 4},
        {SM_CYFRAME, 4},
        {SM_CXMINTRACK, 112},
        {SM_CYMINTRACK, 27},
        {SM_CXDOUBLECLK, win32::kDoubleClickSize},
        {SM_CYDOUBLECLK, win32::kDoubleClickSize},
        {SM_CXICONSPACING, 75},
        {SM_CYICONSPACING, 75},
        {SM_CXEDGE, 2},
        {SM_CYEDGE, 2},
        {SM_CXSMICON, 16},
        {SM_CYSMICON, 16},
        {SM_CYSMCAPTION, 15},
        {SM_CXMAXIMIZED, kScreenWidth + 8},
        {SM_CYMAXIMIZED, kScreenHeight - kTaskbarHeight + 8},
        {SM_CXMENUCHECK, 13},
        {SM_CYMENUCHECK, 13},
        {SM_XVIRTUALSCREEN, 0},
        {SM_YVIRTUALSCREEN, 0},
        {SM_CXVIRTUALSCREEN, kScreenWidth},
        {SM_CYVIRTUALSCREEN, kScreenHeight},
        {SM_CMONITORS, 1},
        {SM_CXFOCUSBORDER, 1},
        {SM_CYFOCUSBORDER, 1},
    };
    return metrics;
}

constexpr RECT kScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr RECT kWorkArea{0, 0, kScreenWidth, kScreenHeight - kTaskbarHeight};
const HMONITOR kMonitor = reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(0x10001));

// The brushes of GetSysColorBrush, made once.
struct CColorBrushes {
    HBRUSH brushes[kColorCount] = {};
    CColorBrushes() {
        for (int i = 0; i < kColorCount; ++i) {
            auto b = std::make_shared<CBrushObject>(LOGBRUSH{BS_SOLID, kColors[i], 0});
            b->stock = true;
            brushes[i] = static_cast<HBRUSH>(Objects().Add(std::move(b)));
        }
    }
};

// The system cursors (handles of our own, one per id), the current one and the one each top-level
// window had last. lock guards all of it.
struct CCursors {
    std::mutex lock;
    std::map<ULONG_PTR, HCURSOR> system;
    HCURSOR current = nullptr;
    std::map<HWND, HCURSOR> byWindow;
};

CCursors& Cursors() {
    static CCursors* cursors = new CCursors;
    return *cursors;
}

constexpr ULONG_PTR kFirstCursorId = 32512;
constexpr ULONG_PTR kLastCursorId = 32651;

} // namespace

DWORD GetSysColor(int nIndex) {
    if (nIndex < 0 || nIndex >= kColorCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return kColors[nIndex];
}

HBRUSH GetSysColorBrush(int nIndex) {
    static const CColorBrushes* brushes = new CColorBrushes;
    if (nIndex < 0 || nIndex >= kColorCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return brushes->brushes[nIndex];
}

int GetSystemMetrics(int nIndex) {
    auto it = Metrics().find(nIndex);
    return it == Metrics().end() ? 0 : it->second;
}

BOOL SystemParametersInfoW(UINT uiAction, UINT, LPVOID pvParam, UINT) {
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(pvParam) = kWorkArea;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICSW*>(pvParam);
        UINT size = m->cbSize;
        if (size != sizeof(NONCLIENTMETRICSW) && size != offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        LOGFONTW message{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof message, &message);
        LOGFONTW caption = message;
        caption.lfWeight = FW_BOLD;
        NONCLIENTMETRICSW out{};
        out.cbSize = size;
        out.iBorderWidth = 1;
        out.iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        out.iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        out.iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        out.iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        out.lfCaptionFont = caption;
        out.iSmCaptionWidth = 12;
        out.iSmCaptionHeight = GetSystemMetrics(SM_CYSMCAPTION);
        out.lfSmCaptionFont = caption;
        out.iMenuWidth = GetSystemMetrics(SM_CXSIZE);
        out.iMenuHeight = GetSystemMetrics(SM_CYMENU);
        out.lfMenuFont = message;
        out.lfStatusFont = message;
        out.lfMessageFont = message;
        std::memcpy(m, &out, size);
        return TRUE;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

DWORD GetGuiResources(HANDLE hProcess, DWORD uiFlags) {
    if (hProcess != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    switch (uiFlags) {
    case GR_GDIOBJECTS:
        return static_cast<DWORD>(Objects().CountCreated());
    case GR_USEROBJECTS:
        return static_cast<DWORD>(win32::LiveWindowCount() + Objects().CountCreated(true));
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags) {
    if (PtInRect(&kScreen, pt) || dwFlags != MONITOR_DEFAULTTONULL)
        return kMonitor;
    return nullptr;
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
    RECT common{};
    if ((lprc && IntersectRect(&common, lprc, &kScreen)) || dwFlags != MONITOR_DEFAULTTONULL)
        return kMonitor;
    return nullptr;
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags) {
    RECT r{};
    if (!GetWindowRect(hwnd, &r))
        return dwFlags != MONITOR_DEFAULTTONULL ? kMonitor : nullptr;
    return MonitorFromRect(&r, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi) {
    if (hMonitor != kMonitor || !lpmi ||
        (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpmi->rcMonitor = kScreen;
    lpmi->rcWork = kWorkArea;
    lpmi->dwFlags = MONITORINFOF_PRIMARY;
    if (lpmi->cbSize == sizeof(MONITORINFOEXW))
        std::wcscpy(static_cast<MONITORINFOEXW*>(lpmi)->szDevice, L"\\\\.\\DISPLAY1");
    return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName) {
    auto id = reinterpret_cast<ULONG_PTR>(lpCursorName);
    if (hInstance || !IS_INTRESOURCE(lpCursorName) || id < kFirstCursorId || id > kLastCursorId) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    CCursors& c = Cursors();
    std::lock_guard<std::mutex> g(c.lock);
    auto& cursor = c.system[id];
    if (!cursor)
        cursor = reinterpret_cast<HCURSOR>(0x30000 + id * 4);
    return cursor;
}

HCURSOR SetCursor(HCURSOR hCursor) {
    POINT at{};
    GetCursorPos(&at);
    HWND over = GetCapture() ? GetCapture() : WindowFromPoint(at);
    HWND top = over ? GetAncestor(over, GA_ROOT) : nullptr;
    CCursors& c = Cursors();
    HCURSOR previous = nullptr;
    bool changed = false;
    {
        std::lock_guard<std::mutex> g(c.lock);
        previous = c.current;
        c.current = hCursor;
        // Windows that are gone let go of their cursor.
        std::erase_if(c.byWindow, [](const auto& entry) { return !IsWindow(entry.first); });
        if (top) {
            auto [it, added] = c.byWindow.emplace(top, hCursor);
            changed = added || it->second != hCursor;
            it->second = hCursor;
        }
    }
    if (changed)
        ui::detail::PresentCursor(top, hCursor);
    return previous;
}

HCURSOR GetCursor() {
    std::lock_guard<std::mutex> g(Cursors().lock);
    return Cursors().current;
}

namespace ui {
HCURSOR WindowCursor(HWND topLevel) {
    CCursors& c = Cursors();
    std::lock_guard<std::mutex> g(c.lock);
    auto it = c.byWindow.find(topLevel);
    return it == c.byWindow.end() ? nullptr : it->second;
}
} // namespace ui
