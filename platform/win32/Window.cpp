#include "platform/win32/Window.h"

#include "platform/base/Text.h"
#include "platform/win32/Error.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/Input.h"
#include "platform/win32/Module.h"
#include "platform/win32/Rect.h"
#include "platform/win32/ThreadState.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <unistd.h>

using namespace win32::kernel;

namespace {

struct CWindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSmall = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    ULONG_PTR menuId = 0; // when lpszMenuName was MAKEINTRESOURCE
    int windows = 0;
    HMODULE module = nullptr; // holds the procedure
};

// A parent's children or the top-level windows, in Z order.
using CSiblings = std::list<HWND>;

struct CWindowData {
    HWND hwnd = nullptr;
    DWORD thread = 0;
    std::shared_ptr<CWindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    RECT rect{}; // relative to the parent's client area for children, screen otherwise
    HWND parent = nullptr;
    HWND owner = nullptr;
    bool messageOnly = false;
    CSiblings children;
    // Where the window is in its sibling list, when it is in one; order compares the positions.
    CSiblings::iterator place;
    bool linked = false;
    long long order = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::map<std::wstring, HANDLE> props;
    bool destroying = false;
    DWORD contextHelpId = 0;
    RECT update{}; // the update region's bounds, client coordinates
    bool erase = false;
};

// The windows, their classes and the top-level order. lock guards all of it: the maps and lists
// here, every field of every CWindowData and CWindowClass, and the focus, active and capture
// slots of each CThreadState. Window procedures always run with it released.
class CWindowTable {
public:
    std::shared_ptr<CWindowData> Find(HWND h) const {
        auto it = windows.find(reinterpret_cast<ULONG_PTR>(h));
        return it == windows.end() ? nullptr : it->second;
    }

    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<CWindowData>> windows;
    CSiblings topLevel;
    // The windows each owner value owns, and each thread's windows, so that removing a window or
    // a thread's windows touches only those.
    std::unordered_map<HWND, std::unordered_set<HWND>> owned;
    std::unordered_map<DWORD, std::unordered_set<HWND>> byThread;
    std::vector<std::shared_ptr<CWindowClass>> classes;
};

CWindowTable& Windows() {
    static CWindowTable* table = new CWindowTable; // never destroyed: threads may run at exit
    return *table;
}

bool IsAtom(LPCWSTR name) {
    return reinterpret_cast<ULONG_PTR>(name) < 0x10000;
}

