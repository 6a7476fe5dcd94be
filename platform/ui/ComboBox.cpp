#include "platform/ui/ComboBox.h"

#include "platform/base/Format.h"
#include "platform/base/Text.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <vector>

namespace {

using namespace ui;

constexpr int kEdge = 3; // the sunken frame around the field, each side

struct CItem {
    std::wstring text;
    LPARAM data = 0;
};

bool StartsWithNoCase(const std::wstring& s, std::wstring_view prefix) {
    return s.size() >= prefix.size() &&
           text::EqualsNoCase(std::wstring_view(s).substr(0, prefix.size()), prefix);
}

class CComboModel : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (msg == WM_SETFONT) {
            HandleCommon(hwnd, msg, wParam, lParam, &result);
            Resize(hwnd);
            return 0;
        }
        if (msg != WM_SETTEXT && HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_NCCREATE:
            if (auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam))
                m_dropHeight = cs->cy;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        case WM_CREATE:
            Resize(hwnd);
            return 0;
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (wp && !(wp->flags & SWP_NOSIZE) && !m_resizing) {
                m_dropHeight = wp->cy;
                wp->cy = m_open ? OpenHeight(hwnd) : ClosedHeight(hwnd);
            }
            return 0;
        }
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_open ? DLGC_WANTALLKEYS : 0);
        case WM_SETTEXT: {
            // The field shows items only: a text selects the item it names.
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            int index = s ? Find(-1, s, true) : -1;
            if (index < 0)
                return CB_ERR;
            Select(hwnd, index);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (!m_open) {
                if (GetFocus() != hwnd)
                    SetFocus(hwnd);
                Open(hwnd);
                return 0;
            }
            int row = RowAt(hwnd, at);
            if (row >= 0)
                m_hot = row;
            Close(hwnd, row >= 0);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (m_open) {
                int row = RowAt(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                if (row >= 0 && row != m_hot) {
                    m_hot = row;
                    InvalidateRect(hwnd, nullptr, FALSE);
                }
            }
            return 0;
        case WM_CAPTURECHANGED:
            if (m_open && reinterpret_cast<HWND>(lParam) != hwnd)
                Close(hwnd, false);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_CHAR:
            if (!m_open && wParam >= 0x20) {
                wchar_t typed[2] = {static_cast<wchar_t>(wParam), 0};
                int index = Find(m_sel, typed, false);
                if (index >= 0 && index != m_sel)
                    UserSelect(hwnd, index);
            }
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, CBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Close(hwnd, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, CBN_KILLFOCUS);
            return 0;
        case CB_ADDSTRING:
            return Insert(hwnd, -1, reinterpret_cast<LPCWSTR>(lParam), (StyleOf(hwnd) & CBS_SORT) != 0);
        case CB_INSERTSTRING:
            return Insert(hwnd, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
        case CB_DELETESTRING: {
            if (!Valid(wParam))
                return CB_ERR;
            int index = static_cast<int>(wParam);
            m_items.erase(m_items.begin() + index);
            if (m_sel == index)
                Select(hwnd, -1);
            else if (m_sel > index)
                --m_sel;
            m_top = std::min(m_top, std::max(0, Count() - 1));
            InvalidateRect(hwnd, nullptr, TRUE);
            return Count();
        }
        case CB_RESETCONTENT:
            m_items.clear();
            m_top = 0;
            Select(hwnd, -1);
            return CB_OKAY;
        case CB_GETCOUNT:
            return Count();
        case CB_GETCURSEL:
            return m_sel;
        case CB_SETCURSEL:
            Select(hwnd, Valid(wParam) ? static_cast<int>(wParam) : -1);
            return m_sel < 0 ? CB_ERR : m_sel;
        case CB_GETLBTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!Valid(wParam) || !buffer)
                return CB_ERR;
            const std::wstring& s = m_items[wParam].text;
            std::copy_n(s.c_str(), s.size() + 1, buffer);
            return static_cast<LRESULT>(s.size());
        }
        case CB_GETLBTEXTLEN:
            return Valid(wParam) ? static_cast<LRESULT>(m_items[wParam].text.size()) : CB_ERR;
        case CB_GETITEMDATA:
            return Valid(wParam) ? m_items[wParam].data : CB_ERR;
        case CB_SETITEMDATA:
            if (!Valid(wParam))
                return CB_ERR;
            m_items[wParam].data = lParam;
            return TRUE;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            return s ? Find(static_cast<int>(wParam), s, msg == CB_FINDSTRINGEXACT) : CB_ERR;
        }
        case CB_SELECTSTRING: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            int index = s ? Find(static_cast<int>(wParam), s, false) : -1;
            if (index >= 0)
                Select(hwnd, index);
            return index;
        }
        case CB_SHOWDROPDOWN:
            if (wParam)
                Open(hwnd);
            else
                Close(hwnd, false);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return m_open ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect)
                return CB_ERR;
            GetWindowRect(hwnd, rect);
            rect->bottom = rect->top + OpenHeight(hwnd);
            return TRUE;
        }
        case CB_GETITEMHEIGHT:
            return static_cast<int>(wParam) == -1 ? FieldHeight(hwnd) : ItemHeight(hwnd);
        case CB_GETTOPINDEX:
            return m_top;
        case CB_SETTOPINDEX:
            if (!Valid(wParam))
                return CB_ERR;
            m_top = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s = text::Format(L"sel=%d items=%d", m_sel, Count());
        return m_open ? s + L" open" : s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        bool enabled = IsWindowEnabled(hwnd);
        int closed = ClosedHeight(hwnd);
        RECT field{client.left, client.top, client.right, std::min<LONG>(client.bottom, closed)};
        FillRect(hdc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
        Edge3d(hdc, field, true);
        int button = GetSystemMetrics(SM_CXVSCROLL);
        RECT arrow{field.right - kEdge + 1 - button, field.top + kEdge - 1, field.right - kEdge + 1,
                   field.bottom - kEdge + 1};
        DropButton(hdc, arrow, m_open, enabled);
        RECT text{field.left + kEdge, field.top + kEdge - 1, arrow.left - 1, field.bottom - kEdge + 1};
        bool focused = GetFocus() == hwnd && !m_open;
        if (focused)
            FillRect(hdc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(!enabled  ? COLOR_GRAYTEXT
                                      : focused ? COLOR_HIGHLIGHTTEXT
                                                : COLOR_WINDOWTEXT));
        if (m_sel >= 0) {
            RECT label = text;
            label.left += 1;
            DrawTextW(hdc, m_items[size_t(m_sel)].text.c_str(), -1, &label,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        if (!m_open)
            return;
        RECT list{client.left, closed, client.right, client.bottom};
        FillRect(hdc, &list, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(hdc, &list, GetSysColorBrush(COLOR_WINDOWFRAME));
        int h = ItemHeight(hwnd);
        for (int i = m_top; i < Count(); ++i) {
            RECT row{list.left + 1, list.top + 1 + (i - m_top) * h, list.right - 1, 0};
            row.bottom = row.top + h;
            if (row.top >= list.bottom - 1)
                break;
            bool hot = i == m_hot;
            if (hot)
                FillRect(hdc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            row.left += 2;
            DrawTextW(hdc, m_items[size_t(i)].text.c_str(), -1, &row,
                      DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }

private:
    int Count() const { return static_cast<int>(m_items.size()); }
    bool Valid(WPARAM index) const { return index < m_items.size(); }

    int ItemHeight(HWND hwnd) const { return FontHeight(hwnd, m_font) + 2; }
    int FieldHeight(HWND hwnd) const { return ItemHeight(hwnd) + 2; }
    int ClosedHeight(HWND hwnd) const { return FieldHeight(hwnd) + 2 * kEdge; }
    // The height asked for, but room for one item at least.
    int OpenHeight(HWND hwnd) const {
        return std::max(m_dropHeight, ClosedHeight(hwnd) + ItemHeight(hwnd) + 2);
    }
    int Visible(HWND hwnd) const {
        return std::max(1, (OpenHeight(hwnd) - ClosedHeight(hwnd) - 2) / ItemHeight(hwnd));
    }

    void Resize(HWND hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        m_resizing = true;
        SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, m_open ? OpenHeight(hwnd) : ClosedHeight(hwnd),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_resizing = false;
        InvalidateRect(hwnd, nullptr, TRUE);
    }

    int RowAt(HWND hwnd, POINT at) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        int top = ClosedHeight(hwnd) + 1;
        if (at.x < 0 || at.x >= client.right || at.y < top || at.y >= client.bottom - 1)
            return -1;
        int row = m_top + (at.y - top) / ItemHeight(hwnd);
        return row < Count() ? row : -1;
    }

    LRESULT Insert(HWND hwnd, int index, LPCWSTR s, bool sorted) {
        if (index > Count())
            return CB_ERR;
        CItem item{s && !IS_INTRESOURCE(s) ? s : L"", 0};
        if (sorted)
            index = static_cast<int>(std::upper_bound(m_items.begin(), m_items.end(), item,
                                                      [](const CItem& a, const CItem& b) {
                                                          return text::CompareNoCase(a.text, b.text) < 0;
                                                      }) -
                                     m_items.begin());
        else if (index < 0)
            index = Count();
        m_items.insert(m_items.begin() + index, std::move(item));
        if (m_sel >= index)
            ++m_sel;
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }

    // From after start, round to it; a prefix match unless exact, case ignored.
    int Find(int start, const std::wstring& s, bool exact) const {
        int n = Count();
        if (n == 0 || start >= n)
            return CB_ERR;
        for (int k = 1; k <= n; ++k) {
            int i = (start + k + n) % n;
            const std::wstring& t = m_items[size_t(i)].text;
            if (exact ? text::EqualsNoCase(t, s) : StartsWithNoCase(t, s))
                return i;
        }
        return CB_ERR;
    }

    // Silent: what the program sets.
    void Select(HWND hwnd, int index) {
        m_sel = index;
        m_hot = index;
        DefWindowProcW(hwnd, WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>(index >= 0 ? m_items[size_t(index)].text.c_str() : L""));
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void UserSelect(HWND hwnd, int index) {
        Select(hwnd, index);
        Notify(hwnd, CBN_SELCHANGE);
    }

    void ShowHot(HWND hwnd) {
        int visible = Visible(hwnd);
        if (m_hot >= 0 && m_hot < m_top)
            m_top = m_hot;
        else if (m_hot >= m_top + visible)
            m_top = m_hot - visible + 1;
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void Open(HWND hwnd) {
        if (m_open || !IsWindowEnabled(hwnd))
            return;
        // Open first, so that a height set while the parent hears of it is the list's.
        m_open = true;
        m_hot = m_sel;
        Notify(hwnd, CBN_DROPDOWN);
        if (!m_open)
            return;
        Resize(hwnd);
        ShowHot(hwnd);
        SetCapture(hwnd);
    }

    void Close(HWND hwnd, bool pick) {
        if (!m_open)
            return;
        m_open = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        Resize(hwnd);
        if (pick && m_hot >= 0 && m_hot != m_sel)
            UserSelect(hwnd, m_hot);
        m_hot = m_sel;
        Notify(hwnd, CBN_CLOSEUP);
    }

    void KeyDown(HWND hwnd, int vk) {
        bool alt = GetKeyState(VK_MENU) < 0;
        if (m_open) {
            switch (vk) {
            case VK_RETURN:
            case VK_F4:
                Close(hwnd, true);
                return;
            case VK_ESCAPE:
                Close(hwnd, false);
                return;
            case VK_UP:
            case VK_DOWN:
                if (alt) {
                    Close(hwnd, true);
                    return;
                }
                m_hot = std::clamp(m_hot + (vk == VK_UP ? -1 : 1), 0, std::max(0, Count() - 1));
                ShowHot(hwnd);
                return;
            default:
                return;
            }
        }
        if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
            Open(hwnd);
            return;
        }
        int next = m_sel;
        if (!StepForKey(vk, m_sel, Count(), &next))
            return;
        if (next >= 0 && next < Count() && next != m_sel)
            UserSelect(hwnd, next);
    }

    std::vector<CItem> m_items;
    int m_sel = -1;
    int m_hot = -1;
    int m_top = 0;
    int m_dropHeight = 0;
    bool m_open = false;
    bool m_resizing = false;
};

struct CComboClass {
    CComboClass() { RegisterControlClass(WC_COMBOBOXW, &ModelProc<CComboModel>, CS_DBLCLKS, IDC_ARROW); }
} g_comboClass;

} // namespace
