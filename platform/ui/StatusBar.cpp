#include "platform/ui/StatusBar.h"

#include "platform/base/Format.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/ui/Image.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ToolTip.h"
#include "platform/win32/Module.h"

#include <algorithm>

namespace {

using namespace ui;

constexpr int kMaxParts = 256;
constexpr int kHorzBorder = 0;
constexpr int kVertBorder = 2;
constexpr int kGap = 2;
constexpr int kIcon = 16;
constexpr int kMargin = 3; // inside a part, before its icon or text

struct CPart {
    int right = -1;
    std::wstring text;
    UINT type = 0;
    HICON icon = nullptr;
    std::wstring tip;
};

class CStatusBar : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (msg == WM_SETFONT) {
            HandleCommon(hwnd, msg, wParam, lParam, &result);
            Align(hwnd);
            return 0;
        }
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_CREATE:
            if (StyleOf(hwnd) & SBARS_TOOLTIPS)
                m_tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, hwnd, nullptr,
                                         nullptr, nullptr);
            Align(hwnd);
            return 0;
        case WM_DESTROY:
            if (m_tips)
                DestroyWindow(m_tips);
            m_tips = nullptr;
            return 0;
        case WM_SIZE:
            Align(hwnd);
            SyncTips(hwnd);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
            Relay(hwnd, msg, wParam, lParam);
            return 0;
        case SB_SETPARTS:
            return SetParts(hwnd, static_cast<int>(wParam), reinterpret_cast<const int*>(lParam));
        case SB_GETPARTS: {
            auto* edges = reinterpret_cast<int*>(lParam);
            for (size_t i = 0; edges && i < std::min(m_parts.size(), size_t(wParam)); ++i)
                edges[i] = m_parts[i].right;
            return static_cast<LRESULT>(m_parts.size());
        }
        case SB_GETBORDERS: {
            auto* borders = reinterpret_cast<int*>(lParam);
            if (!borders)
                return FALSE;
            borders[0] = kHorzBorder;
            borders[1] = kVertBorder;
            borders[2] = kGap;
            return TRUE;
        }
        case SB_SETMINHEIGHT:
            m_minHeight = static_cast<int>(wParam);
            return 0;
        case SB_SIMPLE:
            m_simple = wParam != 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            SyncTips(hwnd);
            return 0;
        case SB_ISSIMPLE:
            return m_simple ? TRUE : FALSE;
        case SB_GETRECT: {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            if (!rect || wParam >= m_parts.size())
                return FALSE;
            *rect = PartRect(hwnd, static_cast<size_t>(wParam));
            return TRUE;
        }
        case SB_SETTEXTW: {
            CPart* part = Part(LOBYTE(LOWORD(wParam)));
            if (!part)
                return FALSE;
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            part->text = text && !IS_INTRESOURCE(text) ? text : L"";
            part->type = static_cast<UINT>(wParam) & 0xFF00;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case SB_GETTEXTW:
        case SB_GETTEXTLENGTHW: {
            const CPart* part = Part(LOBYTE(LOWORD(wParam)));
            if (!part)
                return 0;
            if (auto* buffer = reinterpret_cast<LPWSTR>(lParam); buffer && msg == SB_GETTEXTW)
                std::copy_n(part->text.c_str(), part->text.size() + 1, buffer);
            return MAKELRESULT(static_cast<WORD>(part->text.size()), static_cast<WORD>(part->type));
        }
        case SB_SETICON: {
            CPart* part = Part(static_cast<int>(wParam));
            if (!part)
                return FALSE;
            part->icon = reinterpret_cast<HICON>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case SB_GETICON: {
            const CPart* part = Part(static_cast<int>(wParam));
            return part ? reinterpret_cast<LRESULT>(part->icon) : 0;
        }
        case SB_SETTIPTEXTW: {
            if (wParam >= m_parts.size())
                return 0;
            auto* text = reinterpret_cast<LPCWSTR>(lParam);
            m_parts[wParam].tip = text && !IS_INTRESOURCE(text) ? text : L"";
            SyncTips(hwnd);
            return 0;
        }
        case SB_GETTIPTEXTW: {
            size_t index = LOWORD(wParam);
            CopyTruncated(index < m_parts.size() ? m_parts[index].tip : std::wstring(),
                          reinterpret_cast<LPWSTR>(lParam), HIWORD(wParam));
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s = m_simple ? L"simple" : text::Format(L"parts=%u", unsigned(m_parts.size()));
        for (const CPart& p : m_parts) {
            s += L" [" + p.text;
            if (p.icon)
                s += L" +icon";
            if (!p.tip.empty())
                s += L" tip=\"" + p.tip + L"\"";
            s += L"]";
        }
        return s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        FillRect(hdc, &client, GetSysColorBrush(COLOR_3DFACE));
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        if (m_simple) {
            RECT r{client.left, client.top + kVertBorder, client.right, client.bottom};
            PaintPart(hdc, r, m_simpleText);
        } else {
            for (size_t i = 0; i < m_parts.size(); ++i)
                PaintPart(hdc, PartRect(hwnd, i), m_parts[i]);
        }
        if (StyleOf(hwnd) & SBARS_SIZEGRIP) {
            for (int k = 4; k <= 12; k += 4) {
                HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
                HGDIOBJ old = SelectObject(hdc, pen);
                MoveToEx(hdc, client.right - k, client.bottom - 1, nullptr);
                LineTo(hdc, client.right, client.bottom - 1 - k);
                SelectObject(hdc, old);
                DeleteObject(pen);
            }
        }
    }

private:
    CPart* Part(int index) {
        if (index == static_cast<int>(SB_SIMPLEID) && m_simple)
            return &m_simpleText;
        return index >= 0 && size_t(index) < m_parts.size() ? &m_parts[size_t(index)] : nullptr;
    }
    const CPart* Part(int index) const { return const_cast<CStatusBar*>(this)->Part(index); }

    LRESULT SetParts(HWND hwnd, int count, const int* edges) {
        if (count < 1 || count > kMaxParts || !edges)
            return FALSE;
        m_parts.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            m_parts[size_t(i)].right = edges[i];
        InvalidateRect(hwnd, nullptr, TRUE);
        SyncTips(hwnd);
        return TRUE;
    }

    RECT PartRect(HWND hwnd, size_t i) const {
        RECT client{};
        GetClientRect(hwnd, &client);
        auto edge = [&](size_t k) { return m_parts[k].right < 0 ? client.right : m_parts[k].right; };
        int left = i == 0 ? kHorzBorder : std::min<int>(edge(i - 1) + kGap, client.right);
        return RECT{left, client.top + kVertBorder, std::max(left, edge(i)), client.bottom};
    }

    void PaintPart(HDC hdc, RECT r, const CPart& part) const {
        if (!(part.type & SBT_NOBORDERS))
            Edge3d(hdc, r, !(part.type & SBT_POPOUT));
        InflateRect(&r, -1, -1);
        r.left += kMargin - 1;
        if (part.icon) {
            DrawIconEx(hdc, r.left, r.top + (r.bottom - r.top - kIcon) / 2, part.icon, kIcon, kIcon, 0,
                       nullptr, DI_NORMAL);
            r.left += kIcon + kMargin;
        }
        // Tabs align what follows them: one centres, two right-align.
        std::wstring text = part.text;
        UINT align = DT_LEFT;
        if (!(part.type & SBT_NOTABPARSING)) {
            size_t tabs = 0;
            while (tabs < text.size() && text[tabs] == L'\t' && tabs < 2)
                ++tabs;
            text.erase(0, tabs);
            align = tabs == 2 ? DT_RIGHT : tabs == 1 ? DT_CENTER : DT_LEFT;
        }
        DrawTextW(hdc, text.c_str(), -1, &r,
                  align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }

    int Height(HWND hwnd) const {
        int inner = std::max({FontHeight(hwnd, m_font) + 2, kIcon + 2, m_minHeight});
        return inner + 2 * kVertBorder;
    }

    // At the bottom (or top) of the parent, its whole width.
    void Align(HWND hwnd) {
        DWORD style = StyleOf(hwnd);
        HWND parent = GetParent(hwnd);
        if (m_aligning || !parent || (style & (CCS_NOPARENTALIGN | CCS_NORESIZE)))
            return;
        m_aligning = true;
        RECT pc{};
        GetClientRect(parent, &pc);
        int h = Height(hwnd);
        int y = (style & CCS_BOTTOM) == CCS_TOP ? 0 : pc.bottom - h;
        SetWindowPos(hwnd, nullptr, 0, y, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
        m_aligning = false;
    }

    // One tool per part with a tip text, over the part's rectangle.
    void SyncTips(HWND hwnd) {
        if (!m_tips)
            return;
        while (SendMessageW(m_tips, TTM_GETTOOLCOUNT, 0, 0) > 0) {
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            SendMessageW(m_tips, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&ti));
            SendMessageW(m_tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
        for (size_t i = 0; !m_simple && i < m_parts.size(); ++i) {
            if (m_parts[i].tip.empty())
                continue;
            TTTOOLINFOW ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = hwnd;
            ti.uId = i;
            ti.rect = PartRect(hwnd, i);
            ti.lpszText = m_parts[i].tip.data();
            SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }

    void Relay(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (!m_tips)
            return;
        MSG m{hwnd, msg, wParam, lParam, 0, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}};
        ClientToScreen(hwnd, &m.pt);
        SendMessageW(m_tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }

    std::vector<CPart> m_parts{CPart{}};
    CPart m_simpleText;
    bool m_simple = false;
    int m_minHeight = 0;
    bool m_aligning = false;
    HWND m_tips = nullptr;
};

struct CStatusBarClass {
    CStatusBarClass() {
        RegisterControlClass(STATUSCLASSNAMEW, &ModelProc<CStatusBar>, CS_DBLCLKS, IDC_ARROW);
    }
} g_statusBarClass;

constexpr int kPaneMargin = 3;

} // namespace

BOOL CMultiPaneStatusBarCtrl::SetPanes(const int* pPanes, int nPanes, bool bSetText) {
    if (!pPanes || nPanes < 1 || nPanes > kMaxParts)
        return FALSE;
    m_panes.assign(pPanes, pPanes + nPanes);
    std::vector<int> widths(m_panes.size(), 0);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i] == ID_DEFAULT_PANE)
            continue;
        wchar_t text[256] = L"";
        if (bSetText)
            LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(m_panes[i]), text, 256);
        widths[i] = ui::TextWidth(m_hWnd, font, text) + 2 * kPaneMargin;
        if (bSetText)
            SetText(static_cast<int>(i), text);
    }
    return Layout(widths);
}