std::shared_ptr<CWindowClass> FindClassLocked(LPCWSTR name) {
    if (!name)
        return nullptr;
    for (auto& c : Windows().classes) {
        if (IsAtom(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                         : text::EqualsNoCase(c->name, name))
            return c;
    }
    return nullptr;
}

std::wstring PropKey(LPCWSTR name) {
    if (IsAtom(name))
        return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    return text::ToUpper(name);
}

DWORD CallerIdLocked() {
    auto self = CurrentThread();
    return self ? self->id : 0;
}

// A window of any thread, or null with ERROR_INVALID_WINDOW_HANDLE.
std::shared_ptr<CWindowData> WindowOrError(HWND hwnd) {
    auto w = Windows().Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

CSiblings* SiblingListLocked(const CWindowData& w) {
    CWindowTable& k = Windows();
    if (w.parent) {
        auto p = k.Find(w.parent);
        return p ? &p->children : nullptr;
    }
    return w.messageOnly ? nullptr : &k.topLevel;
}

void UnlinkLocked(CWindowData& w) {
    if (!w.linked)
        return;
    if (auto* list = SiblingListLocked(w))
        list->erase(w.place);
    w.linked = false;
}

// Inserts the window into the list before pos. Positions are numbered with gaps, so that an
// insertion renumbers the list only when its neighbours leave no room.
void LinkLocked(CSiblings& list, CSiblings::iterator pos, CWindowData& w) {
    constexpr long long kGap = 1LL << 20;
    w.place = list.insert(pos, w.hwnd);
    w.linked = true;
    auto orderAt = [](CSiblings::iterator it) { return Windows().Find(*it)->order; };
    bool first = w.place == list.begin();
    bool last = std::next(w.place) == list.end();
    if (first && last) {
        w.order = 0;
    } else if (last) {
        w.order = orderAt(std::prev(w.place)) + kGap;
    } else if (first) {
        w.order = orderAt(std::next(w.place)) - kGap;
    } else {
        long long before = orderAt(std::prev(w.place));
        long long after = orderAt(std::next(w.place));
        if (after - before > 1) {
            w.order = before + (after - before) / 2;
        } else {
            long long n = 0;
            for (HWND h : list)
                Windows().Find(h)->order = kGap * n++;
        }
    }
}

void AppendLocked(CSiblings& list, CWindowData& w) {
    LinkLocked(list, list.end(), w);
}

void SetOwnerLocked(CWindowData& w, HWND owner) {
    CWindowTable& k = Windows();
    if (w.owner) {
        auto it = k.owned.find(w.owner);
        if (it != k.owned.end()) {
            it->second.erase(w.hwnd);
            if (it->second.empty())
                k.owned.erase(it);
        }
    }
    w.owner = owner;
    if (owner)
        k.owned[owner].insert(w.hwnd);
}

// The top-level windows among these, in Z order.
std::vector<HWND> TopLevelInOrderLocked(const std::unordered_set<HWND>& windows, DWORD thread) {
    CWindowTable& k = Windows();
    std::vector<std::pair<long long, HWND>> found;
    for (HWND h : windows)
        if (auto w = k.Find(h); w && w->linked && !w->parent && w->thread == thread)
            found.emplace_back(w->order, h);
    std::sort(found.begin(), found.end());
    std::vector<HWND> out;
    out.reserve(found.size());
    for (auto& [order, h] : found)
        out.push_back(h);
    return out;
}

POINT ScreenOriginLocked(HWND hwnd) {
    POINT origin{0, 0};
    for (auto w = Windows().Find(hwnd); w; w = Windows().Find(w->parent)) {
        origin.x += w->rect.left;
        origin.y += w->rect.top;
        if (!w->parent)
            break;
    }
    return origin;
}

// Removes the window and its descendants from every table, without messages.
void RemoveWindowLocked(HWND hwnd) {
    CWindowTable& k = Windows();
    auto w = k.Find(hwnd);
    if (!w)
        return;
    for (HWND child : std::vector<HWND>(w->children.begin(), w->children.end()))
        RemoveWindowLocked(child);
    UnlinkLocked(*w);
    if (w->cls)
        --w->cls->windows;
    if (auto t = Threads().Find(w->thread)) {
        t->queue.ForgetWindow(hwnd);
        for (HWND* slot : {&t->focus, &t->active, &t->capture})
            if (*slot == hwnd)
                *slot = nullptr;
    }
    if (auto owned = k.owned.find(hwnd); owned != k.owned.end()) {
        for (HWND o : owned->second)
            if (auto other = k.Find(o))
                other->owner = nullptr;
        k.owned.erase(owned);
    }
    SetOwnerLocked(*w, nullptr);
    if (auto own = k.byThread.find(w->thread); own != k.byThread.end()) {
        own->second.erase(hwnd);
        if (own->second.empty())
            k.byThread.erase(own);
    }
    k.windows.erase(reinterpret_cast<ULONG_PTR>(hwnd));
}

void SendDestroyTree(HWND hwnd) {
    SendMessageW(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        if (auto w = Windows().Find(hwnd))
            children.assign(w->children.begin(), w->children.end());
        for (HWND c : children)
            if (auto cw = Windows().Find(c))
                cw->destroying = true;
    }
    for (HWND c : children)
        SendDestroyTree(c);
}

void FreeTree(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        if (auto w = Windows().Find(hwnd))
            children.assign(w->children.begin(), w->children.end());
    }
    for (HWND c : children)
        FreeTree(c);
    SendMessageW(hwnd, WM_NCDESTROY, 0, 0);
    std::lock_guard<std::mutex> g(Windows().lock);
    RemoveWindowLocked(hwnd);
}

void CollectDescendantsLocked(HWND hwnd, std::vector<HWND>& out) {
    auto w = Windows().Find(hwnd);
    if (!w)
        return;
    for (HWND c : w->children) {
        out.push_back(c);
        CollectDescendantsLocked(c, out);
    }
}

bool IsDescendantLocked(HWND ancestor, HWND hwnd) {
    auto w = Windows().Find(hwnd);
    while (w && w->parent) {
        if (w->parent == ancestor)
            return true;
        w = Windows().Find(w->parent);
    }
    return false;
}

LRESULT CopyText(const std::wstring& text, WPARAM size, LPWSTR buffer) {
    if (!buffer || size == 0)
        return 0;
    size_t n = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = L'\0';
    return static_cast<LRESULT>(n);
}

bool IsOwnThread(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hwnd);
    return w && w->thread == CallerIdLocked();
}

ATOM RegisterClassCore(const WNDCLASSEXW& wc) {
    if (!wc.lpfnWndProc || !wc.lpszClassName || (!IsAtom(wc.lpszClassName) && !*wc.lpszClassName) ||
        IsAtom(wc.lpszClassName) || wc.cbWndExtra < 0 || wc.cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static ATOM nextAtom = 0xC000;
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    if (FindClassLocked(wc.lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<CWindowClass>();
    c->name = wc.lpszClassName;
    c->atom = nextAtom++;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->clsExtra = wc.cbClsExtra;
    c->wndExtra = wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->iconSmall = wc.hIconSm;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    c->module = win32::ModuleOfAddress(reinterpret_cast<const void*>(wc.lpfnWndProc));
    if (wc.lpszMenuName && IsAtom(wc.lpszMenuName))
        c->menuId = reinterpret_cast<ULONG_PTR>(wc.lpszMenuName);
    else if (wc.lpszMenuName)
        c->menuName = wc.lpszMenuName;
    k.classes.push_back(c);
    return c->atom;
}

bool IsVisibleLocked(const CWindowData& window) {
    for (const CWindowData* w = &window; w;) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!w->parent)
            return true;
        auto p = Windows().Find(w->parent);
        w = p.get();
    }
    return false;
}

RECT ClientRectOf(const CWindowData& w) {
    return RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top};
}

void SetPaintPendingLocked(const CWindowData& w) {
    if (auto t = Threads().Find(w.thread))
        t->queue.SetPaintPending(w.hwnd, !IsRectEmpty(&w.update));
}

