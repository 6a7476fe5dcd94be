#include "platform/ui/ToolTip.h"

#include "platform/base/Format.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <vector>

namespace {

using namespace ui;

// The record of the 32-bit system without the reserved pointer, which the callers still pass.
constexpr UINT kLegacyToolInfoSize = 44;
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kMarginX = 4;
constexpr int kMarginY = 2;
constexpr int kBelowPointer = 20;

bool Accepted(const TTTOOLINFOW* ti) {
    return ti && (ti->cbSize == kLegacyToolInfoSize || ti->cbSize == sizeof(TTTOOLINFOW));
}

struct CTool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::wstring text;
    LPARAM lParam = 0;
};

std::wstring ToolText(const TTTOOLINFOW& ti) {
    if (!ti.lpszText || ti.lpszText == reinterpret_cast<LPWSTR>(-1))
        return {};
    if (IS_INTRESOURCE(ti.lpszText)) {
        wchar_t buffer[1024] = L"";
        LoadStringW(ti.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(ti.lpszText)), buffer, 1024);
        return buffer;
    }
    return ti.lpszText;
}

class CToolTip : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        switch (msg) {
        case WM_TIMER:
            KillTimer(hwnd, wParam);
            if (wParam == kShowTimer)
                Show(hwnd);
            else if (wParam == kPopTimer)
                Hide(hwnd, true);
            return 0;
        case TTM_ACTIVATE:
            m_active = wParam != 0;
            if (!m_active)
                Hide(hwnd, false);
            return 0;
        case TTM_ADDTOOLW: {
            if (!Accepted(ti))
                return FALSE;
            CTool tool{ti->uFlags, ti->hwnd, ti->uId, ti->rect, ti->hinst, ToolText(*ti), ti->lParam};
            if (CTool* same = Find(ti))
                *same = std::move(tool);
            else
                m_tools.push_back(std::move(tool));
            return TRUE;
        }
        case TTM_DELTOOLW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr) {
                if (m_current == Index(tool))
                    Leave(hwnd);
                m_tools.erase(m_tools.begin() + static_cast<ptrdiff_t>(Index(tool)));
                if (m_current != kNone && m_current > Index(tool))
                    --m_current;
            }
            return 0;
        case TTM_GETTOOLCOUNT:
            return static_cast<LRESULT>(m_tools.size());
        case TTM_ENUMTOOLSW:
            if (!Accepted(ti) || wParam >= m_tools.size())
                return FALSE;
            Fill(m_tools[wParam], ti);
            return TRUE;
        case TTM_GETTOOLINFOW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr) {
                Fill(*tool, ti);
                return TRUE;
            }
            return FALSE;
        case TTM_GETCURRENTTOOLW:
            if (m_current == kNone || !m_shown)
                return FALSE;
            if (Accepted(ti))
                Fill(m_tools[m_current], ti);
            return TRUE;
        case TTM_SETTOOLINFOW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr) {
                *tool = CTool{ti->uFlags, ti->hwnd, ti->uId, ti->rect, ti->hinst, ToolText(*ti), ti->lParam};
                Refresh(hwnd, tool);
            }
            return 0;
        case TTM_NEWTOOLRECTW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr)
                tool->rect = ti->rect;
            return 0;
        case TTM_UPDATETIPTEXTW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr) {
                tool->text = ToolText(*ti);
                Refresh(hwnd, tool);
            }
            return 0;
        case TTM_GETTEXTW:
            if (CTool* tool = Accepted(ti) ? Find(ti) : nullptr)
                CopyTruncated(tool->text, ti->lpszText, wParam);
            return 0;
        case TTM_RELAYEVENT:
            Relay(hwnd, reinterpret_cast<const MSG*>(lParam));
            return 0;
        case TTM_SETMAXTIPWIDTH: {
            int previous = m_maxWidth;
            m_maxWidth = static_cast<int>(lParam);
            return previous;
        }
        case TTM_GETMAXTIPWIDTH:
            return m_maxWidth;
        case TTM_SETDELAYTIME: {
            int ms = static_cast<short>(LOWORD(lParam));
            int initial = ms < 0 ? static_cast<int>(GetDoubleClickTime()) : ms;
            if (wParam == TTDT_AUTOMATIC || wParam == TTDT_INITIAL)
                m_initial = initial;
            if (wParam == TTDT_AUTOMATIC)
                m_autoPop = initial * 10;
            else if (wParam == TTDT_AUTOPOP)
                m_autoPop = ms < 0 ? m_initial * 10 : ms;
            return 0;
        }
        case TTM_GETDELAYTIME:
            return wParam == TTDT_AUTOPOP ? m_autoPop : wParam == TTDT_RESHOW ? m_initial / 5 : m_initial;
        case TTM_POP:
            Hide(hwnd, true);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s = text::Format(L"tools=%u", unsigned(m_tools.size()));
        if (!m_active)
            s += L" inactive";
        if (m_shown && m_current != kNone)
            s += L" showing=\"" + m_tools[m_current].text + L"\"";
        return s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        FillRect(hdc, &client, GetSysColorBrush(COLOR_INFOBK));
        FrameRect(hdc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
        SetTextColor(hdc, GetSysColor(COLOR_INFOTEXT));
        RECT r = client;
        InflateRect(&r, -kMarginX, -kMarginY);
        std::wstring text = Text(hwnd);
        DrawTextW(hdc, text.c_str(), -1, &r, Format(hwnd));
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t Index(const CTool* tool) const { return static_cast<size_t>(tool - m_tools.data()); }

    CTool* Find(const TTTOOLINFOW* ti) {
        for (CTool& t : m_tools)
            if (t.hwnd == ti->hwnd && t.id == ti->uId)
                return &t;
        return nullptr;
    }

    static void Fill(const CTool& tool, TTTOOLINFOW* ti) {
        // The text needs a buffer of known size: TTM_GETTEXT gives it.
        ti->uFlags = tool.flags;
        ti->hwnd = tool.hwnd;
        ti->uId = tool.id;
        ti->rect = tool.rect;
        ti->hinst = tool.hinst;
        ti->lParam = tool.lParam;
    }

    UINT Format(HWND hwnd) const {
        UINT format = DT_LEFT | DT_NOPREFIX;
        if (m_maxWidth >= 0)
            format |= DT_WORDBREAK;
        else
            format |= DT_SINGLELINE;
        if (!(StyleOf(hwnd) & TTS_NOPREFIX))
            format &= ~DT_NOPREFIX;
        return format;
    }

    // The tool's area on the screen.
    static bool Contains(const CTool& tool, POINT screen) {
        RECT r{};
        if (tool.flags & TTF_IDISHWND) {
            HWND window = reinterpret_cast<HWND>(tool.id);
            if (!IsWindow(window) || !IsWindowVisible(window))
                return false;
            GetWindowRect(window, &r);
        } else {
            if (!IsWindow(tool.hwnd) || !IsWindowVisible(tool.hwnd))
                return false;
            r = tool.rect;
            MapWindowPoints(tool.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
        }
        return PtInRect(&r, screen) != FALSE;
    }

    void Relay(HWND hwnd, const MSG* m) {
        if (!m || m->message < WM_MOUSEFIRST || m->message > WM_MOUSELAST || !IsWindow(m->hwnd))
            return;
        POINT at{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
        if (m->message == WM_MOUSEWHEEL)
            at = m->pt;
        else
            ClientToScreen(m->hwnd, &at);
        if (m->message != WM_MOUSEMOVE) {
            // A click ends the tip until the pointer leaves the tool.
            Hide(hwnd, true);
            m_popped = m_current != kNone;
            return;
        }
        m_pointer = at;
        size_t over = kNone;
        for (size_t i = 0; i < m_tools.size(); ++i) {
            if (!Contains(m_tools[i], at))
                continue;
            bool direct = (m_tools[i].flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(m_tools[i].id) == m->hwnd
                                                            : m_tools[i].hwnd == m->hwnd;
            if (over == kNone || direct)
                over = i;
        }
        if (over == m_current)
            return;
        Leave(hwnd);
        m_current = over;
        if (over != kNone && m_active)
            SetTimer(hwnd, kShowTimer, static_cast<UINT>(m_initial), nullptr);
    }

    void Leave(HWND hwnd) {
        Hide(hwnd, false);
        KillTimer(hwnd, kShowTimer);
        m_current = kNone;
        m_popped = false;
    }

    void Show(HWND hwnd) {
        if (m_current == kNone || !m_active || m_popped || m_tools[m_current].text.empty())
            return;
        const std::wstring& text = m_tools[m_current].text;
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
        RECT size{0, 0, m_maxWidth >= 0 ? m_maxWidth : 0, 0};
        DrawTextW(dc, text.c_str(), -1, &size, Format(hwnd) | DT_CALCRECT);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        SetWindowPos(hwnd, HWND_TOPMOST, m_pointer.x, m_pointer.y + kBelowPointer,
                     size.right - size.left + 2 * kMarginX, size.bottom - size.top + 2 * kMarginY,
                     SWP_NOACTIVATE);
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        m_shown = true;
        if (m_autoPop > 0)
            SetTimer(hwnd, kPopTimer, static_cast<UINT>(m_autoPop), nullptr);
    }

    void Hide(HWND hwnd, bool keepTool) {
        KillTimer(hwnd, kPopTimer);
        if (!keepTool)
            KillTimer(hwnd, kShowTimer);
        if (m_shown) {
            ShowWindow(hwnd, SW_HIDE);
            DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        }
        m_shown = false;
    }

    // A shown tip follows a change of its tool.
    void Refresh(HWND hwnd, const CTool* tool) {
        if (m_shown && m_current == Index(tool)) {
            Hide(hwnd, true);
            Show(hwnd);
        }
    }

    std::vector<CTool> m_tools;
    size_t m_current = kNone;
    bool m_active = true;
    bool m_shown = false;
    bool m_popped = false;
    int m_maxWidth = -1;
    int m_initial = static_cast<int>(GetDoubleClickTime());
    int m_autoPop = m_initial * 10;
    POINT m_pointer{};
};

struct CToolTipClass {
    CToolTipClass() { RegisterControlClass(TOOLTIPS_CLASSW, &ModelProc<CToolTip>, CS_SAVEBITS, IDC_ARROW); }
} g_toolTipClass;

} // namespace
