#include "platform/ui/TreeView.h"

#include "platform/ui/ControlModel.h"

#include "platform/base/Format.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <map>
#include <vector>

namespace {

using ui::CControlModel;
using ui::NotifyParent;
using ui::StyleOf;

constexpr int kDefaultIndent = 19;
constexpr int kButtonSide = 9;
constexpr int kWheelRows = 3;

// Shared by every tree, so that a handle of one tree is never an item of another either.
std::atomic<ULONG_PTR> g_nextItem{0x10000};

using ItemId = ULONG_PTR;

ItemId IdOf(HTREEITEM h) {
    return reinterpret_cast<ItemId>(h);
}
HTREEITEM HandleOf(ItemId id) {
    return reinterpret_cast<HTREEITEM>(id);
}

struct CItem {
    ItemId parent = 0; // 0: a root item
    std::vector<ItemId> children;
    std::wstring text;
    int image = 0;
    int selectedImage = 0;
    int cChildren = 0; // what the program said about children it has not inserted
    LPARAM lParam = 0;
    UINT state = 0;
};

struct CRow {
    ItemId id;
    int depth;
};

// Where the parts of a row lie, from its left.
struct CRowLayout {
    RECT row;
    RECT button;
    RECT icon;
    RECT label;
};

// The window's DC with a font selected, for measuring.
class CMeasureDc {
public:
    CMeasureDc(HWND hwnd, HFONT font) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {
        m_old = SelectObject(m_dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~CMeasureDc() {
        SelectObject(m_dc, m_old);
        ReleaseDC(m_hwnd, m_dc);
    }
    CMeasureDc(const CMeasureDc&) = delete;
    CMeasureDc& operator=(const CMeasureDc&) = delete;
    operator HDC() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
    HGDIOBJ m_old;
};

bool Before(const std::wstring& a, const std::wstring& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
        return std::towlower(x) < std::towlower(y);
    });
}

class CTreeView : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case TVM_INSERTITEMW:
            return reinterpret_cast<LRESULT>(Insert(hwnd, reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
        case TVM_DELETEITEM:
            return Delete(hwnd, reinterpret_cast<HTREEITEM>(lParam));
        case TVM_GETNEXTITEM:
            return reinterpret_cast<LRESULT>(
                Next(static_cast<UINT>(wParam), IdOf(reinterpret_cast<HTREEITEM>(lParam))));
        case TVM_SELECTITEM:
            if (wParam != TVGN_CARET && wParam != TVGN_FIRSTVISIBLE && wParam != TVGN_DROPHILITE)
                return FALSE;
            if (lParam && !Find(IdOf(reinterpret_cast<HTREEITEM>(lParam))))
                return FALSE;
            if (wParam == TVGN_FIRSTVISIBLE)
                return ScrollTo(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)));
            if (wParam == TVGN_DROPHILITE)
                return TRUE; // nothing is dragged here
            return Select(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)), TVC_UNKNOWN);
        case TVM_GETITEMW:
            return GetItem(reinterpret_cast<TVITEMW*>(lParam));
        case TVM_SETITEMW:
            return SetItem(hwnd, reinterpret_cast<const TVITEMW*>(lParam));
        case TVM_GETITEMSTATE: {
            const CItem* item = Find(IdOf(reinterpret_cast<HTREEITEM>(wParam)));
            return item ? static_cast<LRESULT>(item->state & static_cast<UINT>(lParam)) : 0;
        }
        case TVM_EXPAND:
            return Expand(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam), false);
        case TVM_ENSUREVISIBLE:
            return EnsureVisible(hwnd, IdOf(reinterpret_cast<HTREEITEM>(lParam)));
        case TVM_SETIMAGELIST: {
            HIMAGELIST& slot = wParam == TVSIL_STATE ? m_stateImages : m_images;
            if (wParam != TVSIL_NORMAL && wParam != TVSIL_STATE)
                return 0;
            HIMAGELIST previous = slot;
            slot = reinterpret_cast<HIMAGELIST>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case TVM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE    ? m_stateImages
                                             : wParam == TVSIL_NORMAL ? m_images
                                                                      : nullptr);
        case TVM_HITTEST: {
            auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
            if (!info)
                return 0;
            info->hItem = HandleOf(HitTest(hwnd, info->pt, &info->flags));
            return reinterpret_cast<LRESULT>(info->hItem);
        }
        case TVM_GETITEMRECT: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return FALSE;
            ItemId id = IdOf(*reinterpret_cast<HTREEITEM*>(r));
            CRowLayout layout{};
            if (!Layout(hwnd, id, &layout))
                return FALSE;
            *r = wParam ? layout.label : layout.row;
            return TRUE;
        }
        case TVM_GETCOUNT:
            return static_cast<LRESULT>(m_items.size());
        case TVM_GETVISIBLECOUNT:
            return VisibleCount(hwnd);
        case TVM_GETINDENT:
            return m_indent;
        case TVM_SETINDENT:
            m_indent = std::max(static_cast<int>(wParam), kButtonSide + 4);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case TVM_GETITEMHEIGHT:
            return ItemHeight(hwnd);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            UINT flags = 0;
            ItemId id = HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
            bool onRow =
                id && ((flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) || (StyleOf(hwnd) & TVS_FULLROWSELECT));
            if (id && (flags & TVHT_ONITEMBUTTON)) {
                Expand(hwnd, id, TVE_TOGGLE, true);
            } else if (onRow && msg == WM_LBUTTONDOWN) {
                Select(hwnd, id, TVC_BYMOUSE);
            } else if (onRow) {
                NMHDR hdr{};
                if (!NotifyParent(hwnd, NM_DBLCLK, &hdr))
                    Expand(hwnd, id, TVE_TOGGLE, true);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            NMHDR hdr{};
            NotifyParent(hwnd, NM_CLICK, &hdr);
            return 0;
        }
        case WM_RBUTTONDOWN:
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            return 0;
        case WM_RBUTTONUP: {
            NMHDR hdr{};
            NotifyParent(hwnd, NM_RCLICK, &hdr);
            return 0;
        }
        case WM_MOUSEWHEEL: {
            int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
            SetTop(hwnd, m_top - notches * kWheelRows);
            return 0;
        }
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_SIZE:
            SetTop(hwnd, m_top);
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS: {
            InvalidateRect(hwnd, nullptr, FALSE);
            NMHDR hdr{};
            NotifyParent(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &hdr);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        const CItem* caret = Find(m_caret);
        return text::Format(L"items=%u selected=\"%s\"", unsigned(m_items.size()),
                            caret ? caret->text.c_str() : L"");
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        RECT r = client;
        FillRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW));
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            ui::Edge3d(hdc, r, true);
        else if (StyleOf(hwnd) & WS_BORDER)
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        DWORD style = StyleOf(hwnd);
        bool focused = GetFocus() == hwnd;
        std::vector<CRow> rows = Rows();
        HBRUSH lines = GetSysColorBrush(COLOR_3DSHADOW);
        int height = ItemHeight(hwnd);
        for (size_t i = size_t(std::max(m_top, 0)); i < rows.size(); ++i) {
            CRowLayout l = LayoutOf(hwnd, hdc, rows, i, height);
            if (l.row.top >= client.bottom)
                break;
            const CItem& item = m_items.at(rows[i].id);
            int midY = (l.row.top + l.row.bottom) / 2;
            if (style & TVS_HASLINES) {
                // A stub to the item, and the parent's line down to its next sibling.
                int x = (l.button.left + l.button.right) / 2;
                if (l.button.right > l.button.left) {
                    RECT stub{x, midY, l.button.right, midY + 1};
                    FillRect(hdc, &stub, lines);
                    bool last = Siblings(item.parent).back() == rows[i].id;
                    bool first = item.parent == 0 && Siblings(0).front() == rows[i].id;
                    RECT down{x, first ? midY : l.row.top, x + 1, last ? midY + 1 : l.row.bottom};
                    FillRect(hdc, &down, lines);
                }
                // Lines of the ancestors that have siblings still to come, each in its own column.
                int ax = l.button.left - m_indent + m_indent / 2;
                for (ItemId up = item.parent; up && ax >= 0; up = m_items.at(up).parent, ax -= m_indent) {
                    if (Siblings(m_items.at(up).parent).back() != up) {
                        RECT through{ax, l.row.top, ax + 1, l.row.bottom};
                        FillRect(hdc, &through, lines);
                    }
                }
            }
            if ((style & TVS_HASBUTTONS) && HasChildren(item) && l.button.right > l.button.left) {
                int cx = (l.button.left + l.button.right) / 2;
                RECT box{cx - kButtonSide / 2, midY - kButtonSide / 2, cx + kButtonSide / 2 + 1,
                         midY + kButtonSide / 2 + 1};
                FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
                FrameRect(hdc, &box, lines);
                HBRUSH mark = GetSysColorBrush(COLOR_WINDOWTEXT);
                RECT minus{box.left + 2, midY, box.right - 2, midY + 1};
                FillRect(hdc, &minus, mark);
                if (!(item.state & TVIS_EXPANDED)) {
                    RECT plus{cx, box.top + 2, cx + 1, box.bottom - 2};
                    FillRect(hdc, &plus, mark);
                }
            }
            bool selected = rows[i].id == m_caret;
            if (m_images && l.icon.right > l.icon.left)
                ImageList_Draw(m_images, selected ? item.selectedImage : item.image, hdc, l.icon.left,
                               l.icon.top, ILD_TRANSPARENT);
            COLORREF color = GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            if (selected && (focused || (style & TVS_SHOWSELALWAYS))) {
                FillRect(hdc, &l.label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
                if (focused)
                    color = GetSysColor(COLOR_HIGHLIGHTTEXT);
            }
            SetTextColor(hdc, color);
            RECT text = l.label;
            InflateRect(&text, -2, 0);
            DrawTextW(hdc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }

private:
    CItem* Find(ItemId id) {
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : &it->second;
    }
    const CItem* Find(ItemId id) const {
        auto it = m_items.find(id);
        return it == m_items.end() ? nullptr : &it->second;
    }
    std::vector<ItemId>& Siblings(ItemId parent) { return parent ? m_items.at(parent).children : m_roots; }
    const std::vector<ItemId>& Siblings(ItemId parent) const {
        return parent ? m_items.at(parent).children : m_roots;
    }
    static bool HasChildren(const CItem& item) { return !item.children.empty() || item.cChildren != 0; }
    static std::wstring TextOf(LPCWSTR text) {
        return text && text != LPSTR_TEXTCALLBACKW ? std::wstring(text) : std::wstring();
    }

    HTREEITEM Insert(HWND hwnd, const TVINSERTSTRUCTW* tvis) {
        if (!tvis)
            return nullptr;
        ItemId parent = tvis->hParent == TVI_ROOT ? 0 : IdOf(tvis->hParent);
        if (parent && !Find(parent))
            return nullptr;
        const TVITEMW& in = tvis->item;
        CItem item;
        item.parent = parent;
        if (in.mask & TVIF_TEXT)
            item.text = TextOf(in.pszText);
        if (in.mask & TVIF_IMAGE)
            item.image = in.iImage;
        if (in.mask & TVIF_SELECTEDIMAGE)
            item.selectedImage = in.iSelectedImage;
        if (in.mask & TVIF_PARAM)
            item.lParam = in.lParam;
        if (in.mask & TVIF_CHILDREN)
            item.cChildren = in.cChildren;
        if (in.mask & TVIF_STATE)
            item.state = in.state & in.stateMask & ~UINT(TVIS_SELECTED);
        std::vector<ItemId>& siblings = Siblings(parent);
        auto at = siblings.end();
        if (tvis->hInsertAfter == TVI_FIRST) {
            at = siblings.begin();
        } else if (tvis->hInsertAfter == TVI_SORT) {
            at = std::find_if(siblings.begin(), siblings.end(),
                              [&](ItemId s) { return Before(item.text, m_items.at(s).text); });
        } else if (tvis->hInsertAfter != TVI_LAST) {
            auto after = std::find(siblings.begin(), siblings.end(), IdOf(tvis->hInsertAfter));
            if (after != siblings.end())
                at = after + 1;
        }
        ItemId id = g_nextItem.fetch_add(1);
        siblings.insert(at, id);
        m_items.emplace(id, std::move(item));
        InvalidateRect(hwnd, nullptr, TRUE);
        return HandleOf(id);
    }

    // Null or TVI_ROOT: every item.
    BOOL Delete(HWND hwnd, HTREEITEM h) {
        if (!h || h == TVI_ROOT) {
            std::vector<ItemId> roots = m_roots;
            for (ItemId id : roots)
                DeleteTree(hwnd, id);
        } else if (!DeleteTree(hwnd, IdOf(h))) {
            return FALSE;
        }
        SetTop(hwnd, m_top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }

    // The item and its descendants, children first, each unlinked before the parent hears of it
    // (TVN_DELETEITEM), so that the tree it may look at or change then is whole.
    bool DeleteTree(HWND hwnd, ItemId id) {
        for (CItem* item = Find(id); item && !item->children.empty(); item = Find(id))
            DeleteTree(hwnd, item->children.front());
        CItem* item = Find(id);
        if (!item)
            return false;
        NMTREEVIEWW nm{};
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        nm.itemOld.hItem = HandleOf(id);
        nm.itemOld.lParam = item->lParam;
        std::vector<ItemId>& siblings = Siblings(item->parent);
        siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
        if (m_caret == id)
            m_caret = 0;
        m_items.erase(id);
        NotifyParent(hwnd, TVN_DELETEITEMW, &nm.hdr);
        return true;
    }

    HTREEITEM Next(UINT relation, ItemId id) const {
        const CItem* item = Find(id);
        auto sibling = [&](int step) -> ItemId {
            if (!item)
                return 0;
            const std::vector<ItemId>& s = Siblings(item->parent);
            auto at = std::find(s.begin(), s.end(), id);
            if (step < 0)
                return at == s.begin() ? 0 : *(at - 1);
            return at + 1 == s.end() ? 0 : *(at + 1);
        };
        auto visible = [&](int step) -> ItemId {
            std::vector<CRow> rows = Rows();
            auto at = std::find_if(rows.begin(), rows.end(), [&](const CRow& r) { return r.id == id; });
            if (at == rows.end())
                return 0;
            if (step < 0)
                return at == rows.begin() ? 0 : (at - 1)->id;
            return at + 1 == rows.end() ? 0 : (at + 1)->id;
        };
        switch (relation) {
        case TVGN_ROOT:
            return HandleOf(m_roots.empty() ? 0 : m_roots.front());
        case TVGN_NEXT:
            return HandleOf(sibling(1));
        case TVGN_PREVIOUS:
            return HandleOf(sibling(-1));
        case TVGN_PARENT:
            return HandleOf(item ? item->parent : 0);
        case TVGN_CHILD: {
            bool root = id == 0 || HandleOf(id) == TVI_ROOT;
            if (!root && !item)
                return nullptr;
            const std::vector<ItemId>& c = root ? m_roots : item->children;
            return HandleOf(c.empty() ? 0 : c.front());
        }
        case TVGN_CARET:
            return HandleOf(m_caret);
        case TVGN_FIRSTVISIBLE: {
            std::vector<CRow> rows = Rows();
            return HandleOf(size_t(m_top) < rows.size() ? rows[size_t(m_top)].id : 0);
        }
        case TVGN_NEXTVISIBLE:
            return HandleOf(visible(1));
        case TVGN_PREVIOUSVISIBLE:
            return HandleOf(visible(-1));
        case TVGN_LASTVISIBLE: {
            std::vector<CRow> rows = Rows();
            return HandleOf(rows.empty() ? 0 : rows.back().id);
        }
        default:
            return nullptr;
        }
    }

    void FillItem(ItemId id, TVITEMW* out) const {
        const CItem& item = m_items.at(id);
        out->mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
        out->hItem = HandleOf(id);
        out->state = item.state;
        out->stateMask = ~0u;
        out->lParam = item.lParam;
    }

    // The caret moves; TVN_SELCHANGING may refuse it. Selecting the selected item does nothing.
    BOOL Select(HWND hwnd, ItemId id, UINT action) {
        if (id == m_caret)
            return TRUE;
        NMTREEVIEWW nm{};
        nm.action = action;
        if (m_caret)
            FillItem(m_caret, &nm.itemOld);
        if (id)
            FillItem(id, &nm.itemNew);
        if (NotifyParent(hwnd, TVN_SELCHANGINGW, &nm.hdr))
            return FALSE;
        // The parent may have changed the tree while it was asked.
        if (id && !Find(id))
            return FALSE;
        if (CItem* old = Find(m_caret))
            old->state &= ~UINT(TVIS_SELECTED);
        m_caret = id;
        if (id) {
            m_items.at(id).state |= TVIS_SELECTED;
            EnsureVisible(hwnd, id);
            FillItem(id, &nm.itemNew);
        }
        if (const CItem* old = Find(IdOf(nm.itemOld.hItem)))
            nm.itemOld.state = old->state;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, TVN_SELCHANGEDW, &nm.hdr);
        return TRUE;
    }

    BOOL GetItem(TVITEMW* out) const {
        if (!out)
            return FALSE;
        const CItem* item = Find(IdOf(out->hItem));
        if (!item)
            return FALSE;
        if (out->mask & TVIF_TEXT) {
            if (!out->pszText || out->pszText == LPSTR_TEXTCALLBACKW || out->cchTextMax <= 0)
                return FALSE;
            size_t n = std::min(item->text.size(), size_t(out->cchTextMax) - 1);
            std::copy_n(item->text.data(), n, out->pszText);
            out->pszText[n] = L'\0';
        }
        if (out->mask & TVIF_IMAGE)
            out->iImage = item->image;
        if (out->mask & TVIF_SELECTEDIMAGE)
            out->iSelectedImage = item->selectedImage;
        if (out->mask & TVIF_PARAM)
            out->lParam = item->lParam;
        if (out->mask & TVIF_STATE)
            out->state = item->state & out->stateMask;
        if (out->mask & TVIF_CHILDREN)
            out->cChildren = HasChildren(*item) ? 1 : 0;
        return TRUE;
    }

    BOOL SetItem(HWND hwnd, const TVITEMW* in) {
        CItem* item = in ? Find(IdOf(in->hItem)) : nullptr;
        if (!item)
            return FALSE;
        if (in->mask & TVIF_TEXT)
            item->text = TextOf(in->pszText);
        if (in->mask & TVIF_IMAGE)
            item->image = in->iImage;
        if (in->mask & TVIF_SELECTEDIMAGE)
            item->selectedImage = in->iSelectedImage;
        if (in->mask & TVIF_PARAM)
            item->lParam = in->lParam;
        if (in->mask & TVIF_CHILDREN)
            item->cChildren = in->cChildren;
        if (in->mask & TVIF_STATE) {
            // The selection goes through TVM_SELECTITEM only.
            UINT mask = in->stateMask & ~UINT(TVIS_SELECTED);
            item->state = (item->state & ~mask) | (in->state & mask);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }

    // byUser: a click or key, announced by TVN_ITEMEXPANDING (which may refuse) and
    // TVN_ITEMEXPANDED; TVM_EXPAND is silent.
    BOOL Expand(HWND hwnd, ItemId id, UINT code, bool byUser) {
        CItem* item = Find(id);
        if (!item || !HasChildren(*item))
            return FALSE;
        UINT action = code & 0x0003;
        bool expanded = (item->state & TVIS_EXPANDED) != 0;
        bool expand = action == TVE_TOGGLE ? !expanded : action == TVE_EXPAND;
        if (action == 0)
            return FALSE;
        if (expand == expanded)
            return TRUE;
        NMTREEVIEWW nm{};
        nm.action = expand ? TVE_EXPAND : TVE_COLLAPSE;
        FillItem(id, &nm.itemNew);
        if (byUser && NotifyParent(hwnd, TVN_ITEMEXPANDINGW, &nm.hdr))
            return FALSE;
        item = Find(id);
        if (!item)
            return FALSE;
        if (expand)
            item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        else
            item->state &= ~UINT(TVIS_EXPANDED);
        if (!expand && IsBelow(m_caret, id))
            Select(hwnd, id, TVC_UNKNOWN);
        SetTop(hwnd, m_top);
        InvalidateRect(hwnd, nullptr, TRUE);
        if (byUser && Find(id)) {
            FillItem(id, &nm.itemNew);
            NotifyParent(hwnd, TVN_ITEMEXPANDEDW, &nm.hdr);
        }
        return TRUE;
    }

    bool IsBelow(ItemId id, ItemId ancestor) const {
        const CItem* item = Find(id);
        for (ItemId up = item ? item->parent : 0; up; up = m_items.at(up).parent)
            if (up == ancestor)
                return true;
        return false;
    }

    // Expands the item's ancestors (silently) and scrolls it into view.
    BOOL EnsureVisible(HWND hwnd, ItemId id) {
        CItem* item = Find(id);
        if (!item)
            return FALSE;
        for (ItemId up = item->parent; up; up = m_items.at(up).parent)
            m_items.at(up).state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        std::vector<CRow> rows = Rows();
        int index = RowIndex(rows, id);
        int shown = std::max(VisibleCount(hwnd), 1);
        if (index < m_top)
            SetTop(hwnd, index);
        else if (index >= m_top + shown)
            SetTop(hwnd, index - shown + 1);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }

    BOOL ScrollTo(HWND hwnd, ItemId id) {
        int index = RowIndex(Rows(), id);
        if (index < 0)
            return FALSE;
        SetTop(hwnd, index);
        return TRUE;
    }

    void SetTop(HWND hwnd, int top) {
        int rows = static_cast<int>(Rows().size());
        int most = std::max(0, rows - std::max(VisibleCount(hwnd), 1));
        top = std::clamp(top, 0, most);
        if (top != m_top) {
            m_top = top;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }

    static int RowIndex(const std::vector<CRow>& rows, ItemId id) {
        auto at = std::find_if(rows.begin(), rows.end(), [&](const CRow& r) { return r.id == id; });
        return at == rows.end() ? -1 : static_cast<int>(at - rows.begin());
    }

    // The items shown, top to bottom: those whose ancestors are all expanded.
    std::vector<CRow> Rows() const {
        std::vector<CRow> rows;
        rows.reserve(m_items.size());
        AddRows(m_roots, 0, rows);
        return rows;
    }
    void AddRows(const std::vector<ItemId>& ids, int depth, std::vector<CRow>& rows) const {
        for (ItemId id : ids) {
            rows.push_back(CRow{id, depth});
            const CItem& item = m_items.at(id);
            if (item.state & TVIS_EXPANDED)
                AddRows(item.children, depth + 1, rows);
        }
    }

    int ItemHeight(HWND hwnd) const {
        TEXTMETRICW tm{};
        GetTextMetricsW(CMeasureDc(hwnd, m_font), &tm);
        int cx = 0, cy = 0;
        if (m_images)
            ImageList_GetIconSize(m_images, &cx, &cy);
        return std::max<int>(tm.tmHeight + 3, cy + 2);
    }

    int VisibleCount(HWND hwnd) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        return std::max(0, static_cast<int>(client.bottom) / std::max(ItemHeight(hwnd), 1));
    }

    CRowLayout LayoutOf(HWND hwnd, HDC hdc, const std::vector<CRow>& rows, size_t i, int height) const {
        DWORD style = StyleOf(hwnd);
        RECT client{};
        GetClientRect(hwnd, &client);
        int top = (static_cast<int>(i) - m_top) * height;
        bool rootLines = (style & TVS_LINESATROOT) && (style & (TVS_HASLINES | TVS_HASBUTTONS));
        int level = rows[i].depth + (rootLines ? 1 : 0);
        int x = 2 + level * m_indent;
        CRowLayout l{};
        l.row = RECT{0, top, client.right, top + height};
        l.button = level > 0 ? RECT{x - m_indent, top, x, top + height} : RECT{x, top, x, top + height};
        int cx = 0, cy = 0;
        if (m_images && ImageList_GetIconSize(m_images, &cx, &cy)) {
            l.icon = RECT{x, top + (height - cy) / 2, x + cx, top + (height - cy) / 2 + cy};
            x += cx + 3;
        } else {
            l.icon = RECT{x, top, x, top + height};
        }
        SIZE size{};
        const std::wstring& text = m_items.at(rows[i].id).text;
        GetTextExtentPoint32W(hdc, text.c_str(), static_cast<int>(text.size()), &size);
        l.label = RECT{x, top + 1, x + size.cx + 4, top + height - 1};
        return l;
    }

    // The layout of the item's row, false when it is not shown (a collapsed ancestor).
    bool Layout(HWND hwnd, ItemId id, CRowLayout* layout) const {
        std::vector<CRow> rows = Rows();
        int index = RowIndex(rows, id);
        if (index < 0)
            return false;
        *layout = LayoutOf(hwnd, CMeasureDc(hwnd, m_font), rows, size_t(index), ItemHeight(hwnd));
        return true;
    }

    ItemId HitTest(HWND hwnd, POINT pt, UINT* flags) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        UINT outside = (pt.y < 0 ? TVHT_ABOVE : 0) | (pt.y >= client.bottom ? TVHT_BELOW : 0) |
                       (pt.x < 0 ? TVHT_TOLEFT : 0) | (pt.x >= client.right ? TVHT_TORIGHT : 0);
        *flags = outside ? outside : TVHT_NOWHERE;
        if (outside)
            return 0;
        std::vector<CRow> rows = Rows();
        int height = std::max(ItemHeight(hwnd), 1);
        int index = m_top + static_cast<int>(pt.y) / height;
        if (index < 0 || size_t(index) >= rows.size())
            return 0;
        CRowLayout l = LayoutOf(hwnd, CMeasureDc(hwnd, m_font), rows, size_t(index), height);
        const CItem& item = m_items.at(rows[size_t(index)].id);
        if (pt.x >= l.label.right)
            *flags = TVHT_ONITEMRIGHT;
        else if (pt.x >= l.label.left)
            *flags = TVHT_ONITEMLABEL;
        else if (pt.x >= l.icon.left && l.icon.right > l.icon.left)
            *flags = TVHT_ONITEMICON;
        else if (pt.x >= l.button.left && pt.x < l.button.right && (StyleOf(hwnd) & TVS_HASBUTTONS) &&
                 HasChildren(item))
            *flags = TVHT_ONITEMBUTTON;
        else
            *flags = TVHT_ONITEMINDENT;
        return rows[size_t(index)].id;
    }

    void KeyDown(HWND hwnd, int vk) {
        std::vector<CRow> rows = Rows();
        if (rows.empty())
            return;
        int index = RowIndex(rows, m_caret);
        const CItem* caret = Find(m_caret);
        auto go = [&](int row) {
            row = std::clamp(row, 0, static_cast<int>(rows.size()) - 1);
            Select(hwnd, rows[size_t(row)].id, TVC_BYKEYBOARD);
        };
        switch (vk) {
        case VK_UP:
            go(index < 0 ? 0 : index - 1);
            break;
        case VK_DOWN:
            go(index + 1);
            break;
        case VK_HOME:
            go(0);
            break;
        case VK_END:
            go(static_cast<int>(rows.size()) - 1);
            break;
        case VK_LEFT:
            if (caret && (caret->state & TVIS_EXPANDED))
                Expand(hwnd, m_caret, TVE_COLLAPSE, true);
            else if (caret && caret->parent)
                Select(hwnd, caret->parent, TVC_BYKEYBOARD);
            break;
        case VK_RIGHT:
            if (caret && HasChildren(*caret) && !(caret->state & TVIS_EXPANDED))
                Expand(hwnd, m_caret, TVE_EXPAND, true);
            else if (caret && !caret->children.empty())
                Select(hwnd, caret->children.front(), TVC_BYKEYBOARD);
            break;
        case VK_ADD:
        case VK_SUBTRACT:
            if (caret)
                Expand(hwnd, m_caret, vk == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE, true);
            break;
        default:
            break;
        }
    }

    std::map<ItemId, CItem> m_items;
    std::vector<ItemId> m_roots;
    ItemId m_caret = 0;
    int m_top = 0; // the first row shown
    int m_indent = kDefaultIndent;
    HIMAGELIST m_images = nullptr;
    HIMAGELIST m_stateImages = nullptr;
};

struct CTreeViewClass {
    CTreeViewClass() {
        ui::RegisterControlClass(WC_TREEVIEWW, &ui::ModelProc<CTreeView>, CS_DBLCLKS, IDC_ARROW);
    }
} g_treeViewClass;

} // namespace