// Adds the area (client coordinates; null: all of it) to the window's update region, and to its
// children's unless it clips them. A hidden window has nothing to paint.
void InvalidateLocked(CWindowData& w, const RECT* area, bool erase) {
    if (!IsVisibleLocked(w))
        return;
    RECT client = ClientRectOf(w);
    RECT part{};
    if (!IntersectRect(&part, area ? area : &client, &client))
        return;
    UnionRect(&w.update, &w.update, &part);
    w.erase = w.erase || erase;
    SetPaintPendingLocked(w);
    if (w.style & WS_CLIPCHILDREN)
        return;
    for (HWND c : w.children) {
        auto child = Windows().Find(c);
        if (!child)
            continue;
        RECT inChild = part;
        OffsetRect(&inChild, -child->rect.left, -child->rect.top);
        InvalidateLocked(*child, &inChild, erase);
    }
}

void ValidateLocked(CWindowData& w, const RECT* area) {
    if (!area) {
        SetRectEmpty(&w.update);
    } else {
        // The bounds shrink only when the area covers them on one side or whole.
        RECT u = w.update;
        if (area->left <= u.left && area->right >= u.right) {
            if (area->top <= u.top && area->bottom > u.top)
                u.top = std::min(area->bottom, u.bottom);
            else if (area->bottom >= u.bottom && area->top < u.bottom)
                u.bottom = std::max(area->top, u.top);
        } else if (area->top <= u.top && area->bottom >= u.bottom) {
            if (area->left <= u.left && area->right > u.left)
                u.left = std::min(area->right, u.right);
            else if (area->right >= u.right && area->left < u.right)
                u.right = std::max(area->left, u.left);
        }
        w.update = IsRectEmpty(&u) ? RECT{} : u;
    }
    if (IsRectEmpty(&w.update))
        w.erase = false;
    SetPaintPendingLocked(w);
}

// The area of the window in its parent's client area needs painting there (it moved or hid).
void InvalidateUncoveredLocked(const CWindowData& w, const RECT& oldRect) {
    if (!w.parent)
        return;
    if (auto p = Windows().Find(w.parent))
        InvalidateLocked(*p, &oldRect, true);
}

// The deepest visible and enabled window at the point, which is in the coordinates of the
// window's parent (screen for a top-level one).
HWND HitTestLocked(const CWindowData& w, POINT p) {
    if (!(w.style & WS_VISIBLE) || !PtInRect(&w.rect, p))
        return nullptr;
    POINT inside{p.x - w.rect.left, p.y - w.rect.top};
    for (HWND c : w.children) {
        auto child = Windows().Find(c);
        if (!child || !(child->style & WS_VISIBLE) || !PtInRect(&child->rect, inside))
            continue;
        if (child->style & WS_DISABLED)
            return w.hwnd;
        return HitTestLocked(*child, inside);
    }
    return w.hwnd;
}

HWND WindowAtLocked(POINT screen) {
    CWindowTable& k = Windows();
    for (HWND top : k.topLevel)
        if (auto w = k.Find(top); w && !(w->style & WS_DISABLED))
            if (HWND hit = HitTestLocked(*w, screen))
                return hit;
    return nullptr;
}

// Clears WS_VISIBLE: nothing of the window is left to paint, and its parent paints where it was.
void HideLocked(CWindowData& w) {
    bool was = IsVisibleLocked(w);
    w.style &= ~WS_VISIBLE;
    std::vector<HWND> tree{w.hwnd};
    CollectDescendantsLocked(w.hwnd, tree);
    for (HWND h : tree)
        if (auto d = Windows().Find(h))
            ValidateLocked(*d, nullptr);
    if (was)
        InvalidateUncoveredLocked(w, w.rect);
}

std::atomic<win32::DefaultDrawingProc> g_defaultDrawing{nullptr};
std::atomic<win32::WindowChangeObserver> g_changeObserver{nullptr};

bool IsTopLevel(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hwnd);
    return w && !w->parent && !w->messageOnly;
}

void Tell(HWND hwnd, win32::WindowChange change) {
    if (auto observer = g_changeObserver.load(); observer && IsTopLevel(hwnd))
        observer(hwnd, change);
}

} // namespace

namespace win32::kernel {

std::wstring WindowClassName(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hwnd);
    return w ? w->cls->name : std::wstring();
}

UINT WindowClassStyle(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hwnd);
    return w ? w->cls->style : 0;
}

HWND KeyboardTarget(HWND window) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(window);
    if (!w)
        return nullptr;
    auto t = Threads().Find(w->thread);
    return t && t->focus ? t->focus : window;
}

HWND MouseTarget(POINT screen) {
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    HWND capture = nullptr;
    Threads().ForEach([&](const std::shared_ptr<CThreadState>& t) {
        if (t->capture)
            capture = t->capture;
    });
    if (capture)
        return capture;
    return WindowAtLocked(screen);
}

void RemoveModuleClasses(HMODULE module) {
    if (!module)
        return;
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    k.classes.erase(std::remove_if(k.classes.begin(), k.classes.end(),
                                   [&](const auto& c) { return c->module == module; }),
                    k.classes.end());
}

void RemoveThreadWindows(DWORD threadId) {
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    auto own = k.byThread.find(threadId);
    if (own == k.byThread.end())
        return;
    std::vector<HWND> windows(own->second.begin(), own->second.end());
    for (HWND h : windows)
        RemoveWindowLocked(h);
}

