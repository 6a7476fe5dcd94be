#include "platform/ui/ListView.h"

#include "platform/base/Format.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <vector>

namespace {

using namespace ui;

constexpr int kPadding = 6; // either side of a cell's text
constexpr int kStateWidth = 16;
constexpr int kBox = 13;
constexpr int kImage = 16;
constexpr UINT kClear = 1;
constexpr UINT kTicked = 2;

UINT StateImage(UINT state) {
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

struct CColumn {
    std::wstring text;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    int subItem = 0;
};

struct CRow {
    std::vector<std::wstring> texts{std::wstring()};
    int image = 0;
    LPARAM param = 0;
    UINT state = 0;
    int indent = 0;
};

class CListView : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            ButtonDown(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_LBUTTONUP:
            ButtonUp(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_MOUSEWHEEL:
            Scroll(hwnd, m_top - static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * 3);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case LVM_GETITEMCOUNT:
            return Count();
        case LVM_INSERTITEMW:
            return item ? Insert(hwnd, *item) : -1;
        case LVM_SETITEMW:
            return item ? SetItem(hwnd, *item) : FALSE;
        case LVM_GETITEMW:
            return item ? GetItem(*item) : FALSE;
        case LVM_SETITEMTEXTW:
            if (!item || !Valid(wParam) || !ValidSub(item->iSubItem))
                return FALSE;
            item->iItem = static_cast<int>(wParam);
            item->mask = LVIF_TEXT;
            return SetItem(hwnd, *item);
        case LVM_GETITEMTEXTW:
            if (!item || !Valid(wParam) || !item->pszText || item->cchTextMax <= 0)
                return 0;
            return CopyTruncated(Text(m_rows[wParam], item->iSubItem), item->pszText,
                                 size_t(item->cchTextMax));
        case LVM_SETITEMSTATE:
            if (!item)
                return FALSE;
            if (static_cast<int>(wParam) == -1) {
                for (int i = 0; i < Count(); ++i)
                    SetState(hwnd, i, item->state, item->stateMask);
                return TRUE;
            }
            if (!Valid(wParam))
                return FALSE;
            SetState(hwnd, static_cast<int>(wParam), item->state, item->stateMask);
            return TRUE;
        case LVM_GETITEMSTATE:
            return Valid(wParam) ? static_cast<LRESULT>(m_rows[wParam].state & static_cast<UINT>(lParam)) : 0;
        case LVM_DELETEITEM:
            if (!Valid(wParam))
                return FALSE;
            m_rows.erase(m_rows.begin() + static_cast<ptrdiff_t>(wParam));
            m_top = std::max(0, std::min(m_top, Count() - 1));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_DELETEALLITEMS:
            m_rows.clear();
            m_top = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETNEXTITEM: {
            UINT flags = LOWORD(lParam) & (LVNI_FOCUSED | LVNI_SELECTED);
            for (int i = std::max(0, static_cast<int>(wParam) + 1); i < Count(); ++i)
                if ((m_rows[size_t(i)].state & flags) == flags)
                    return i;
            return -1;
        }
        case LVM_GETSELECTEDCOUNT:
            return std::count_if(m_rows.begin(), m_rows.end(),
                                 [](const CRow& r) { return r.state & LVIS_SELECTED; });
        case LVM_ENSUREVISIBLE:
            if (!Valid(wParam))
                return FALSE;
            if (static_cast<int>(wParam) < m_top)
                Scroll(hwnd, static_cast<int>(wParam));
            else if (static_cast<int>(wParam) >= m_top + PerPage(hwnd))
                Scroll(hwnd, static_cast<int>(wParam) - PerPage(hwnd) + 1);
            return TRUE;
        case LVM_GETTOPINDEX:
            return m_top;
        case LVM_GETCOUNTPERPAGE:
            return PerPage(hwnd);
        case LVM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || !Valid(wParam))
                return FALSE;
            *rect = Part(hwnd, static_cast<int>(wParam), 0, static_cast<int>(rect->left));
            return TRUE;
        }
        case LVM_GETSUBITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || !Valid(wParam) || rect->top < 0 || (rect->top > 0 && !ColumnOf(rect->top)))
                return FALSE;
            *rect = Part(hwnd, static_cast<int>(wParam), static_cast<int>(rect->top),
                         static_cast<int>(rect->left));
            return TRUE;
        }
        case LVM_HITTEST:
        case LVM_SUBITEMHITTEST: {
            auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            int sub = 0;
            info->iItem = HitTest(hwnd, info->pt, &info->flags, &sub);
            if (msg == LVM_SUBITEMHITTEST)
                info->iSubItem = info->iItem < 0 ? 0 : sub;
            return info->iItem;
        }
        case LVM_INSERTCOLUMNW: {
            auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!column || static_cast<int>(wParam) < 0)
                return -1;
            size_t at = std::min(size_t(wParam), m_columns.size());
            CColumn c;
            c.subItem = static_cast<int>(at);
            Apply(hwnd, c, *column);
            if (!(column->mask & LVCF_WIDTH))
                c.cx = TextWidth(hwnd, m_font, c.text) + 2 * kPadding;
            m_columns.insert(m_columns.begin() + static_cast<ptrdiff_t>(at), c);
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(at);
        }
        case LVM_SETCOLUMNW: {
            auto* column = reinterpret_cast<const LVCOLUMNW*>(lParam);
            if (!column || wParam >= m_columns.size())
                return FALSE;
            Apply(hwnd, m_columns[wParam], *column);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LVM_GETCOLUMNW: {
            auto* column = reinterpret_cast<LVCOLUMNW*>(lParam);
            if (!column || wParam >= m_columns.size())
                return FALSE;
            const CColumn& c = m_columns[wParam];
            if (column->mask & LVCF_FMT)
                column->fmt = c.fmt;
            if (column->mask & LVCF_WIDTH)
                column->cx = c.cx;
            if (column->mask & LVCF_SUBITEM)
                column->iSubItem = c.subItem;
            if ((column->mask & LVCF_TEXT) && column->pszText && column->cchTextMax > 0)
                CopyTruncated(c.text, column->pszText, size_t(column->cchTextMax));
            return TRUE;
        }
        case LVM_DELETECOLUMN:
            if (wParam >= m_columns.size())
                return FALSE;
            m_columns.erase(m_columns.begin() + static_cast<ptrdiff_t>(wParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETCOLUMNWIDTH:
            return wParam < m_columns.size() ? m_columns[wParam].cx : 0;
        case LVM_SETCOLUMNWIDTH:
            if (wParam >= m_columns.size())
                return FALSE;
            m_columns[wParam].cx = Width(hwnd, wParam, static_cast<short>(LOWORD(lParam)));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case LVM_GETSTRINGWIDTHW: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            return s ? TextWidth(hwnd, m_font, s) : 0;
        }
        case LVM_SETEXTENDEDLISTVIEWSTYLE: {
            DWORD previous = m_exStyle;
            DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
            m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
            // Boxes come clear on every item that has none.
            if ((m_exStyle & LVS_EX_CHECKBOXES) && !(previous & LVS_EX_CHECKBOXES))
                for (CRow& r : m_rows)
                    if (StateImage(r.state) == 0)
                        r.state |= INDEXTOSTATEIMAGEMASK(kClear);
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(previous);
        }
        case LVM_GETEXTENDEDLISTVIEWSTYLE:
            return static_cast<LRESULT>(m_exStyle);
        case LVM_SETIMAGELIST: {
            if (wParam > static_cast<WPARAM>(LVSIL_STATE))
                return 0;
            HIMAGELIST previous = m_images[wParam];
            m_images[wParam] = reinterpret_cast<HIMAGELIST>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case LVM_GETIMAGELIST:
            return wParam <= static_cast<WPARAM>(LVSIL_STATE) ? reinterpret_cast<LRESULT>(m_images[wParam])
                                                              : 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s = text::Format(L"items=%d", Count());
        std::wstring checked, selected;
        for (int i = 0; i < Count(); ++i) {
            if (StateImage(m_rows[size_t(i)].state) == kTicked)
                checked += (checked.empty() ? L"" : L",") + std::to_wstring(i);
            if (m_rows[size_t(i)].state & LVIS_SELECTED)
                selected += (selected.empty() ? L"" : L",") + std::to_wstring(i);
        }
        if (m_exStyle & LVS_EX_CHECKBOXES)
            s += L" checked=" + (checked.empty() ? L"-" : checked);
        return s + L" sel=" + (selected.empty() ? L"-" : selected);
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        FillRect(hdc, &client, GetSysColorBrush(IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_3DFACE));
        int b = Border(hwnd);
        RECT inner = client;
        InflateRect(&inner, -b, -b);
        int header = HeaderHeight(hwnd);
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        int x = b;
        for (const CColumn& c : m_columns) {
            RECT h{x, b, x + c.cx, b + header};
            FillRect(hdc, &h, GetSysColorBrush(COLOR_3DFACE));
            Edge3d(hdc, h, false);
            InflateRect(&h, -kPadding, 0);
            DrawTextW(hdc, c.text.c_str(), -1, &h,
                      Align(c.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += c.cx;
        }
        bool focused = GetFocus() == hwnd;
        for (int i = m_top; i < Count(); ++i) {
            RECT row = Part(hwnd, i, 0, LVIR_BOUNDS);
            if (row.top >= inner.bottom)
                break;
            PaintRow(hwnd, hdc, i, focused);
        }
        if (m_exStyle & LVS_EX_GRIDLINES)
            PaintGrid(hwnd, hdc, inner);
        // Last, over what overflows into it.
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            Edge3d(hdc, client, true);
        else if (StyleOf(hwnd) & WS_BORDER)
            FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
    }

private:
    int Count() const { return static_cast<int>(m_rows.size()); }
    bool Valid(WPARAM index) const { return index < m_rows.size(); }
    bool ValidSub(int sub) const { return sub == 0 || (sub > 0 && ColumnOf(sub)); }

    const CColumn* ColumnOf(int sub) const {
        for (const CColumn& c : m_columns)
            if (c.subItem == sub)
                return &c;
        return nullptr;
    }

    static const std::wstring& Text(const CRow& row, int sub) {
        static const std::wstring empty;
        return sub >= 0 && size_t(sub) < row.texts.size() ? row.texts[size_t(sub)] : empty;
    }

    static UINT Align(int fmt) {
        int a = fmt & 3;
        return a == LVCFMT_RIGHT ? DT_RIGHT : a == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    }

    static std::wstring TextOf(LPCWSTR s) { return s && s != reinterpret_cast<LPWSTR>(-1) ? s : L""; }

    void Apply(HWND hwnd, CColumn& c, const LVCOLUMNW& column) const {
        if (column.mask & LVCF_TEXT)
            c.text = TextOf(column.pszText);
        if (column.mask & LVCF_FMT)
            c.fmt = column.fmt;
        if (column.mask & LVCF_WIDTH)
            c.cx = column.cx >= 0 ? column.cx : Width(hwnd, size_t(&c - m_columns.data()), column.cx);
        if (column.mask & LVCF_SUBITEM)
            c.subItem = column.iSubItem;
    }

    int Border(HWND hwnd) const {
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            return 2;
        return (StyleOf(hwnd) & WS_BORDER) ? 1 : 0;
    }
    int HeaderHeight(HWND hwnd) const {
        return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? 0 : FontHeight(hwnd, m_font) + 8;
    }
    int RowHeight(HWND hwnd) const { return std::max(FontHeight(hwnd, m_font) + 4, kImage + 1); }
    int PerPage(HWND hwnd) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        return std::max(0, (static_cast<int>(client.bottom) - 2 * Border(hwnd) - HeaderHeight(hwnd)) /
                               RowHeight(hwnd));
    }
    // The room before the first column's label: the box, then the small image.
    int StateRoom() const { return (m_exStyle & LVS_EX_CHECKBOXES) ? kStateWidth : 0; }
    int ImageRoom() const { return m_images[LVSIL_SMALL] ? kImage + 2 : 0; }

    // A part of an item or of one of its sub-items, in client coordinates.
    RECT Part(HWND hwnd, int index, int sub, int code) const {
        int b = Border(hwnd);
        int top = b + HeaderHeight(hwnd) + (index - m_top) * RowHeight(hwnd);
        int left = b, total = 0;
        for (const CColumn& c : m_columns)
            total += c.cx;
        if (m_columns.empty())
            total = TextWidth(hwnd, m_font, m_rows[size_t(index)].texts[0]) + 2 * kPadding + StateRoom() +
                    ImageRoom();
        RECT row{b, top, b + total, top + RowHeight(hwnd)};
        int first = m_columns.empty() ? total : m_columns[0].cx;
        if (sub > 0) {
            for (const CColumn& c : m_columns) {
                if (c.subItem == sub)
                    return RECT{left, row.top, left + c.cx, row.bottom};
                left += c.cx;
            }
        }
        RECT icon{b + StateRoom(), row.top, b + StateRoom() + ImageRoom(), row.bottom};
        RECT label{icon.right, row.top, std::max<LONG>(icon.right, b + first), row.bottom};
        switch (code) {
        case LVIR_ICON:
            return icon;
        case LVIR_LABEL:
            return label;
        case LVIR_SELECTBOUNDS:
            return RECT{icon.left, row.top, label.right, row.bottom};
        default:
            return row;
        }
    }

    int HitTest(HWND hwnd, POINT at, UINT* flags, int* sub) const {
        *flags = LVHT_NOWHERE;
        *sub = 0;
        int b = Border(hwnd);
        int top = b + HeaderHeight(hwnd);
        if (at.y < top || Count() == 0)
            return -1;
        int index = m_top + (at.y - top) / RowHeight(hwnd);
        if (index >= Count())
            return -1;
        RECT row = Part(hwnd, index, 0, LVIR_BOUNDS);
        if (at.x < row.left || at.x >= row.right)
            return -1;
        int left = b;
        for (const CColumn& c : m_columns) {
            if (at.x < left + c.cx) {
                *sub = c.subItem;
                break;
            }
            left += c.cx;
        }
        RECT icon = Part(hwnd, index, 0, LVIR_ICON);
        if (*sub == 0 && at.x < icon.left)
            *flags = StateRoom() ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
        else if (*sub == 0 && at.x < icon.right)
            *flags = LVHT_ONITEMICON;
        else
            *flags = LVHT_ONITEMLABEL;
        return index;
    }

    // LVSCW_AUTOSIZE: the widest cell; LVSCW_AUTOSIZE_USEHEADER: the header too, and the last
    // column fills the rest of the window.
    int Width(HWND hwnd, size_t col, int cx) const {
        if (cx >= 0 || col >= m_columns.size())
            return std::max(cx, 0);
        const CColumn& c = m_columns[col];
        int widest = 0;
        for (const CRow& r : m_rows)
            widest = std::max(widest, TextWidth(hwnd, m_font, Text(r, c.subItem)));
        widest += 2 * kPadding;
        if (c.subItem == 0)
            widest += StateRoom() + ImageRoom();
        if (cx != LVSCW_AUTOSIZE_USEHEADER)
            return widest;
        widest = std::max(widest, TextWidth(hwnd, m_font, c.text) + 2 * kPadding);
        if (col + 1 == m_columns.size()) {
            RECT client{};
            GetClientRect(hwnd, &client);
            int others = 0;
            for (size_t i = 0; i < col; ++i)
                others += m_columns[i].cx;
            widest = std::max(widest, static_cast<int>(client.right) - 2 * Border(hwnd) - others);
        }
        return widest;
    }

    LRESULT Insert(HWND hwnd, const LVITEMW& item) {
        if (item.iSubItem != 0 || item.iItem < 0)
            return -1;
        int at = std::min(item.iItem, Count());
        CRow row;
        if (item.mask & LVIF_TEXT)
            row.texts[0] = TextOf(item.pszText);
        if (item.mask & LVIF_IMAGE)
            row.image = item.iImage;
        if (item.mask & LVIF_PARAM)
            row.param = item.lParam;
        if (item.mask & LVIF_INDENT)
            row.indent = item.iIndent;
        if (item.mask & LVIF_STATE)
            row.state = item.state & item.stateMask;
        if ((m_exStyle & LVS_EX_CHECKBOXES) && StateImage(row.state) == 0)
            row.state |= INDEXTOSTATEIMAGEMASK(kClear);
        m_rows.insert(m_rows.begin() + at, std::move(row));
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }

    LRESULT SetItem(HWND hwnd, const LVITEMW& item) {
        if (!Valid(static_cast<WPARAM>(item.iItem)) || !ValidSub(item.iSubItem))
            return FALSE;
        CRow& row = m_rows[size_t(item.iItem)];
        if (item.iSubItem > 0) {
            if (item.mask & LVIF_TEXT) {
                if (row.texts.size() <= size_t(item.iSubItem))
                    row.texts.resize(size_t(item.iSubItem) + 1);
                row.texts[size_t(item.iSubItem)] = TextOf(item.pszText);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return TRUE;
        }
        UINT changed = 0;
        if ((item.mask & LVIF_TEXT) && row.texts[0] != TextOf(item.pszText)) {
            row.texts[0] = TextOf(item.pszText);
            changed |= LVIF_TEXT;
        }
        if ((item.mask & LVIF_IMAGE) && row.image != item.iImage) {
            row.image = item.iImage;
            changed |= LVIF_IMAGE;
        }
        if ((item.mask & LVIF_PARAM) && row.param != item.lParam) {
            row.param = item.lParam;
            changed |= LVIF_PARAM;
        }
        if (item.mask & LVIF_INDENT)
            row.indent = item.iIndent;
        if (changed) {
            InvalidateRect(hwnd, nullptr, FALSE);
            NotifyChange(hwnd, item.iItem, row.state, row.state, changed);
        }
        if (item.mask & LVIF_STATE)
            SetState(hwnd, item.iItem, item.state, item.stateMask);
        return TRUE;
    }

    LRESULT GetItem(LVITEMW& item) const {
        if (!Valid(static_cast<WPARAM>(item.iItem)))
            return FALSE;
        const CRow& row = m_rows[size_t(item.iItem)];
        if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0)
            CopyTruncated(Text(row, item.iSubItem), item.pszText, size_t(item.cchTextMax));
        if (item.mask & LVIF_IMAGE)
            item.iImage = row.image;
        if (item.mask & LVIF_PARAM)
            item.lParam = row.param;
        if (item.mask & LVIF_STATE)
            item.state = row.state & item.stateMask;
        if (item.mask & LVIF_INDENT)
            item.iIndent = row.indent;
        return TRUE;
    }

    LRESULT NotifyChange(HWND hwnd, int index, UINT oldState, UINT newState, UINT changed,
                         UINT code = LVN_ITEMCHANGED) {
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.uOldState = oldState;
        nm.uNewState = newState;
        nm.uChanged = changed;
        nm.lParam = m_rows[size_t(index)].param;
        return NotifyParent(hwnd, code, &nm.hdr);
    }

    // Every change of state is told, whoever makes it; one item at a time holds the focus, and
    // one the selection with LVS_SINGLESEL.
    void SetState(HWND hwnd, int index, UINT state, UINT mask) {
        UINT old = m_rows[size_t(index)].state;
        UINT next = (old & ~mask) | (state & mask);
        if (next == old)
            return;
        if (NotifyChange(hwnd, index, old, next, LVIF_STATE, LVN_ITEMCHANGING))
            return;
        bool single = (StyleOf(hwnd) & LVS_SINGLESEL) != 0;
        for (int i = 0; i < Count(); ++i) {
            if (i == index)
                continue;
            UINT drop = ((next & ~old & LVIS_FOCUSED) ? LVIS_FOCUSED : 0) |
                        ((single && (next & ~old & LVIS_SELECTED)) ? LVIS_SELECTED : 0);
            if (m_rows[size_t(i)].state & drop)
                SetState(hwnd, i, 0, drop);
        }
        if (!Valid(static_cast<WPARAM>(index)))
            return;
        m_rows[size_t(index)].state = next;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyChange(hwnd, index, old, next, LVIF_STATE);
    }

    void Toggle(HWND hwnd, int index) {
        UINT image = StateImage(m_rows[size_t(index)].state) == kTicked ? kClear : kTicked;
        SetState(hwnd, index, INDEXTOSTATEIMAGEMASK(image), LVIS_STATEIMAGEMASK);
    }

    // A click selects the row under it (only it) and focuses it; a click on nothing clears the
    // selection.
    void SelectOnly(HWND hwnd, int index) {
        // The focus goes with the selection, in one change per row.
        UINT drop = LVIS_SELECTED | (index >= 0 ? LVIS_FOCUSED : 0);
        for (int i = 0; i < Count(); ++i)
            if (i != index && (m_rows[size_t(i)].state & drop))
                SetState(hwnd, i, 0, drop);
        if (index >= 0)
            SetState(hwnd, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }

    void ButtonDown(HWND hwnd, POINT at) {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        UINT flags = 0;
        int sub = 0;
        int index = HitTest(hwnd, at, &flags, &sub);
        m_pressed = true;
        m_pressedOnBox = index >= 0 && flags == LVHT_ONITEMSTATEICON ? index : -1;
        if (m_pressedOnBox < 0)
            SelectOnly(hwnd, index);
    }

    // NM_CLICK, then the box under the click toggles.
    void ButtonUp(HWND hwnd, POINT at) {
        if (!m_pressed)
            return;
        m_pressed = false;
        UINT flags = 0;
        int sub = 0;
        int index = HitTest(hwnd, at, &flags, &sub);
        NMITEMACTIVATE nm{};
        nm.iItem = index;
        nm.iSubItem = index >= 0 ? sub : 0;
        nm.ptAction = at;
        if (index >= 0) {
            nm.uNewState = nm.uOldState = m_rows[size_t(index)].state;
            nm.lParam = m_rows[size_t(index)].param;
        }
        NotifyParent(hwnd, NM_CLICK, &nm.hdr);
        if (index >= 0 && index == m_pressedOnBox && flags == LVHT_ONITEMSTATEICON && Valid(size_t(index)))
            Toggle(hwnd, index);
        m_pressedOnBox = -1;
    }

    void KeyDown(HWND hwnd, int vk) {
        int focus = -1;
        for (int i = 0; i < Count() && focus < 0; ++i)
            if (m_rows[size_t(i)].state & LVIS_FOCUSED)
                focus = i;
        if (vk == VK_SPACE) {
            if (focus >= 0 && (m_exStyle & LVS_EX_CHECKBOXES))
                Toggle(hwnd, focus);
            return;
        }
        int next = focus;
        if (vk == VK_LEFT || vk == VK_RIGHT || !StepForKey(vk, focus, Count(), &next))
            return;
        next = std::min(next, Count() - 1);
        if (next >= 0 && next != focus) {
            SelectOnly(hwnd, next);
            SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(next), FALSE);
        }
    }

    void Scroll(HWND hwnd, int top) {
        top = std::clamp(top, 0, std::max(0, Count() - PerPage(hwnd)));
        if (top != m_top) {
            m_top = top;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    }

    void PaintRow(HWND hwnd, HDC hdc, int index, bool focused) const {
        const CRow& row = m_rows[size_t(index)];
        bool selected = (row.state & LVIS_SELECTED) && (focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS));
        RECT band = (m_exStyle & LVS_EX_FULLROWSELECT) ? Part(hwnd, index, 0, LVIR_BOUNDS)
                                                       : Part(hwnd, index, 0, LVIR_LABEL);
        if (selected)
            FillRect(hdc, &band, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
        if (StateRoom()) {
            RECT bounds = Part(hwnd, index, 0, LVIR_BOUNDS);
            RECT box{bounds.left + (kStateWidth - kBox) / 2,
                     bounds.top + (bounds.bottom - bounds.top - kBox) / 2, 0, 0};
            box.right = box.left + kBox;
            box.bottom = box.top + kBox;
            FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
            FrameRect(hdc, &box, GetSysColorBrush(COLOR_3DSHADOW));
            if (StateImage(row.state) == kTicked)
                DrawTick(hdc, box);
        }
        if (ImageRoom() && row.image >= 0) {
            RECT icon = Part(hwnd, index, 0, LVIR_ICON);
            ImageList_Draw(m_images[LVSIL_SMALL], row.image, hdc, icon.left + 1,
                           icon.top + (icon.bottom - icon.top - kImage) / 2, ILD_TRANSPARENT);
        }
        int left = Border(hwnd);
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const CColumn& col = m_columns[c];
            RECT cell = col.subItem == 0 ? Part(hwnd, index, 0, LVIR_LABEL)
                                         : Part(hwnd, index, col.subItem, LVIR_BOUNDS);
            if (col.subItem != 0) {
                cell.left = left;
                cell.right = left + col.cx;
            }
            left += col.cx;
            bool inBand = selected && (col.subItem == 0 || (m_exStyle & LVS_EX_FULLROWSELECT));
            SetTextColor(hdc, GetSysColor(inBand && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            InflateRect(&cell, -kPadding, 0);
            DrawTextW(hdc, Text(row, col.subItem).c_str(), -1, &cell,
                      Align(col.fmt) | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        }
    }

    static void DrawTick(HDC hdc, const RECT& box) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(hdc, pen);
        for (int k = 0; k < 3; ++k) {
            MoveToEx(hdc, box.left + 3, box.top + 5 + k, nullptr);
            LineTo(hdc, box.left + 5, box.top + 7 + k);
            LineTo(hdc, box.left + 10, box.top + 2 + k);
        }
        SelectObject(hdc, old);
        DeleteObject(pen);
    }

    void PaintGrid(HWND hwnd, HDC hdc, const RECT& inner) const {
        HBRUSH line = GetSysColorBrush(COLOR_3DFACE);
        int x = inner.left;
        int top = inner.top + HeaderHeight(hwnd);
        for (const CColumn& c : m_columns) {
            x += c.cx;
            RECT v{x - 1, top, x, inner.bottom};
            FillRect(hdc, &v, line);
        }
        for (int y = top + RowHeight(hwnd); y < inner.bottom; y += RowHeight(hwnd)) {
            RECT h{inner.left, y - 1, x, y};
            FillRect(hdc, &h, line);
        }
    }

    std::vector<CColumn> m_columns;
    std::vector<CRow> m_rows;
    DWORD m_exStyle = 0;
    HIMAGELIST m_images[3] = {};
    int m_top = 0;
    bool m_pressed = false;
    int m_pressedOnBox = -1;
};

struct CListViewClass {
    CListViewClass() { RegisterControlClass(WC_LISTVIEWW, &ModelProc<CListView>, CS_DBLCLKS, IDC_ARROW); }
} g_listViewClass;

} // namespace
