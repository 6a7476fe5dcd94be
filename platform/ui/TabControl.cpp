#include "platform/ui/TabControl.h"

#include "platform/ui/ControlModel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <vector>

namespace {

using namespace ui;

constexpr int kPadding = 6; // either side of a tab's label
constexpr int kImage = 16;
constexpr int kInset = 2; // from the window's edge to the first tab

struct CTab {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

class CTabControl : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_LBUTTONDOWN: {
            int hit = HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, nullptr);
            if ((StyleOf(hwnd) & TCS_FOCUSONBUTTONDOWN) && GetFocus() != hwnd)
                SetFocus(hwnd);
            if (hit >= 0)
                UserSelect(hwnd, hit);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_LEFT || wParam == VK_UP)
                UserSelect(hwnd, m_cur - 1);
            else if (wParam == VK_RIGHT || wParam == VK_DOWN)
                UserSelect(hwnd, m_cur + 1);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case TCM_GETITEMCOUNT:
            return static_cast<LRESULT>(m_tabs.size());
        case TCM_INSERTITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item || static_cast<int>(wParam) < 0)
                return -1;
            size_t at = std::min(size_t(wParam), m_tabs.size());
            CTab tab;
            Apply(tab, *item);
            m_tabs.insert(m_tabs.begin() + static_cast<ptrdiff_t>(at), tab);
            if (m_cur >= static_cast<int>(at))
                ++m_cur;
            if (m_cur < 0 && m_tabs.size() == 1)
                m_cur = 0; // the first tab is selected, as it comes
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(at);
        }
        case TCM_SETITEMW: {
            auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item || wParam >= m_tabs.size())
                return FALSE;
            Apply(m_tabs[wParam], *item);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            if (!item || wParam >= m_tabs.size())
                return FALSE;
            const CTab& tab = m_tabs[wParam];
            if ((item->mask & TCIF_TEXT) && item->cchTextMax > 0)
                CopyTruncated(tab.text, item->pszText, size_t(item->cchTextMax));
            if (item->mask & TCIF_IMAGE)
                item->iImage = tab.image;
            if (item->mask & TCIF_PARAM)
                item->lParam = tab.param;
            if (item->mask & TCIF_STATE)
                item->dwState = tab.state & item->dwStateMask;
            return TRUE;
        }
        case TCM_DELETEITEM:
            if (wParam >= m_tabs.size())
                return FALSE;
            m_tabs.erase(m_tabs.begin() + static_cast<ptrdiff_t>(wParam));
            if (m_cur == static_cast<int>(wParam))
                m_cur = -1;
            else if (m_cur > static_cast<int>(wParam))
                --m_cur;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_DELETEALLITEMS:
            m_tabs.clear();
            m_cur = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case TCM_GETITEMRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || wParam >= m_tabs.size())
                return FALSE;
            *rect = ItemRect(hwnd, size_t(wParam));
            return TRUE;
        }
        case TCM_GETCURSEL:
            return m_cur;
        case TCM_SETCURSEL: {
            int previous = m_cur;
            if (wParam >= m_tabs.size())
                return -1;
            m_cur = static_cast<int>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return previous;
        }
        case TCM_GETCURFOCUS:
            return m_cur;
        case TCM_SETCURFOCUS:
            if (wParam < m_tabs.size())
                UserSelect(hwnd, static_cast<int>(wParam));
            return 0;
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            return info ? HitTest(hwnd, info->pt, &info->flags) : -1;
        }
        case TCM_GETROWCOUNT:
            return 1;
        case TCM_ADJUSTRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (rect)
                Adjust(hwnd, wParam != 0, rect);
            return 0;
        }
        case TCM_SETIMAGELIST: {
            HIMAGELIST previous = m_images;
            m_images = reinterpret_cast<HIMAGELIST>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case TCM_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(m_images);
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s = L"tabs=\"";
        for (size_t i = 0; i < m_tabs.size(); ++i)
            s += (i ? L"|" : L"") + m_tabs[i].text;
        return s + L"\" sel=" + std::to_wstring(m_cur);
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        // Only the band of the tabs is filled: the pages are the control's siblings, and a filled
        // page area would hide those beneath it.
        RECT page = client;
        Adjust(hwnd, false, &page);
        InflateRect(&page, 2, 2);
        RECT band = client;
        DWORD style = StyleOf(hwnd);
        if (!(style & TCS_VERTICAL) && !(style & TCS_BOTTOM))
            band.bottom = page.top;
        else if (!(style & TCS_VERTICAL))
            band.top = page.bottom;
        else if (style & TCS_RIGHT)
            band.left = page.right;
        else
            band.right = page.left;
        FillRect(hdc, &band, ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC));
        Edge3d(hdc, page, false);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            RECT r = ItemRect(hwnd, i);
            bool selected = static_cast<int>(i) == m_cur;
            if (selected)
                InflateRect(&r, 2, 2); // the selected tab stands out and joins the page
            FillRect(hdc, &r, GetSysColorBrush(COLOR_3DFACE));
            Edge3d(hdc, r, false);
            RECT label = r;
            if (m_images && m_tabs[i].image >= 0) {
                ImageList_Draw(m_images, m_tabs[i].image, hdc, label.left + kPadding / 2,
                               label.top + (label.bottom - label.top - kImage) / 2, ILD_TRANSPARENT);
                label.left += kImage + kPadding / 2;
            }
            DrawTextW(hdc, m_tabs[i].text.c_str(), -1, &label,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (selected && GetFocus() == hwnd) {
                RECT focus = r;
                InflateRect(&focus, -3, -3);
                FrameRect(hdc, &focus, GetSysColorBrush(COLOR_3DSHADOW));
            }
        }
    }