DWORD WindowThread(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hwnd);
    return w ? w->thread : 0;
}

std::vector<HWND> WindowAndDescendants(HWND hwnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    std::vector<HWND> out;
    if (Windows().Find(hwnd)) {
        out.push_back(hwnd);
        CollectDescendantsLocked(hwnd, out);
    }
    return out;
}

std::vector<std::pair<HWND, DWORD>> TopLevelWindows() {
    std::lock_guard<std::mutex> g(Windows().lock);
    std::vector<std::pair<HWND, DWORD>> out;
    for (HWND top : Windows().topLevel)
        if (auto w = Windows().Find(top))
            out.emplace_back(top, w->thread);
    return out;
}

LRESULT CallWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = Windows().Find(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        proc = w->proc;
    }
    if (!proc)
        return 0;
    return GuardedCall(
        hwnd, msg, [&] { return proc(hwnd, msg, wParam, lParam); }, "window procedure");
}

} // namespace win32::kernel

// --- classes ------------------------------------------------------------------------------------

ATOM RegisterClassExW(const WNDCLASSEXW* lpwcx) {
    if (!lpwcx || lpwcx->cbSize != sizeof(WNDCLASSEXW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return RegisterClassCore(*lpwcx);
}

ATOM RegisterClassW(const WNDCLASSW* c) {
    if (!c) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW), c->style,        c->lpfnWndProc,   c->cbClsExtra,
                   c->cbWndExtra,       c->hInstance,    c->hIcon,         c->hCursor,
                   c->hbrBackground,    c->lpszMenuName, c->lpszClassName, nullptr};
    return RegisterClassCore(wc);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    auto c = FindClassLocked(lpClassName);
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    k.classes.erase(std::find(k.classes.begin(), k.classes.end(), c));
    return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto c = FindClassLocked(lpszClass);
    if (!c || !lpwcx) {
        SetLastError(c ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    LPCWSTR menu = c->menuId ? reinterpret_cast<LPCWSTR>(c->menuId)
                             : (c->menuName.empty() ? nullptr : c->menuName.c_str());
    *lpwcx = WNDCLASSEXW{sizeof(WNDCLASSEXW), c->style,    c->proc,         c->clsExtra,
                         c->wndExtra,         c->instance, c->icon,         c->cursor,
                         c->background,       menu,        c->name.c_str(), c->iconSmall};
    return c->atom;
}

BOOL GetClassInfoW(HINSTANCE hInstance, LPCWSTR lpClassName, WNDCLASSW* lpWndClass) {
    WNDCLASSEXW wc{};
    BOOL r = GetClassInfoExW(hInstance, lpClassName, &wc);
    if (r && lpWndClass)
        *lpWndClass =
            WNDCLASSW{wc.style, wc.lpfnWndProc, wc.cbClsExtra,    wc.cbWndExtra,   wc.hInstance,
                      wc.hIcon, wc.hCursor,     wc.hbrBackground, wc.lpszMenuName, wc.lpszClassName};
    return r;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w || nMaxCount <= 0)
        return 0;
    return static_cast<int>(CopyText(w->cls->name, static_cast<WPARAM>(nMaxCount), lpClassName));
}

// --- creation and destruction -------------------------------------------------------------------

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam) {
    CWindowTable& k = Windows();
    HWND hwnd = nullptr;
    {
        std::lock_guard<std::mutex> g(k.lock);
        auto cls = FindClassLocked(lpClassName);
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        auto self = CurrentThread();
        if (!self)
            return nullptr;
        bool messageOnly = hWndParent == HWND_MESSAGE;
        std::shared_ptr<CWindowData> parent;
        if (hWndParent && !messageOnly) {
            parent = k.Find(hWndParent);
            if (!parent) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        bool child = (dwStyle & WS_CHILD) != 0;
        if (child && !parent && !messageOnly) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        auto w = std::make_shared<CWindowData>();
        hwnd = reinterpret_cast<HWND>(NewHandleValue());
        w->hwnd = hwnd;
        w->thread = self->id;
        w->cls = cls;
        w->proc = cls->proc;
        w->style = dwStyle & ~WS_VISIBLE;
        w->exStyle = dwExStyle;
        w->instance = hInstance;
        w->messageOnly = messageOnly;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        if (X == CW_USEDEFAULT)
            X = Y = 0;
        if (nWidth == CW_USEDEFAULT) {
            nWidth = child ? 0 : 800;
            nHeight = child ? 0 : 600;
        }
        w->rect = RECT{X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
        if (child && parent) {
            w->parent = hWndParent;
            w->id = reinterpret_cast<LONG_PTR>(hMenu);
            k.windows.emplace(reinterpret_cast<ULONG_PTR>(hwnd), w);
            AppendLocked(parent->children, *w);
        } else {
            k.windows.emplace(reinterpret_cast<ULONG_PTR>(hwnd), w);
            if (parent) {
                auto root = parent;
                while (root->parent)
                    root = k.Find(root->parent);
                SetOwnerLocked(*w, root->hwnd);
            }
            if (!messageOnly)
                AppendLocked(k.topLevel, *w);
        }
        ++cls->windows;
        k.byThread[w->thread].insert(hwnd);
    }

    CREATESTRUCTW cs{
        lpParam,      hInstance,   hMenu,    hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
        lpWindowName, lpClassName, dwExStyle};
    if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (IsWindow(hwnd))
            FreeTree(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    RECT r{};
    GetWindowRect(hwnd, &r);
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(r.right - r.left), static_cast<WORD>(r.bottom - r.top)));
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (auto w = k.Find(hwnd))
            r = w->rect;
    }
    SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    if ((dwStyle & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
    CWindowTable& k = Windows();
    std::vector<HWND> owned;
    {
        std::lock_guard<std::mutex> g(k.lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        if (w->thread != CallerIdLocked()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        if (auto it = k.owned.find(hWnd); it != k.owned.end())
            owned = TopLevelInOrderLocked(it->second, w->thread);
    }
    for (HWND o : owned)
        DestroyWindow(o);
    {
        std::lock_guard<std::mutex> g(k.lock);
        if (auto w = k.Find(hWnd))
            HideLocked(*w);
        if (auto self = CurrentThread()) {
            for (HWND* slot : {&self->focus, &self->active, &self->capture})
                if (*slot && (*slot == hWnd || IsDescendantLocked(hWnd, *slot)))
                    *slot = nullptr;
        }
    }
    Tell(hWnd, win32::WindowChange::Destroyed);
    SendDestroyTree(hWnd);
    FreeTree(hWnd);
    return TRUE;
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    CWindowTable& k = Windows();
    switch (Msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        std::lock_guard<std::mutex> g(k.lock);
        if (auto w = k.Find(hWnd); w && cs && cs->lpszName && !IsAtom(cs->lpszName))
            w->text = cs->lpszName;
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SETTEXT: {
        {
            std::lock_guard<std::mutex> g(k.lock);
            auto w = k.Find(hWnd);
            if (!w)
                return FALSE;
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            w->text = s ? s : L"";
        }
        Tell(hWnd, win32::WindowChange::TextChanged);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetFocus(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageW(hWnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_SIZE && lParam)
            SetWindowPos(hWnd, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    case WM_GETTEXT: {
        std::lock_guard<std::mutex> g(k.lock);
        auto w = k.Find(hWnd);
        return w ? CopyText(w->text, wParam, reinterpret_cast<LPWSTR>(lParam)) : 0;
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard<std::mutex> g(k.lock);
        auto w = k.Find(hWnd);
        return w ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp)
            return 0;
        if (!(wp->flags & SWP_NOMOVE))
            SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(wp->x), static_cast<WORD>(wp->y)));
        if (!(wp->flags & SWP_NOSIZE))
            SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(static_cast<WORD>(wp->cx), static_cast<WORD>(wp->cy)));
        return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL: {
        HWND parent = nullptr;
        {
            std::lock_guard<std::mutex> g(k.lock);
            if (auto w = k.Find(hWnd); w && (w->style & WS_CHILD))
                parent = w->parent;
        }
        return parent ? SendMessageW(parent, Msg, wParam, lParam) : 0;
    }
    case WM_NOTIFYFORMAT:
        return NFR_UNICODE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_F1) {
            HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, 0, hWnd, 0, {0, 0}};
            {
                std::lock_guard<std::mutex> g(k.lock);
                auto w = k.Find(hWnd);
                if (!w)
                    return 0;
                info.iCtrlId = static_cast<int>(w->id);
                info.dwContextId = w->contextHelpId;
            }
            GetCursorPos(&info.MousePos);
            SendMessageW(hWnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        }
        return 0;
    default:
        break;
    }
    LRESULT result = 0;
    if (auto drawing = g_defaultDrawing.load(); drawing && drawing(hWnd, Msg, wParam, lParam, &result))
        return result;
    if (Msg == WM_PAINT)
        ValidateRect(hWnd, nullptr);
    return 0;
}

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    return Windows().Find(hWnd) ? TRUE : FALSE;
}

// --- window data --------------------------------------------------------------------------------

namespace {

template <class T> bool ExtraSlot(CWindowData& w, int index, T*& slot) {
    if (index < 0 || static_cast<size_t>(index) + sizeof(T) > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    slot = reinterpret_cast<T*>(w.extra.data() + index);
    return true;
}

template <class T> T GetLongCore(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        return static_cast<T>(reinterpret_cast<LONG_PTR>(w->proc));
    case GWLP_HINSTANCE:
        return static_cast<T>(reinterpret_cast<LONG_PTR>(w->instance));
    case GWLP_HWNDPARENT:
        return static_cast<T>(reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner));
    case GWLP_ID:
        return static_cast<T>(w->id);
    case GWL_STYLE:
        return static_cast<T>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE:
        return static_cast<T>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return static_cast<T>(w->userData);
    default: {
        T* slot = nullptr;
        if (!ExtraSlot(*w, nIndex, slot))
            return 0;
        T value;
        std::memcpy(&value, slot, sizeof(T));
        return value;
    }
    }
}

template <class T> T SetLongCore(HWND hWnd, int nIndex, T value) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return 0;
    T previous = 0;
    switch (nIndex) {
    case GWLP_WNDPROC:
        previous = static_cast<T>(reinterpret_cast<LONG_PTR>(w->proc));
        w->proc = reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(value));
        break;
    case GWLP_HINSTANCE:
        previous = static_cast<T>(reinterpret_cast<LONG_PTR>(w->instance));
        w->instance = reinterpret_cast<HINSTANCE>(static_cast<LONG_PTR>(value));
        break;
    case GWLP_HWNDPARENT:
        previous = static_cast<T>(reinterpret_cast<LONG_PTR>(w->owner));
        SetOwnerLocked(*w, reinterpret_cast<HWND>(static_cast<LONG_PTR>(value)));
        break;
    case GWLP_ID:
        previous = static_cast<T>(w->id);
        w->id = static_cast<LONG_PTR>(value);
        break;
    case GWL_STYLE:
        previous = static_cast<T>(static_cast<LONG>(w->style));
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<T>(static_cast<LONG>(w->exStyle));
        w->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        previous = static_cast<T>(w->userData);
        w->userData = static_cast<LONG_PTR>(value);
        break;
    default: {
        T* slot = nullptr;
        if (!ExtraSlot(*w, nIndex, slot))
            return 0;
        std::memcpy(&previous, slot, sizeof(T));
        std::memcpy(slot, &value, sizeof(T));
        break;
    }
    }
    return previous;
}

} // namespace

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
    return GetLongCore<LONG_PTR>(hWnd, nIndex);
}
LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR v) {
    return SetLongCore<LONG_PTR>(hWnd, nIndex, v);
}
LONG GetWindowLongW(HWND hWnd, int nIndex) {
    return GetLongCore<LONG>(hWnd, nIndex);
}
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG v) {
    return SetLongCore<LONG>(hWnd, nIndex, v);
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
    if (IsOwnThread(hWnd))
        return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        w->text = lpString ? lpString : L"";
    }
    Tell(hWnd, win32::WindowChange::TextChanged);
    return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0)
        return 0;
    lpString[0] = L'\0';
    if (IsOwnThread(hWnd))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                             reinterpret_cast<LPARAM>(lpString)));
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    return w ? static_cast<int>(CopyText(w->text, static_cast<WPARAM>(nMaxCount), lpString)) : 0;
}