std::vector<int> CMultiPaneStatusBarCtrl::Widths() const {
    std::vector<int> widths(m_panes.size(), 0);
    for (size_t i = 0; i < widths.size(); ++i) {
        RECT r{};
        GetRect(static_cast<int>(i), &r);
        widths[i] = r.right - r.left;
    }
    return widths;
}

BOOL CMultiPaneStatusBarCtrl::Layout(const std::vector<int>& widths) {
    RECT client{};
    GetClientRect(&client);
    int borders[3] = {};
    GetBorders(borders);
    int others = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        if (m_panes[i] != ID_DEFAULT_PANE)
            others += widths[i] + borders[2];
    std::vector<int> edges(widths.size());
    int right = borders[0] - borders[2];
    for (size_t i = 0; i < widths.size(); ++i) {
        int w = m_panes[i] == ID_DEFAULT_PANE ? std::max(0, int(client.right) - others - right - borders[2])
                                              : widths[i];
        right += borders[2] + w;
        edges[i] = right;
    }
    if (!edges.empty() && m_panes.back() == ID_DEFAULT_PANE)
        edges.back() = -1;
    return SetParts(static_cast<int>(edges.size()), edges.data());
}

int CMultiPaneStatusBarCtrl::GetPaneIndexFromID(int nPaneID) const {
    auto it = std::find(m_panes.begin(), m_panes.end(), nPaneID);
    return it == m_panes.end() ? -1 : static_cast<int>(it - m_panes.begin());
}