private:
    static void Apply(CTab& tab, const TCITEMW& item) {
        if (item.mask & TCIF_TEXT)
            tab.text = item.pszText && item.pszText != reinterpret_cast<LPWSTR>(-1) ? item.pszText : L"";
        if (item.mask & TCIF_IMAGE)
            tab.image = item.iImage;
        if (item.mask & TCIF_PARAM)
            tab.param = item.lParam;
        if (item.mask & TCIF_STATE)
            tab.state = (tab.state & ~item.dwStateMask) | (item.dwState & item.dwStateMask);
    }

    int Thickness(HWND hwnd) const { return FontHeight(hwnd, m_font) + kPadding; }

    int Length(HWND hwnd, const CTab& tab) const {
        int length = TextWidth(hwnd, m_font, tab.text) + 2 * kPadding;
        if (m_images && tab.image >= 0)
            length += kImage + kPadding / 2;
        return length;
    }

    // One row: along the top or bottom, or down the left or right side.
    RECT ItemRect(HWND hwnd, size_t index) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        DWORD style = StyleOf(hwnd);
        int thick = Thickness(hwnd);
        int at = kInset;
        for (size_t i = 0; i < index; ++i)
            at += Length(hwnd, m_tabs[i]);
        int length = Length(hwnd, m_tabs[index]);
        if (style & TCS_VERTICAL) {
            int left = (style & TCS_RIGHT) ? client.right - kInset - thick : kInset;
            return RECT{left, at, left + thick, at + length};
        }
        int top = (style & TCS_BOTTOM) ? client.bottom - kInset - thick : kInset;
        return RECT{at, top, at + length, top + thick};
    }

    // The page area from the window's area (larger false) or back.
    void Adjust(HWND hwnd, bool larger, RECT* r) const {
        DWORD style = StyleOf(hwnd);
        int band = Thickness(hwnd) + kInset;
        int sign = larger ? -1 : 1;
        int frame = 4 * sign;
        InflateRect(r, -frame, -frame);
        if (!(style & TCS_VERTICAL) && !(style & TCS_BOTTOM))
            r->top += sign * band;
        else if (!(style & TCS_VERTICAL))
            r->bottom -= sign * band;
        else if (style & TCS_RIGHT)
            r->right -= sign * band;
        else
            r->left += sign * band;
    }

    int HitTest(HWND hwnd, POINT at, UINT* flags) const {
        for (size_t i = 0; i < m_tabs.size(); ++i) {
            RECT r = ItemRect(hwnd, i);
            if (PtInRect(&r, at)) {
                if (flags)
                    *flags = TCHT_ONITEMLABEL;
                return static_cast<int>(i);
            }
        }
        if (flags)
            *flags = TCHT_NOWHERE;
        return -1;
    }

    // What the user picks: the parent may keep the old tab.
    void UserSelect(HWND hwnd, int index) {
        if (index < 0 || index >= static_cast<int>(m_tabs.size()) || index == m_cur)
            return;
        NMHDR header{};
        if (NotifyParent(hwnd, TCN_SELCHANGING, &header))
            return;
        m_cur = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        NotifyParent(hwnd, TCN_SELCHANGE, &header);
    }

    std::vector<CTab> m_tabs;
    int m_cur = -1;
    HIMAGELIST m_images = nullptr;
};

struct CTabControlClass {
    CTabControlClass() {
        RegisterControlClass(WC_TABCONTROLW, &ModelProc<CTabControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                             IDC_ARROW);
    }
} g_tabControlClass;

} // namespace