int GetWindowTextLengthW(HWND hWnd) {
    if (IsOwnThread(hWnd))
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    return w ? static_cast<int>(w->text.size()) : 0;
}

// --- visibility, state, geometry ----------------------------------------------------------------

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
    bool was = false;
    bool show = nCmdShow != SW_HIDE;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        was = (w->style & WS_VISIBLE) != 0;
        if (was == show)
            return was;
        if (show) {
            w->style |= WS_VISIBLE;
            InvalidateLocked(*w, nullptr, true);
        } else {
            HideLocked(*w);
        }
    }
    SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    Tell(hWnd, show ? win32::WindowChange::Shown : win32::WindowChange::Hidden);
    return was;
}

BOOL IsWindowVisible(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    for (auto w = Windows().Find(hWnd); w; w = Windows().Find(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (!w->parent)
            return TRUE;
    }
    return FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
    bool wasDisabled = false;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !bEnable)
            return wasDisabled;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        if (!bEnable)
            if (auto t = Threads().Find(w->thread); t && t->focus == hWnd)
                t->focus = nullptr;
    }
    SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    CWindowTable& k = Windows();
    WINDOWPOS wp{hWnd, hWndInsertAfter, X, Y, std::max(cx, 0), std::max(cy, 0), uFlags};
    {
        std::lock_guard<std::mutex> g(k.lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        if (uFlags & SWP_NOMOVE) {
            wp.x = w->rect.left;
            wp.y = w->rect.top;
        }
        if (uFlags & SWP_NOSIZE) {
            wp.cx = w->rect.right - w->rect.left;
            wp.cy = w->rect.bottom - w->rect.top;
        }
    }
    if (!(uFlags & SWP_NOSENDCHANGING))
        SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    {
        std::lock_guard<std::mutex> g(k.lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        RECT old = w->rect;
        w->rect = RECT{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
        wp.flags = uFlags;
        if (old.left == w->rect.left && old.top == w->rect.top)
            wp.flags |= SWP_NOMOVE;
        if (old.right - old.left == wp.cx && old.bottom - old.top == wp.cy)
            wp.flags |= SWP_NOSIZE;
        bool changed = !(wp.flags & SWP_NOMOVE) || !(wp.flags & SWP_NOSIZE);
        if (changed && IsVisibleLocked(*w))
            InvalidateUncoveredLocked(*w, old);
        if ((uFlags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE)) {
            w->style |= WS_VISIBLE;
            changed = true;
        }
        if (uFlags & SWP_HIDEWINDOW)
            HideLocked(*w);
        else if (changed && !(uFlags & SWP_NOREDRAW))
            InvalidateLocked(*w, nullptr, true);
        if (!(uFlags & SWP_NOZORDER)) {
            if (auto* list = SiblingListLocked(*w)) {
                HWND after = wp.hwndInsertAfter;
                if (after != hWnd) {
                    UnlinkLocked(*w);
                    auto pos = list->begin();
                    if (after == HWND_BOTTOM) {
                        pos = list->end();
                    } else if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
                        if (auto a = k.Find(after); a && a->linked && SiblingListLocked(*a) == list)
                            pos = std::next(a->place);
                    }
                    LinkLocked(*list, pos, *w);
                }
            }
        }
    }
    SendMessageW(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    if (!(wp.flags & SWP_NOMOVE))
        Tell(hWnd, win32::WindowChange::Moved);
    if (!(wp.flags & SWP_NOSIZE))
        Tell(hWnd, win32::WindowChange::Resized);
    if (uFlags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW))
        Tell(hWnd, (uFlags & SWP_HIDEWINDOW) ? win32::WindowChange::Hidden : win32::WindowChange::Shown);
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w || !lpRect)
        return FALSE;
    POINT origin = w->parent ? ScreenOriginLocked(w->parent) : POINT{0, 0};
    *lpRect = RECT{origin.x + w->rect.left, origin.y + w->rect.top, origin.x + w->rect.right,
                   origin.y + w->rect.bottom};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w || !lpRect)
        return FALSE;
    *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, POINT* lpPoint) {
    std::lock_guard<std::mutex> g(Windows().lock);
    if (!WindowOrError(hWnd) || !lpPoint)
        return FALSE;
    POINT o = ScreenOriginLocked(hWnd);
    lpPoint->x += o.x;
    lpPoint->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, POINT* lpPoint) {
    std::lock_guard<std::mutex> g(Windows().lock);
    if (!WindowOrError(hWnd) || !lpPoint)
        return FALSE;
    POINT o = ScreenOriginLocked(hWnd);
    lpPoint->x -= o.x;
    lpPoint->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, POINT* lpPoints, UINT cPoints) {
    std::lock_guard<std::mutex> g(Windows().lock);
    POINT from = hWndFrom ? ScreenOriginLocked(hWndFrom) : POINT{0, 0};
    POINT to = hWndTo ? ScreenOriginLocked(hWndTo) : POINT{0, 0};
    LONG dx = from.x - to.x;
    LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

// --- the tree -----------------------------------------------------------------------------------

HWND GetParent(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return nullptr;
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hwnd);
    if (!w)
        return nullptr;
    switch (gaFlags) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
    case GA_ROOTOWNER: {
        while (w->parent)
            w = Windows().Find(w->parent);
        if (gaFlags == GA_ROOTOWNER)
            while (w->owner)
                w = Windows().Find(w->owner);
        return w->hwnd;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
    CWindowTable& k = Windows();
    std::lock_guard<std::mutex> g(k.lock);
    auto w = WindowOrError(hWndChild);
    if (!w)
        return nullptr;
    bool messageOnly = hWndNewParent == HWND_MESSAGE;
    std::shared_ptr<CWindowData> parent;
    if (hWndNewParent && !messageOnly) {
        parent = WindowOrError(hWndNewParent);
        if (!parent)
            return nullptr;
        if (hWndNewParent == hWndChild || IsDescendantLocked(hWndChild, hWndNewParent)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    HWND previous = w->parent;
    UnlinkLocked(*w);
    w->parent = parent ? hWndNewParent : nullptr;
    w->messageOnly = messageOnly;
    if (parent)
        AppendLocked(parent->children, *w);
    else if (!messageOnly)
        AppendLocked(k.topLevel, *w);
    return previous;
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    return hWndParent && IsDescendantLocked(hWndParent, hWnd) ? TRUE : FALSE;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return nullptr;
    if (uCmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (uCmd == GW_OWNER)
        return w->owner;
    auto* list = SiblingListLocked(*w);
    if (!list || list->empty())
        return nullptr;
    switch (uCmd) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        return !w->linked || std::next(w->place) == list->end() ? nullptr : *std::next(w->place);
    case GW_HWNDPREV:
        return !w->linked || w->place == list->begin() ? nullptr : *std::prev(w->place);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND hWnd) {
    if (!hWnd) {
        std::lock_guard<std::mutex> g(Windows().lock);
        return Windows().topLevel.empty() ? nullptr : Windows().topLevel.front();
    }
    return GetWindow(hWnd, GW_CHILD);
}

HWND GetNextWindow(HWND hWnd, UINT wCmd) {
    return GetWindow(hWnd, wCmd);
}

namespace {
BOOL EnumList(const std::vector<HWND>& list, WNDENUMPROC fn, LPARAM lParam) {
    if (!fn)
        return FALSE;
    for (HWND h : list)
        if (IsWindow(h) && !fn(h, lParam))
            return FALSE;
    return TRUE;
}
} // namespace

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        if (!hWndParent) {
            for (HWND top : Windows().topLevel) {
                list.push_back(top);
                CollectDescendantsLocked(top, list);
            }
        } else {
            CollectDescendantsLocked(hWndParent, list);
        }
    }
    return EnumList(list, lpEnumFunc, lParam);
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
    std::vector<HWND> list;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        list.assign(Windows().topLevel.begin(), Windows().topLevel.end());
    }
    return EnumList(list, lpEnumFunc, lParam);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
    std::vector<HWND> list;
    {
        CWindowTable& k = Windows();
        std::lock_guard<std::mutex> g(k.lock);
        if (auto own = k.byThread.find(dwThreadId); own != k.byThread.end())
            list = TopLevelInOrderLocked(own->second, dwThreadId);
    }
    return EnumList(list, lpfn, lParam);
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hDlg);
    if (!w)
        return nullptr;
    for (HWND c : w->children)
        if (auto cw = Windows().Find(c); cw && cw->id == nIDDlgItem)
            return c;
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    return w ? static_cast<int>(w->id) : 0;
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return 0;
    if (lpdwProcessId)
        *lpdwProcessId = static_cast<DWORD>(getpid());
    return w->thread;
}

