#include "platform/ui/Toolbar.h"

#include "platform/ui/ControlModel.h"

#include "platform/base/Format.h"
#include "platform/ui/Resources.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ui::CControlModel;
using ui::StyleOf;

constexpr SIZE kDefaultBitmap{16, 15};
constexpr int kButtonPadding = 7; // a button is its image and this much around it
constexpr int kSeparatorWidth = 8;
constexpr int kMargin = 2;
constexpr UINT_PTR kHoverTimer = 0x7B01;
constexpr UINT kHoverTime = 400;
constexpr size_t kMaxPoolText = 0x10000; // the longest pool string read from a caller

struct CButtonData {
    TBBUTTON button{};
    std::wstring label; // a string of the button's own (iString was a pointer)
};

class CToolbar : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_CREATE:
            AutoSize(hwnd);
            return 0;
        case TB_BUTTONSTRUCTSIZE:
            m_structOk = wParam == sizeof(TBBUTTON) || wParam == kTbButton32Size;
            return 0;
        case TB_SETIMAGELIST: {
            HIMAGELIST previous = m_images;
            m_images = reinterpret_cast<HIMAGELIST>(lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(previous);
        }
        case TB_GETIMAGELIST:
            return reinterpret_cast<LRESULT>(m_images);
        case TB_ADDSTRINGW:
            return AddStrings(wParam, lParam);
        case TB_GETSTRINGW:
            return GetString(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<LPWSTR>(lParam));
        case TB_ADDBUTTONSW:
            return Insert(hwnd, m_buttons.size(), static_cast<int>(wParam),
                          reinterpret_cast<LPCTBBUTTON>(lParam));
        case TB_INSERTBUTTONW: {
            auto at = static_cast<INT_PTR>(wParam);
            size_t index = at < 0 || size_t(at) > m_buttons.size() ? m_buttons.size() : size_t(at);
            return Insert(hwnd, index, 1, reinterpret_cast<LPCTBBUTTON>(lParam));
        }
        case TB_DELETEBUTTON: {
            auto at = static_cast<INT_PTR>(wParam);
            if (at < 0 || size_t(at) >= m_buttons.size())
                return FALSE;
            m_buttons.erase(m_buttons.begin() + at);
            m_hot = m_pressed = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TB_GETBUTTON: {
            auto at = static_cast<INT_PTR>(wParam);
            auto* out = reinterpret_cast<LPTBBUTTON>(lParam);
            if (!m_structOk || !out || at < 0 || size_t(at) >= m_buttons.size())
                return FALSE;
            *out = m_buttons[size_t(at)].button;
            return TRUE;
        }
        case TB_BUTTONCOUNT:
            return static_cast<LRESULT>(m_buttons.size());
        case TB_COMMANDTOINDEX:
            return IndexOf(static_cast<int>(wParam));
        case TB_ENABLEBUTTON:
            return SetStateBit(hwnd, static_cast<int>(wParam), TBSTATE_ENABLED, LOWORD(lParam) != 0);
        case TB_CHECKBUTTON:
            return SetStateBit(hwnd, static_cast<int>(wParam), TBSTATE_CHECKED, LOWORD(lParam) != 0);
        case TB_PRESSBUTTON:
            return SetStateBit(hwnd, static_cast<int>(wParam), TBSTATE_PRESSED, LOWORD(lParam) != 0);
        case TB_HIDEBUTTON:
            return SetStateBit(hwnd, static_cast<int>(wParam), TBSTATE_HIDDEN, LOWORD(lParam) != 0);
        case TB_ISBUTTONENABLED:
            return StateOf(static_cast<int>(wParam)) & TBSTATE_ENABLED;
        case TB_ISBUTTONCHECKED:
            return StateOf(static_cast<int>(wParam)) & TBSTATE_CHECKED;
        case TB_ISBUTTONPRESSED:
            return StateOf(static_cast<int>(wParam)) & TBSTATE_PRESSED;
        case TB_ISBUTTONHIDDEN:
            return StateOf(static_cast<int>(wParam)) & TBSTATE_HIDDEN;
        case TB_GETSTATE: {
            int index = IndexOf(static_cast<int>(wParam));
            return index < 0 ? -1 : m_buttons[size_t(index)].button.fsState;
        }
        case TB_SETSTATE: {
            int index = IndexOf(static_cast<int>(wParam));
            if (index < 0)
                return FALSE;
            m_buttons[size_t(index)].button.fsState = static_cast<BYTE>(LOWORD(lParam));
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        }
        case TB_GETITEMRECT:
        case TB_GETRECT: {
            int index = msg == TB_GETRECT ? IndexOf(static_cast<int>(wParam)) : static_cast<int>(wParam);
            auto* out = reinterpret_cast<RECT*>(lParam);
            if (!out || index < 0 || size_t(index) >= m_buttons.size() || Hidden(size_t(index)))
                return FALSE;
            *out = RectOf(size_t(index));
            return TRUE;
        }
        case TB_HITTEST: {
            auto* at = reinterpret_cast<POINT*>(lParam);
            return at ? HitButton(*at) : -1;
        }
        case TB_SETBITMAPSIZE:
            m_bitmap = SIZE{std::max<LONG>(LOWORD(lParam), 1), std::max<LONG>(HIWORD(lParam), 1)};
            m_button = SIZE{m_bitmap.cx + kButtonPadding, m_bitmap.cy + kButtonPadding};
            return TRUE;
        case TB_SETBUTTONSIZE:
            m_button = SIZE{std::max<LONG>(LOWORD(lParam), 1), std::max<LONG>(HIWORD(lParam), 1)};
            return TRUE;
        case TB_GETBUTTONSIZE:
            return MAKELRESULT(static_cast<WORD>(m_button.cx), static_cast<WORD>(m_button.cy));
        case TB_AUTOSIZE:
            AutoSize(hwnd);
            return 0;
        case TB_GETTOOLTIPS:
            return 0; // the parent is asked directly; there is no tooltip window
        case TB_SETSTYLE:
            SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(lParam));
            return 0;
        case TB_GETSTYLE:
            return StyleOf(hwnd);
        case TB_SETEXTENDEDSTYLE: {
            DWORD previous = m_extended;
            m_extended = static_cast<DWORD>(lParam);
            return static_cast<LRESULT>(previous);
        }
        case TB_GETEXTENDEDSTYLE:
            return static_cast<LRESULT>(m_extended);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            int index = HitButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (index >= 0 && (m_buttons[size_t(index)].button.fsState & TBSTATE_ENABLED)) {
                m_pressed = index;
                SetCapture(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            int pressed = m_pressed;
            m_pressed = -1;
            if (GetCapture() == hwnd)
                ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
            if (pressed >= 0 && HitButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) == pressed)
                Clicked(hwnd, size_t(pressed));
            return 0;
        }
        case WM_MOUSEMOVE: {
            int index = HitButton(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (index != m_hot) {
                m_hot = index;
                InvalidateRect(hwnd, nullptr, FALSE);
                KillTimer(hwnd, kHoverTimer);
                // A hover may come before the move that led to it (input is queued behind it).
                if (index != m_rested && index >= 0 && (StyleOf(hwnd) & TBSTYLE_TOOLTIPS))
                    SetTimer(hwnd, kHoverTimer, kHoverTime, nullptr);
                if (index != m_rested)
                    m_rested = -1;
            }
            return 0;
        }
        case WM_TIMER:
            if (wParam == kHoverTimer) {
                KillTimer(hwnd, kHoverTimer);
                POINT at{};
                GetCursorPos(&at);
                ScreenToClient(hwnd, &at);
                Rest(hwnd, at);
            }
            return 0;
        case WM_MOUSEHOVER:
            Rest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    // "100 checked, 101 disabled, |, 102; tip=..." for the window dump.
    std::wstring Describe(HWND) const override {
        std::wstring s;
        for (const CButtonData& b : m_buttons) {
            if (!s.empty())
                s += L", ";
            if (b.button.fsStyle & TBSTYLE_SEP) {
                s += L"|";
                continue;
            }
            s += text::Format(L"%d", b.button.idCommand);
            if (b.button.fsState & TBSTATE_CHECKED)
                s += L" checked";
            if (!(b.button.fsState & TBSTATE_ENABLED))
                s += L" disabled";
            if (b.button.fsState & TBSTATE_HIDDEN)
                s += L" hidden";
        }
        if (!m_tip.empty())
            s += L"; tip=\"" + m_tip + L"\"";
        return s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        DWORD style = StyleOf(hwnd);
        RECT r = client;
        FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (!(style & CCS_NODIVIDER)) {
            RECT shadow{r.left, r.top, r.right, r.top + 1}, light{r.left, r.top + 1, r.right, r.top + 2};
            FillRect(hdc, &shadow, GetSysColorBrush(COLOR_3DSHADOW));
            FillRect(hdc, &light, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        }
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (Hidden(i))
                continue;
            const TBBUTTON& b = m_buttons[i].button;
            RECT box = RectOf(i);
            if (b.fsStyle & TBSTYLE_SEP) {
                int x = (box.left + box.right) / 2;
                RECT line{x - 1, box.top + 2, x, box.bottom - 2}, lit{x, box.top + 2, x + 1, box.bottom - 2};
                FillRect(hdc, &line, GetSysColorBrush(COLOR_3DSHADOW));
                FillRect(hdc, &lit, GetSysColorBrush(COLOR_3DHIGHLIGHT));
                continue;
            }
            bool enabled = (b.fsState & TBSTATE_ENABLED) && IsWindowEnabled(hwnd);
            bool down =
                (b.fsState & (TBSTATE_CHECKED | TBSTATE_PRESSED)) || (m_pressed == int(i) && m_hot == int(i));
            if (b.fsState & TBSTATE_CHECKED) {
                RECT inside = box;
                InflateRect(&inside, -1, -1);
                FillRect(hdc, &inside, GetSysColorBrush(COLOR_3DLIGHT));
            }
            if (down || !(style & TBSTYLE_FLAT) || (m_hot == int(i) && enabled))
                ui::Edge3d(hdc, box, down);
            std::wstring label = LabelOf(i);
            int imageTop =
                box.top +
                (label.empty() || (style & TBSTYLE_LIST) ? (box.bottom - box.top - m_bitmap.cy) / 2 : 3);
            int imageLeft =
                style & TBSTYLE_LIST ? box.left + 3 : box.left + (box.right - box.left - m_bitmap.cx) / 2;
            if (down) {
                ++imageTop;
                ++imageLeft;
            }
            if (m_images && b.iBitmap >= 0) {
                if (enabled)
                    ImageList_Draw(m_images, b.iBitmap, hdc, imageLeft, imageTop, ILD_TRANSPARENT);
                else
                    ui::DrawImageDisabled(m_images, b.iBitmap, hdc, imageLeft, imageTop);
            }
            if (!label.empty()) {
                RECT text = box;
                if (style & TBSTYLE_LIST)
                    text.left = imageLeft + m_bitmap.cx + 3;
                else
                    text.top = imageTop + m_bitmap.cy;
                SetTextColor(hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
                DrawTextW(hdc, label.c_str(), -1, &text,
                          DT_SINGLELINE | DT_CENTER | DT_VCENTER |
                              ((b.fsStyle & TBSTYLE_NOPREFIX) ? DT_NOPREFIX : 0));
            }
        }
    }

private:
    // Double-zero terminated strings from memory (hinst null) or a string resource whose first
    // character separates them; the index of the first, -1 on failure.
    LRESULT AddStrings(WPARAM hinst, LPARAM strings) {
        std::vector<std::wstring> added;
        if (hinst) {
            std::wstring resource(1024, L'\0');
            int n = LoadStringW(reinterpret_cast<HINSTANCE>(hinst), static_cast<UINT>(strings),
                                resource.data(), static_cast<int>(resource.size()));
            if (n <= 1)
                return -1;
            resource.resize(size_t(n));
            wchar_t separator = resource[0];
            size_t start = 1;
            for (size_t at; (at = resource.find(separator, start)) != std::wstring::npos; start = at + 1)
                added.push_back(resource.substr(start, at - start));
            if (start < resource.size())
                added.push_back(resource.substr(start));
        } else {
            auto* p = reinterpret_cast<LPCWSTR>(strings);
            if (!p || IS_INTRESOURCE(p))
                return -1;
            while (*p) {
                size_t n = 0;
                while (p[n] && n < kMaxPoolText)
                    ++n;
                added.emplace_back(p, n);
                p += n;
                if (*p)
                    return -1; // no terminator within the longest string accepted
                ++p;
            }
        }
        if (added.empty())
            return -1;
        LRESULT first = static_cast<LRESULT>(m_pool.size());
        m_pool.insert(m_pool.end(), added.begin(), added.end());
        return first;
    }

    // The length of the string; -1 for a bad index.
    LRESULT GetString(size_t index, size_t capacity, LPWSTR out) const {
        if (index >= m_pool.size())
            return -1;
        const std::wstring& s = m_pool[index];
        if (out && capacity > 0) {
            size_t n = std::min(s.size(), capacity - 1);
            std::copy_n(s.data(), n, out);
            out[n] = L'\0';
            return static_cast<LRESULT>(n);
        }
        return static_cast<LRESULT>(s.size());
    }

    LRESULT Insert(HWND hwnd, size_t at, int count, LPCTBBUTTON buttons) {
        if (!m_structOk || !buttons || count <= 0)
            return FALSE;
        std::vector<CButtonData> added;
        for (int i = 0; i < count; ++i) {
            CButtonData b;
            b.button = buttons[i];
            if (b.button.iString > 0xFFFF)
                b.label = reinterpret_cast<LPCWSTR>(b.button.iString);
            added.push_back(std::move(b));
        }
        m_buttons.insert(m_buttons.begin() + static_cast<ptrdiff_t>(at), added.begin(), added.end());
        m_hot = m_pressed = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }

    int IndexOf(int command) const {
        for (size_t i = 0; i < m_buttons.size(); ++i)
            if (m_buttons[i].button.idCommand == command)
                return static_cast<int>(i);
        return -1;
    }
    LRESULT StateOf(int command) const {
        int index = IndexOf(command);
        return index < 0 ? 0 : m_buttons[size_t(index)].button.fsState;
    }
    LRESULT SetStateBit(HWND hwnd, int command, BYTE bit, bool on) {
        int index = IndexOf(command);
        if (index < 0)
            return FALSE;
        BYTE& state = m_buttons[size_t(index)].button.fsState;
        state = static_cast<BYTE>(on ? state | bit : state & ~bit);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    bool Hidden(size_t i) const { return (m_buttons[i].button.fsState & TBSTATE_HIDDEN) != 0; }

    std::wstring LabelOf(size_t i) const {
        const CButtonData& b = m_buttons[i];
        if (!b.label.empty())
            return b.label;
        INT_PTR s = b.button.iString;
        return s >= 0 && size_t(s) < m_pool.size() ? m_pool[size_t(s)] : std::wstring();
    }

    // Buttons in one row from the left; hidden ones take no room.
    RECT RectOf(size_t index) const {
        int x = 0;
        for (size_t i = 0; i < index; ++i)
            if (!Hidden(i))
                x += Width(i);
        return RECT{x, kMargin, x + Width(index), kMargin + m_button.cy};
    }
    int Width(size_t i) const {
        return (m_buttons[i].button.fsStyle & TBSTYLE_SEP) ? kSeparatorWidth : m_button.cx;
    }

    // The button under the point, -1 for none or a separator.
    int HitButton(POINT at) const {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (Hidden(i))
                continue;
            RECT r = RectOf(i);
            if (PtInRect(&r, at))
                return (m_buttons[i].button.fsStyle & TBSTYLE_SEP) ? -1 : static_cast<int>(i);
        }
        return -1;
    }

    void AutoSize(HWND hwnd) {
        DWORD style = StyleOf(hwnd);
        if (style & CCS_NORESIZE)
            return;
        int height = m_button.cy + 2 * kMargin + ((style & CCS_NODIVIDER) ? 0 : 2);
        RECT parent{};
        if (HWND p = GetParent(hwnd))
            GetClientRect(p, &parent);
        UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | ((style & CCS_NOPARENTALIGN) ? SWP_NOMOVE : 0);
        SetWindowPos(hwnd, nullptr, 0, 0, parent.right, height, flags);
    }

    // A check button turns before the parent hears of the click.
    void Clicked(HWND hwnd, size_t index) {
        TBBUTTON& b = m_buttons[index].button;
        if (!(b.fsState & TBSTATE_ENABLED))
            return;
        if ((b.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP) {
            CheckInGroup(index);
        } else if (b.fsStyle & TBSTYLE_CHECK) {
            b.fsState ^= TBSTATE_CHECKED;
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        int command = b.idCommand;
        if (HWND parent = GetParent(hwnd))
            SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0),
                         reinterpret_cast<LPARAM>(hwnd));
    }

    // The buttons of a group are the check-group buttons next to each other.
    void CheckInGroup(size_t index) {
        auto inGroup = [&](size_t i) {
            return (m_buttons[i].button.fsStyle & TBSTYLE_CHECKGROUP) == TBSTYLE_CHECKGROUP;
        };
        size_t first = index, last = index;
        while (first > 0 && inGroup(first - 1))
            --first;
        while (last + 1 < m_buttons.size() && inGroup(last + 1))
            ++last;
        for (size_t i = first; i <= last; ++i)
            m_buttons[i].button.fsState =
                static_cast<BYTE>(i == index ? m_buttons[i].button.fsState | TBSTATE_CHECKED
                                             : m_buttons[i].button.fsState & ~TBSTATE_CHECKED);
    }

    // The pointer rests: the parent is asked for the button's tooltip text.
    void Rest(HWND hwnd, POINT at) {
        KillTimer(hwnd, kHoverTimer); // asked once per rest
        int index = HitButton(at);
        m_rested = index;
        if (index < 0 || !(StyleOf(hwnd) & TBSTYLE_TOOLTIPS))
            return;
        int command = m_buttons[size_t(index)].button.idCommand;
        NMTTDISPINFOW info{};
        info.hdr.hwndFrom = hwnd;
        info.hdr.idFrom = static_cast<UINT_PTR>(command);
        info.hdr.code = TTN_GETDISPINFOW;
        HWND parent = GetParent(hwnd);
        if (!parent)
            return;
        SendMessageW(parent, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
        if (!IsWindow(hwnd))
            return;
        if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW && !IS_INTRESOURCE(info.lpszText))
            m_tip = info.lpszText;
        else if (info.lpszText && IS_INTRESOURCE(info.lpszText) && info.hinst) {
            wchar_t buffer[256] = {};
            LoadStringW(info.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText)), buffer,
                        256);
            m_tip = buffer;
        } else {
            info.szText[std::size(info.szText) - 1] = L'\0';
            m_tip = info.szText;
        }
    }

    std::vector<CButtonData> m_buttons;
    std::vector<std::wstring> m_pool;
    HIMAGELIST m_images = nullptr;
    SIZE m_bitmap = kDefaultBitmap;
    SIZE m_button{kDefaultBitmap.cx + kButtonPadding, kDefaultBitmap.cy + kButtonPadding};
    bool m_structOk = true;
    DWORD m_extended = 0;
    int m_pressed = -1; // the button the left button went down on
    int m_hot = -1;     // the button under the pointer
    int m_rested = -1;  // the button the pointer rested on, until it moves to another
    std::wstring m_tip; // the text the parent gave when the pointer last rested on a button
};

struct CToolbarClass {
    CToolbarClass() {
        ui::RegisterControlClass(TOOLBARCLASSNAMEW, &ui::ModelProc<CToolbar>, CS_DBLCLKS, IDC_ARROW);
    }
} g_toolbarClass;

} // namespace