BOOL CMultiPaneStatusBarCtrl::GetPaneRect(int nPaneID, LPRECT lpRect) const {
    int index = GetPaneIndexFromID(nPaneID);
    return index < 0 ? FALSE : GetRect(index, lpRect);
}

BOOL CMultiPaneStatusBarCtrl::SetPaneWidth(int nPaneID, int cxWidth) {
    int index = GetPaneIndexFromID(nPaneID);
    if (index < 0 || nPaneID == ID_DEFAULT_PANE || cxWidth < 0)
        return FALSE;
    std::vector<int> widths = Widths();
    widths[size_t(index)] = cxWidth;
    return Layout(widths);
}

BOOL CMultiPaneStatusBarCtrl::GetPaneText(int nPaneID, LPWSTR lpstrText, int* pcchLength, int* pnType) const {
    int index = GetPaneIndexFromID(nPaneID);
    if (index < 0)
        return FALSE;
    int length = lpstrText ? GetText(index, lpstrText, pnType) : GetTextLength(index, pnType);
    if (pcchLength)
        *pcchLength = length;
    return TRUE;
}

BOOL CMultiPaneStatusBarCtrl::SetPaneText(int nPaneID, LPCWSTR lpstrText, int nType) {
    int index = GetPaneIndexFromID(nPaneID);
    return index < 0 ? FALSE : SetText(index, lpstrText, nType);
}

BOOL CMultiPaneStatusBarCtrl::SetPaneIcon(int nPaneID, HICON hIcon) {
    int index = GetPaneIndexFromID(nPaneID);
    return index < 0 ? FALSE : SetIcon(index, hIcon);
}

HICON CMultiPaneStatusBarCtrl::GetPaneIcon(int nPaneID) const {
    int index = GetPaneIndexFromID(nPaneID);
    return index < 0 ? nullptr : GetIcon(index);
}

BOOL CMultiPaneStatusBarCtrl::SetPaneTipText(int nPaneID, LPCWSTR lpstrText) {
    int index = GetPaneIndexFromID(nPaneID);
    if (index < 0)
        return FALSE;
    SetTipText(index, lpstrText);
    return TRUE;
}