// --- focus, activation, capture -----------------------------------------------------------------

HWND SetFocus(HWND hWnd) {
    HWND previous = nullptr;
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto self = CurrentThread();
        if (!self)
            return nullptr;
        if (hWnd) {
            auto w = WindowOrError(hWnd);
            if (!w)
                return nullptr;
            if (w->thread != self->id) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        previous = self->focus;
        if (previous == hWnd)
            return previous;
        self->focus = hWnd;
    }
    if (previous)
        SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd)
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto self = CurrentThread();
    return self ? self->focus : nullptr;
}

namespace {
HWND SwapThreadSlot(HWND CThreadState::*slot, HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto self = CurrentThread();
    if (!self)
        return nullptr;
    if (hWnd && !WindowOrError(hWnd))
        return nullptr;
    HWND previous = (*self).*slot;
    (*self).*slot = hWnd;
    return previous;
}
} // namespace

HWND SetActiveWindow(HWND hWnd) {
    return SwapThreadSlot(&CThreadState::active, hWnd);
}
HWND GetActiveWindow() {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto self = CurrentThread();
    return self ? self->active : nullptr;
}
HWND SetCapture(HWND hWnd) {
    return SwapThreadSlot(&CThreadState::capture, hWnd);
}
BOOL ReleaseCapture() {
    SwapThreadSlot(&CThreadState::capture, nullptr);
    return TRUE;
}
HWND GetCapture() {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto self = CurrentThread();
    return self ? self->capture : nullptr;
}

