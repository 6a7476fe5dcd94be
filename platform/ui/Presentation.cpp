#include "platform/ui/Presentation.h"

#include "platform/ui/GdiObjects.h"
#include "platform/ui/Paint.h"
#include "platform/ui/SystemInfo.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

using namespace ui::detail;

namespace {

// The backend and what each top-level window shows. lock guards the surfaces; the backend is
// called with it released.
struct CPresentation {
    std::atomic<ui::IPresentationBackend*> backend{nullptr};
    std::mutex lock;
    std::map<HWND, std::shared_ptr<CSurface>> surfaces;
};

CPresentation& Presentation() {
    static CPresentation* presentation = new CPresentation;
    return *presentation;
}

RECT ClientOf(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// A new surface of the window's size with everything painted.
void RenderAll(HWND top, ui::IPresentationBackend* backend) {
    RECT client = ClientOf(top);
    auto surface =
        std::make_shared<CSurface>(std::max<LONG>(client.right, 1), std::max<LONG>(client.bottom, 1));
    RenderTree(surface, top, POINT{0, 0}, surface->Bounds());
    {
        std::lock_guard<std::mutex> g(Presentation().lock);
        Presentation().surfaces[top] = surface;
    }
    backend->Repainted(top, client);
}

std::wstring TextOf(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    std::wstring s(size_t(n) + 1, L'\0');
    s.resize(size_t(GetWindowTextW(hwnd, s.data(), n + 1)));
    return s;
}

void Observe(HWND top, win32::WindowChange change) {
    ui::IPresentationBackend* backend = Presentation().backend.load();
    if (!backend)
        return;
    RECT r{};
    GetWindowRect(top, &r);
    switch (change) {
    case win32::WindowChange::Shown:
        backend->Shown(top);
        RenderAll(top, backend);
        break;
    case win32::WindowChange::Hidden:
        backend->Hidden(top);
        break;
    case win32::WindowChange::Moved:
        backend->Moved(top, POINT{r.left, r.top});
        break;
    case win32::WindowChange::Resized:
        backend->Resized(top, SIZE{r.right - r.left, r.bottom - r.top});
        if (IsWindowVisible(top))
            RenderAll(top, backend);
        break;
    case win32::WindowChange::Destroyed: {
        {
            std::lock_guard<std::mutex> g(Presentation().lock);
            Presentation().surfaces.erase(top);
        }
        backend->Destroyed(top);
        break;
    }
    case win32::WindowChange::TextChanged:
        backend->CaptionChanged(top, TextOf(top));
        break;
    }
}

} // namespace

namespace ui::detail {

void PresentRepaint(HWND hwnd) {
    ui::IPresentationBackend* backend = Presentation().backend.load();
    if (!backend || !IsWindowVisible(hwnd))
        return;
    HWND top = GetAncestor(hwnd, GA_ROOT);
    std::shared_ptr<CSurface> surface;
    {
        std::lock_guard<std::mutex> g(Presentation().lock);
        auto it = Presentation().surfaces.find(top);
        if (it == Presentation().surfaces.end())
            return;
        surface = it->second;
    }
    // The window's part of the top-level surface, cut by every ancestor.
    POINT origin{0, 0};
    MapWindowPoints(hwnd, top, &origin, 1);
    RECT client = ClientOf(hwnd);
    RECT area{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    for (HWND a = hwnd; a && a != top; a = GetParent(a)) {
        HWND parent = GetParent(a);
        POINT p{0, 0};
        MapWindowPoints(parent, top, &p, 1);
        RECT pc = ClientOf(parent);
        OffsetRect(&pc, p.x, p.y);
        IntersectRect(&area, &area, &pc);
    }
    RECT bounds = surface->Bounds();
    if (!IntersectRect(&area, &area, &bounds))
        return;
    RenderTree(surface, hwnd, origin, area);
    backend->Repainted(top, area);
}

void PresentCursor(HWND top, HCURSOR cursor) {
    if (ui::IPresentationBackend* backend = Presentation().backend.load())
        backend->CursorChanged(top, cursor);
}

} // namespace ui::detail

namespace ui {

void SetPresentationBackend(IPresentationBackend* backend) {
    Presentation().backend.store(backend);
    win32::SetWindowChangeObserver(backend ? &Observe : nullptr);
    if (!backend) {
        std::lock_guard<std::mutex> g(Presentation().lock);
        Presentation().surfaces.clear();
    }
}

bool ReadSurface(HWND window, const RECT& rect, std::vector<uint32_t>* pixels) {
    std::shared_ptr<CSurface> surface;
    {
        std::lock_guard<std::mutex> g(Presentation().lock);
        auto it = Presentation().surfaces.find(window);
        if (it == Presentation().surfaces.end() || !pixels)
            return false;
        surface = it->second;
    }
    RECT r{};
    RECT bounds = surface->Bounds();
    pixels->clear();
    if (!IntersectRect(&r, &rect, &bounds))
        return true;
    for (LONG y = r.top; y < r.bottom; ++y)
        pixels->insert(pixels->end(), surface->Row(y) + r.left, surface->Row(y) + r.right);
    return true;
}

} // namespace ui
