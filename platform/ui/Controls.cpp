#include "platform/ui/Controls.h"

#include "platform/ui/ControlModel.h"

#include "platform/base/Format.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <cwctype>
#include <mutex>
#include <optional>

namespace {

using ui::CControlModel;
using ui::ControlBrush;
using ui::Edge3d;
using ui::ModelProc;
using ui::Notify;
using ui::RegisterControlClass;
using ui::StyleOf;

constexpr size_t kDefaultEditLimit = 30000;

// --- BUTTON -------------------------------------------------------------------------------------

class CButton : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
        switch (msg) {
        case WM_GETDLGCODE:
            if (type == BS_PUSHBUTTON)
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (type == BS_DEFPUSHBUTTON)
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return type == BS_GROUPBOX ? DLGC_STATIC : DLGC_BUTTON;
        case BM_GETCHECK:
            return static_cast<LRESULT>(m_check);
        case BM_SETCHECK:
            if (m_check != wParam) {
                m_check = wParam;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case BM_GETSTATE:
            return static_cast<LRESULT>(m_check) | (m_pushed ? BST_PUSHED : 0) |
                   (GetFocus() == hwnd ? BST_FOCUS : 0);
        case BM_SETSTATE:
            m_pushed = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case BM_SETSTYLE:
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((StyleOf(hwnd) & 0xFFFF0000) | LOWORD(wParam)));
            if (LOWORD(lParam))
                InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case BM_SETIMAGE: {
            HANDLE previous = m_image;
            m_image = reinterpret_cast<HANDLE>(lParam);
            return reinterpret_cast<LRESULT>(previous);
        }
        case BM_GETIMAGE:
            return reinterpret_cast<LRESULT>(m_image);
        case BM_CLICK:
            if (IsWindowEnabled(hwnd))
                Clicked(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (type != BS_GROUPBOX) {
                SetCapture(hwnd);
                m_pushed = true;
                if (GetFocus() != hwnd)
                    SetFocus(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP: {
            bool was = m_pushed && GetCapture() == hwnd;
            m_pushed = false;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            RECT client{};
            GetClientRect(hwnd, &client);
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (was && PtInRect(&client, at))
                Clicked(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_KEYDOWN:
            if (wParam == VK_SPACE && type != BS_GROUPBOX) {
                m_pushed = true;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && m_pushed) {
                m_pushed = false;
                Clicked(hwnd);
            }
            return 0;
        case WM_SETFOCUS:
            if (StyleOf(hwnd) & BS_NOTIFY)
                Notify(hwnd, BN_SETFOCUS);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            m_pushed = false;
            if (StyleOf(hwnd) & BS_NOTIFY)
                Notify(hwnd, BN_KILLFOCUS);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND hwnd) const override {
        DWORD type = StyleOf(hwnd) & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX)
            return type == BS_DEFPUSHBUTTON ? L"default" : L"";
        return m_check == BST_CHECKED         ? L"checked"
               : m_check == BST_INDETERMINATE ? L"indeterminate"
                                              : L"unchecked";
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        DWORD style = StyleOf(hwnd);
        DWORD type = style & BS_TYPEMASK;
        bool enabled = IsWindowEnabled(hwnd);
        std::wstring text = Text(hwnd);
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        RECT r = client;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE)) {
            FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            if (type == BS_DEFPUSHBUTTON) {
                FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                InflateRect(&r, -1, -1);
            }
            Edge3d(hdc, r, m_pushed || m_check == BST_CHECKED);
            if (m_pushed)
                OffsetRect(&r, 1, 1);
            DrawTextW(hdc, text.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            return;
        }
        // A group box fills only behind its label: the controls it frames are its siblings beneath it,
        // and a filled inside would hide them.
        if (type == BS_GROUPBOX) {
            SIZE size{};
            GetTextExtentPoint32W(hdc, L"X", 1, &size);
            RECT frame{r.left, r.top + size.cy / 2, r.right, r.bottom};
            FrameRect(hdc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
            RECT label{r.left + 8, r.top, r.right - 8, r.top + size.cy};
            RECT measured = label;
            DrawTextW(hdc, text.c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
            measured.left -= 2;
            measured.right += 2;
            FillRect(hdc, &measured, ControlBrush(hwnd, hdc, WM_CTLCOLORBTN));
            DrawTextW(hdc, text.c_str(), -1, &label, DT_SINGLELINE);
            return;
        }
        FillRect(hdc, &r, ControlBrush(hwnd, hdc, WM_CTLCOLORBTN));
        constexpr int kBox = 13;
        RECT box{r.left, r.top + (r.bottom - r.top - kBox) / 2, r.left + kBox, 0};
        box.bottom = box.top + kBox;
        if (style & BS_LEFTTEXT)
            OffsetRect(&box, r.right - kBox - r.left, 0);
        FillRect(hdc, &box, GetSysColorBrush(enabled && !m_pushed ? COLOR_WINDOW : COLOR_3DFACE));
        Edge3d(hdc, box, true);
        if (m_check == BST_CHECKED || m_check == BST_INDETERMINATE) {
            HBRUSH mark = GetSysColorBrush(m_check == BST_CHECKED ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
            RECT dot = box;
            InflateRect(&dot, radio ? -4 : -3, radio ? -4 : -3);
            FillRect(hdc, &dot, mark);
        }
        RECT label = r;
        if (style & BS_LEFTTEXT)
            label.right -= kBox + 4;
        else
            label.left += kBox + 4;
        DrawTextW(hdc, text.c_str(), -1, &label, DT_VCENTER | DT_SINGLELINE);
    }

private:
    void Clicked(HWND hwnd) {
        DWORD style = StyleOf(hwnd);
        switch (style & BS_TYPEMASK) {
        case BS_AUTOCHECKBOX:
            m_check = m_check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
            break;
        case BS_AUTO3STATE:
            m_check = (m_check + 1) % 3;
            break;
        case BS_AUTORADIOBUTTON:
            CheckInGroup(hwnd);
            break;
        default:
            break;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(hwnd, BN_CLICKED);
    }

    // Checks this radio button and unchecks the auto radio buttons of its group.
    void CheckInGroup(HWND hwnd) {
        m_check = BST_CHECKED;
        HWND parent = GetParent(hwnd);
        if (!parent)
            return;
        HWND start = hwnd;
        while (!(StyleOf(start) & WS_GROUP) && GetWindow(start, GW_HWNDPREV))
            start = GetWindow(start, GW_HWNDPREV);
        for (HWND c = start; c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c != start && (StyleOf(c) & WS_GROUP))
                break;
            if (c != hwnd && (StyleOf(c) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }

    WPARAM m_check = BST_UNCHECKED;
    bool m_pushed = false;
    HANDLE m_image = nullptr;
};

// --- STATIC -------------------------------------------------------------------------------------

class CStatic : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        DWORD style = StyleOf(hwnd);
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (style & SS_NOTIFY)
                Notify(hwnd, msg == WM_LBUTTONDOWN ? STN_CLICKED : STN_DBLCLK);
            return 0;
        case STM_SETICON:
            return SetImage(hwnd, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
        case STM_GETICON:
            return m_type == IMAGE_ICON ? reinterpret_cast<LRESULT>(m_image) : 0;
        case STM_SETIMAGE:
            return SetImage(hwnd, wParam, reinterpret_cast<HANDLE>(lParam));
        case STM_GETIMAGE:
            return m_type == wParam ? reinterpret_cast<LRESULT>(m_image) : 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        DWORD style = StyleOf(hwnd);
        DWORD type = style & SS_TYPEMASK;
        RECT r = client;
        auto fill = [&](int color) { FillRect(hdc, &r, GetSysColorBrush(color)); };
        switch (type) {
        case SS_BLACKRECT:
            fill(COLOR_WINDOWFRAME);
            return;
        case SS_GRAYRECT:
            fill(COLOR_3DSHADOW);
            return;
        case SS_WHITERECT:
            fill(COLOR_WINDOW);
            return;
        default:
            break;
        }
        FillRect(hdc, &r, ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC));
        switch (type) {
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            FrameRect(hdc, &r,
                      GetSysColorBrush(type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                                       : type == SS_GRAYFRAME ? COLOR_3DSHADOW
                                                              : COLOR_WINDOW));
            return;
        case SS_ETCHEDVERT:
        case SS_ETCHEDHORZ:
        case SS_ETCHEDFRAME: {
            RECT shadow = type == SS_ETCHEDVERT   ? RECT{r.left, r.top, r.left + 1, r.bottom}
                          : type == SS_ETCHEDHORZ ? RECT{r.left, r.top, r.right, r.top + 1}
                                                  : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
            RECT light = shadow;
            OffsetRect(&light, 1, 1);
            if (type == SS_ETCHEDFRAME) {
                FrameRect(hdc, &light, GetSysColorBrush(COLOR_3DHIGHLIGHT));
                FrameRect(hdc, &shadow, GetSysColorBrush(COLOR_3DSHADOW));
            } else {
                FillRect(hdc, &light, GetSysColorBrush(COLOR_3DHIGHLIGHT));
                FillRect(hdc, &shadow, GetSysColorBrush(COLOR_3DSHADOW));
            }
            return;
        }
        case SS_BITMAP:
            if (m_image && m_type == IMAGE_BITMAP) {
                BITMAP b{};
                GetObjectW(m_image, sizeof b, &b);
                HDC source = CreateCompatibleDC(hdc);
                HGDIOBJ old = SelectObject(source, m_image);
                BitBlt(hdc, 0, 0, b.bmWidth, b.bmHeight, source, 0, 0, SRCCOPY);
                SelectObject(source, old);
                DeleteDC(source);
            }
            return;
        case SS_ICON:
            if (m_image && m_type == IMAGE_ICON)
                DrawIconEx(hdc, 0, 0, static_cast<HICON>(m_image), 0, 0, 0, nullptr, DI_NORMAL);
            return;
        default:
            break;
        }
        UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
        if (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE || (style & SS_ELLIPSISMASK))
            format |= DT_SINGLELINE;
        else
            format |= DT_WORDBREAK;
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        if ((style & SS_ELLIPSISMASK) == SS_ENDELLIPSIS)
            format |= DT_END_ELLIPSIS;
        else if ((style & SS_ELLIPSISMASK) == SS_PATHELLIPSIS)
            format |= DT_PATH_ELLIPSIS;
        else if ((style & SS_ELLIPSISMASK) == SS_WORDELLIPSIS)
            format |= DT_WORD_ELLIPSIS;
        if (style & SS_CENTERIMAGE)
            format |= DT_VCENTER | DT_SINGLELINE;
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        std::wstring text = Text(hwnd);
        DrawTextW(hdc, text.c_str(), -1, &r, format);
    }

private:
    // The previous image; a bitmap sizes the control to itself unless SS_REALSIZECONTROL.
    LRESULT SetImage(HWND hwnd, WPARAM type, HANDLE image) {
        HANDLE previous = m_type == type ? m_image : nullptr;
        m_type = type;
        m_image = image;
        DWORD style = StyleOf(hwnd);
        if (image && type == IMAGE_BITMAP && (style & SS_TYPEMASK) == SS_BITMAP &&
            !(style & SS_REALSIZECONTROL)) {
            BITMAP b{};
            if (GetObjectW(image, sizeof b, &b))
                SetWindowPos(hwnd, nullptr, 0, 0, b.bmWidth, b.bmHeight,
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }

    WPARAM m_type = IMAGE_BITMAP;
    HANDLE m_image = nullptr;
};

// --- EDIT ---------------------------------------------------------------------------------------

std::mutex g_clipboardLock;
std::wstring g_clipboard; // guarded by g_clipboardLock

class CEdit : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                m_text = cs->lpszName;
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_SETTEXT: {
            auto* s = reinterpret_cast<LPCWSTR>(lParam);
            m_text = s ? s : L"";
            m_start = m_end = 0;
            m_modified = false;
            m_undo.reset();
            DefWindowProcW(hwnd, msg, wParam, lParam);
            Notify(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0)
                return 0;
            size_t n = std::min<size_t>(m_text.size(), wParam - 1);
            std::copy_n(m_text.data(), n, buffer);
            buffer[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(m_text.size());
        case EM_GETSEL:
            if (wParam)
                *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(m_start);
            if (lParam)
                *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(m_end);
            return MAKELRESULT(static_cast<WORD>(std::min<size_t>(m_start, 0xFFFF)),
                               static_cast<WORD>(std::min<size_t>(m_end, 0xFFFF)));
        case EM_SETSEL:
            Select(static_cast<INT_PTR>(wParam), lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case EM_REPLACESEL:
            Replace(hwnd, reinterpret_cast<LPCWSTR>(lParam) ? reinterpret_cast<LPCWSTR>(lParam) : L"", false);
            return 0;
        case EM_GETMODIFY:
            return m_modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            m_modified = wParam != 0;
            return 0;
        case EM_LIMITTEXT:
            m_limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
            return 0;
        case EM_GETLIMITTEXT:
            return static_cast<LRESULT>(m_limit);
        case EM_SETREADONLY: {
            DWORD style = StyleOf(hwnd);
            SetWindowLongW(hwnd, GWL_STYLE,
                           static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case EM_CANUNDO:
            return m_undo ? TRUE : FALSE;
        case EM_EMPTYUNDOBUFFER:
            m_undo.reset();
            return 0;
        case EM_UNDO:
        case WM_UNDO:
            if (!m_undo || ReadOnly(hwnd))
                return FALSE;
            std::swap(*m_undo, m_text);
            m_start = m_end = m_text.size();
            Changed(hwnd, true);
            return TRUE;
        case EM_SCROLLCARET:
            return TRUE;
        case WM_CHAR:
            Typed(hwnd, static_cast<wchar_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_CUT:
        case WM_COPY:
            if (m_end > m_start)
                ui::SetClipboardText(m_text.substr(m_start, m_end - m_start));
            if (msg == WM_CUT && !ReadOnly(hwnd))
                Replace(hwnd, L"", true);
            return 0;
        case WM_PASTE:
            if (!ReadOnly(hwnd))
                Replace(hwnd, ui::GetClipboardText(), true);
            return 0;
        case WM_CLEAR:
            if (!ReadOnly(hwnd))
                Replace(hwnd, L"", true);
            return 0;
        case WM_LBUTTONDOWN:
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            Notify(hwnd, EN_KILLFOCUS);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        return text::Format(L"sel=%u-%u%s", unsigned(m_start), unsigned(m_end),
                            m_modified ? L" modified" : L"");
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        bool readOnly = ReadOnly(hwnd) || !IsWindowEnabled(hwnd);
        RECT r = client;
        FillRect(hdc, &r, ControlBrush(hwnd, hdc, readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT));
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
            Edge3d(hdc, r, true);
            InflateRect(&r, -2, -2);
        } else if (StyleOf(hwnd) & WS_BORDER) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
        InflateRect(&r, -1, 0);
        std::wstring shown = (StyleOf(hwnd) & ES_PASSWORD) ? std::wstring(m_text.size(), L'*') : m_text;
        bool focused = GetFocus() == hwnd;
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
        UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                      (align == ES_CENTER  ? DT_CENTER
                       : align == ES_RIGHT ? DT_RIGHT
                                           : DT_LEFT);
        DrawTextW(hdc, shown.c_str(), -1, &r, format);
        if (focused && m_end > m_start && align == 0) {
            SIZE before{}, selected{};
            GetTextExtentPoint32W(hdc, shown.c_str(), int(m_start), &before);
            GetTextExtentPoint32W(hdc, shown.c_str() + m_start, int(m_end - m_start), &selected);
            RECT band{r.left + before.cx, r.top + (r.bottom - r.top - selected.cy) / 2, 0, 0};
            band.right = band.left + selected.cx;
            band.bottom = band.top + selected.cy;
            FillRect(hdc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            std::wstring part = shown.substr(m_start, m_end - m_start);
            DrawTextW(hdc, part.c_str(), -1, &band, DT_SINGLELINE | DT_NOPREFIX);
        } else if (focused && align == 0) {
            SIZE before{};
            GetTextExtentPoint32W(hdc, shown.c_str(), int(m_end), &before);
            TEXTMETRICW tm{};
            GetTextMetricsW(hdc, &tm);
            RECT caret{r.left + before.cx, r.top + (r.bottom - r.top - tm.tmHeight) / 2, 0, 0};
            caret.right = caret.left + 1;
            caret.bottom = caret.top + tm.tmHeight;
            FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }

private:
    static bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

    void Select(INT_PTR start, LPARAM end) {
        if (start < 0) {
            m_start = m_end;
            return;
        }
        size_t size = m_text.size();
        size_t s = std::min<size_t>(size_t(start), size);
        size_t e = end < 0 ? size : std::min<size_t>(size_t(end), size);
        m_start = std::min(s, e);
        m_end = std::max(s, e);
    }

    // The selection becomes text (cut to the limit); byUser sets the modify flag.
    void Replace(HWND hwnd, std::wstring text, bool byUser) {
        size_t room = m_limit - std::min(m_limit, m_text.size() - (m_end - m_start));
        bool cut = text.size() > room;
        if (cut)
            text.resize(room);
        if (text.empty() && m_start == m_end) {
            if (cut)
                Notify(hwnd, EN_MAXTEXT);
            return;
        }
        m_undo = m_text;
        m_text.replace(m_start, m_end - m_start, text);
        m_start = m_end = m_start + text.size();
        Changed(hwnd, byUser);
        if (cut)
            Notify(hwnd, EN_MAXTEXT);
    }

    void Changed(HWND hwnd, bool byUser) {
        if (byUser)
            m_modified = true;
        DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_text.c_str()));
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_CHANGE);
    }

    void Typed(HWND hwnd, wchar_t ch) {
        switch (ch) {
        case 0x01: // Ctrl+A
            m_start = 0;
            m_end = m_text.size();
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        case 0x03:
            SendMessageW(hwnd, WM_COPY, 0, 0);
            return;
        case 0x16:
            SendMessageW(hwnd, WM_PASTE, 0, 0);
            return;
        case 0x18:
            SendMessageW(hwnd, WM_CUT, 0, 0);
            return;
        case 0x1A:
            SendMessageW(hwnd, WM_UNDO, 0, 0);
            return;
        default:
            break;
        }
        if (ReadOnly(hwnd))
            return;
        if (ch == L'\b') {
            if (m_start == m_end && m_start > 0)
                --m_start;
            Replace(hwnd, L"", true);
            return;
        }
        if (ch < 0x20)
            return;
        DWORD style = StyleOf(hwnd);
        if ((style & ES_NUMBER) && !std::iswdigit(ch))
            return;
        if (style & ES_UPPERCASE)
            ch = static_cast<wchar_t>(std::towupper(ch));
        else if (style & ES_LOWERCASE)
            ch = static_cast<wchar_t>(std::towlower(ch));
        Replace(hwnd, std::wstring(1, ch), true);
    }

    void KeyDown(HWND hwnd, int vk) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        size_t caret = m_end;
        switch (vk) {
        case VK_LEFT:
            caret = shift ? (m_end > 0 ? m_end - 1 : 0)
                          : (m_start != m_end ? m_start : (m_end > 0 ? m_end - 1 : 0));
            break;
        case VK_RIGHT:
            caret = std::min(m_text.size(), m_start != m_end && !shift ? m_end : m_end + 1);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = m_text.size();
            break;
        case VK_DELETE:
            if (!ReadOnly(hwnd)) {
                if (m_start == m_end && m_end < m_text.size())
                    ++m_end;
                Replace(hwnd, L"", true);
            }
            return;
        default:
            return;
        }
        if (shift) {
            // The selection grows or shrinks at its end.
            m_end = std::max(m_start, caret);
        } else {
            m_start = m_end = caret;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    std::wstring m_text;
    size_t m_start = 0;
    size_t m_end = 0;
    size_t m_limit = kDefaultEditLimit;
    bool m_modified = false;
    std::optional<std::wstring> m_undo;
};

// Registered while the library is loaded.
struct CControlClasses {
    CControlClasses() {
        RegisterControlClass(WC_BUTTONW, &ModelProc<CButton>, CS_DBLCLKS, IDC_ARROW);
        RegisterControlClass(WC_STATICW, &ModelProc<CStatic>, CS_DBLCLKS, IDC_ARROW);
        RegisterControlClass(WC_EDITW, &ModelProc<CEdit>, CS_DBLCLKS, IDC_IBEAM);
    }
} g_controlClasses;

} // namespace

namespace ui {

std::wstring GetClipboardText() {
    std::lock_guard<std::mutex> g(g_clipboardLock);
    return g_clipboard;
}

void SetClipboardText(std::wstring text) {
    std::lock_guard<std::mutex> g(g_clipboardLock);
    g_clipboard = std::move(text);
}

std::wstring DescribeControl(HWND hwnd) {
    CControlModel* model = ModelOf(hwnd);
    return model ? model->Describe(hwnd) : std::wstring();
}

} // namespace ui