// --- properties ---------------------------------------------------------------------------------

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w || !lpString)
        return FALSE;
    w->props[PropKey(lpString)] = hData;
    return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hWnd);
    if (!w || !lpString)
        return nullptr;
    auto it = w->props.find(PropKey(lpString));
    return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = Windows().Find(hWnd);
    if (!w || !lpString)
        return nullptr;
    auto it = w->props.find(PropKey(lpString));
    if (it == w->props.end())
        return nullptr;
    HANDLE h = it->second;
    w->props.erase(it);
    return h;
}

// --- painting -----------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return FALSE;
    InvalidateLocked(*w, lpRect, bErase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return FALSE;
    ValidateLocked(*w, lpRect);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    bool erase = false;
    RECT update{};
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        update = w->update;
        erase = bErase && w->erase;
        if (erase)
            w->erase = false;
    }
    if (lpRect)
        *lpRect = update;
    if (erase)
        SendMessageW(hWnd, WM_ERASEBKGND, 0, 0);
    return IsRectEmpty(&update) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hWnd) {
    RECT update{};
    {
        std::lock_guard<std::mutex> g(Windows().lock);
        auto w = WindowOrError(hWnd);
        if (!w)
            return FALSE;
        update = w->update;
    }
    if (!IsRectEmpty(&update))
        SendMessageW(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowContextHelpId(HWND hWnd, DWORD dwContextHelpId) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return FALSE;
    w->contextHelpId = dwContextHelpId;
    return TRUE;
}

DWORD GetWindowContextHelpId(HWND hWnd) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    return w ? w->contextHelpId : 0;
}

