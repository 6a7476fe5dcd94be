#include "platform/ui/Paint.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Error.h"

#include <map>
#include <mutex>
#include <optional>

using namespace ui::detail;

namespace {

// Where the windows being rendered paint. lock guards targets.
struct CRenderTargets {
    std::mutex lock;
    std::map<HWND, CRenderTarget> targets;
};

CRenderTargets& Targets() {
    static CRenderTargets* targets = new CRenderTargets;
    return *targets;
}

std::optional<CRenderTarget> TargetOf(HWND hwnd) {
    std::lock_guard<std::mutex> g(Targets().lock);
    auto it = Targets().targets.find(hwnd);
    if (it == Targets().targets.end())
        return std::nullopt;
    return it->second;
}

// A DC onto the window's client area: the render target while the window is rendered, else a
// surface of its own that nobody sees.
HDC WindowDc(HWND hwnd, const RECT* limit) {
    RECT client{};
    if (!GetClientRect(hwnd, &client))
        return nullptr;
    auto dc = NewDc();
    dc->window = hwnd;
    if (auto target = TargetOf(hwnd)) {
        dc->windowSurface = target->surface;
        dc->base = target->origin;
        dc->baseClip = target->clip;
    } else {
        dc->windowSurface =
            std::make_shared<CSurface>(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
        dc->baseClip = client;
        if (limit)
            IntersectRect(&dc->baseClip, &dc->baseClip, limit);
    }
    return AddDc(std::move(dc));
}

bool IsControlColorMessage(UINT msg) {
    return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC;
}

// The visible children, bottom first (the first child is the topmost).
std::vector<HWND> VisibleChildrenBottomUp(HWND hwnd) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)
            children.insert(children.begin(), c);
    return children;
}

POINT PositionInParent(HWND child) {
    POINT p{0, 0};
    MapWindowPoints(child, GetParent(child), &p, 1);
    return p;
}

void PrintWindowTree(HWND hwnd, HDC hdc, LPARAM flags) {
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
        return;
    if (flags & PRF_ERASEBKGND)
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if (flags & PRF_CLIENT)
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
    if (!(flags & PRF_CHILDREN))
        return;
    auto dc = FindDc(hdc);
    if (!dc)
        return;
    for (HWND child : VisibleChildrenBottomUp(hwnd)) {
        POINT at = PositionInParent(child);
        RECT size{};
        GetClientRect(child, &size);
        POINT savedViewport = dc->viewport;
        bool savedUser = dc->userClip;
        RECT savedClip = dc->clip;
        IntersectClipRect(hdc, at.x, at.y, at.x + size.right, at.y + size.bottom);
        OffsetViewportOrgEx(hdc, at.x, at.y, nullptr);
        SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags);
        dc->viewport = savedViewport;
        dc->userClip = savedUser;
        dc->clip = savedClip;
    }
}

// DefWindowProcW's drawing defaults.
bool DefaultDrawing(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps{};
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    }
    case WM_ERASEBKGND: {
        auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
        RECT client{};
        GetClientRect(hwnd, &client);
        *result = brush && FillRect(reinterpret_cast<HDC>(wParam), &client, brush) ? 1 : 0;
        return true;
    }
    case WM_PRINT:
        PrintWindowTree(hwnd, reinterpret_cast<HDC>(wParam), lParam);
        *result = 0;
        return true;
    default:
        break;
    }
    if (!IsControlColorMessage(msg))
        return false;
    auto hdc = reinterpret_cast<HDC>(wParam);
    bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    int background = field ? COLOR_WINDOW : COLOR_3DFACE;
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(background));
    *result = reinterpret_cast<LRESULT>(GetSysColorBrush(background));
    return true;
}

// Installed while the library is loaded.
struct CDefaultDrawingSeam {
    CDefaultDrawingSeam() { win32::SetDefaultDrawing(&DefaultDrawing); }
    ~CDefaultDrawingSeam() { win32::SetDefaultDrawing(nullptr); }
} g_seam;

} // namespace

namespace ui::detail {

CRenderScope::CRenderScope(HWND hwnd, CRenderTarget target) : m_hwnd(hwnd) {
    std::lock_guard<std::mutex> g(Targets().lock);
    Targets().targets[hwnd] = std::move(target);
}

CRenderScope::~CRenderScope() {
    std::lock_guard<std::mutex> g(Targets().lock);
    Targets().targets.erase(m_hwnd);
}

void RenderTree(const std::shared_ptr<CSurface>& surface, HWND hwnd, POINT origin, RECT clip) {
    RECT client{};
    if (!GetClientRect(hwnd, &client))
        return;
    RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    if (!IntersectRect(&area, &area, &clip))
        return;
    {
        CRenderScope scope(hwnd, CRenderTarget{surface, origin, area});
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    }
    for (HWND child : VisibleChildrenBottomUp(hwnd)) {
        POINT at = PositionInParent(child);
        RenderTree(surface, child, POINT{origin.x + at.x, origin.y + at.y}, area);
    }
}

} // namespace ui::detail

HDC GetDC(HWND hWnd) {
    if (!hWnd) {
        auto dc = NewDc();
        return AddDc(std::move(dc)); // the desktop: draws nowhere
    }
    return WindowDc(hWnd, nullptr);
}

int ReleaseDC(HWND, HDC hDC) {
    auto dc = FindDc(hDC);
    if (!dc || dc->memory)
        return 0;
    RemoveDc(hDC, dc);
    return 1;
}

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *lpPaint = PAINTSTRUCT{};
    RECT update{};
    BOOL erase = FALSE;
    if (!win32::TakeUpdateRegion(hWnd, &update, &erase))
        return nullptr;
    bool rendering = TargetOf(hWnd).has_value();
    if (rendering) {
        GetClientRect(hWnd, &update);
        erase = TRUE;
    }
    HDC hdc = WindowDc(hWnd, rendering ? nullptr : &update);
    lpPaint->hdc = hdc;
    lpPaint->rcPaint = update;
    if (erase)
        lpPaint->fErase = SendMessageW(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    if (!lpPaint)
        return FALSE;
    BOOL released = ReleaseDC(hWnd, lpPaint->hdc) ? TRUE : FALSE;
    if (released && !TargetOf(hWnd))
        PresentRepaint(hWnd);
    return released;
}

HWND WindowFromDC(HDC hDC) {
    auto dc = FindDc(hDC);
    return dc ? dc->window : nullptr;
}