HWND WindowFromPoint(POINT Point) {
    std::lock_guard<std::mutex> g(Windows().lock);
    return WindowAtLocked(Point);
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWndParent);
    if (!w)
        return nullptr;
    RECT client = ClientRectOf(*w);
    if (!PtInRect(&client, Point))
        return nullptr;
    for (HWND c : w->children)
        if (auto child = Windows().Find(c); child && PtInRect(&child->rect, Point))
            return c;
    return hWndParent;
}

ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hWnd);
    if (!w)
        return 0;
    const CWindowClass& c = *w->cls;
    switch (nIndex) {
    case GCL_STYLE:
        return c.style;
    case GCLP_HBRBACKGROUND:
        return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
        return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
        return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
        return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_WNDPROC:
        return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCW_ATOM:
        return c.atom;
    default:
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
}

namespace win32 {

size_t LiveWindowCount() {
    std::lock_guard<std::mutex> g(Windows().lock);
    return Windows().windows.size();
}

BOOL TakeUpdateRegion(HWND hwnd, RECT* update, BOOL* erase) {
    std::lock_guard<std::mutex> g(Windows().lock);
    auto w = WindowOrError(hwnd);
    if (!w)
        return FALSE;
    if (update)
        *update = w->update;
    if (erase)
        *erase = w->erase ? TRUE : FALSE;
    ValidateLocked(*w, nullptr);
    return TRUE;
}

void SetDefaultDrawing(DefaultDrawingProc proc) {
    g_defaultDrawing.store(proc);
}

void SetWindowChangeObserver(WindowChangeObserver observer) {
    g_changeObserver.store(observer);
}

namespace {
thread_local void* t_creatingWindowObject = nullptr;
}
void SetCreatingWindowObject(void* object) {
    t_creatingWindowObject = object;
}
void* TakeCreatingWindowObject() {
    void* object = t_creatingWindowObject;
    t_creatingWindowObject = nullptr;
    return object;
}
} // namespace win32
