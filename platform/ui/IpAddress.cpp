#include "platform/ui/IpAddress.h"

#include "platform/ui/ControlModel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <array>
#include <cwchar>

namespace {

using namespace ui;

constexpr int kFields = 4;
constexpr wchar_t kFieldProcProp[] = L"DtmAddressFieldProc";

std::wstring FieldText(HWND field) {
    wchar_t buffer[8] = L"";
    GetWindowTextW(field, buffer, 8);
    return buffer;
}

// The field's place in its address window, -1 for another window.
int FieldIndex(HWND field);

HWND Sibling(HWND field, int delta) {
    int index = FieldIndex(field) + delta;
    if (index < 0 || index >= kFields)
        return nullptr;
    HWND w = GetWindow(GetParent(field), GW_CHILD);
    for (int i = 0; w && i < index; ++i)
        w = GetWindow(w, GW_HWNDNEXT);
    return w;
}

int FieldIndex(HWND field) {
    HWND parent = GetParent(field);
    int i = 0;
    for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
        if (w == field)
            return i;
    return -1;
}

// Into the next or previous field, the caret at its start or end.
bool MoveTo(HWND field, int delta, bool selectAll) {
    HWND to = Sibling(field, delta);
    if (!to)
        return false;
    SetFocus(to);
    if (!selectAll) {
        int at = delta < 0 ? GetWindowTextLengthW(to) : 0;
        SendMessageW(to, EM_SETSEL, static_cast<WPARAM>(at), at);
    }
    return true;
}

// The fields' own keys before the edit control's.
LRESULT CALLBACK FieldProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto base = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kFieldProcProp));
    if (!base)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    DWORD start = 0, end = 0;
    int length = 0;
    if (msg == WM_CHAR || msg == WM_KEYDOWN) {
        CallWindowProcW(base, hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                        reinterpret_cast<LPARAM>(&end));
        length = GetWindowTextLengthW(hwnd);
    }
    switch (msg) {
    case WM_CHAR:
        if (wParam == L'.' || wParam == L' ') {
            if (length > 0 && !(start == 0 && end == static_cast<DWORD>(length)))
                MoveTo(hwnd, 1, true);
            return 0;
        }
        if (wParam == L'\b' && start == 0 && end == 0) {
            MoveTo(hwnd, -1, false);
            return 0;
        }
        {
            LRESULT r = CallWindowProcW(base, hwnd, msg, wParam, lParam);
            CallWindowProcW(base, hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end));
            if (wParam >= L'0' && wParam <= L'9' && GetWindowTextLengthW(hwnd) == 3 && end == 3)
                MoveTo(hwnd, 1, true);
            return r;
        }
    case WM_KEYDOWN:
        if (wParam == VK_RIGHT && start == end && end == static_cast<DWORD>(length) && MoveTo(hwnd, 1, false))
            return 0;
        if (wParam == VK_LEFT && start == end && start == 0 && MoveTo(hwnd, -1, false))
            return 0;
        break;
    case WM_NCDESTROY: {
        RemovePropW(hwnd, kFieldProcProp);
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
        return CallWindowProcW(base, hwnd, msg, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcW(base, hwnd, msg, wParam, lParam);
}

class CAddress : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (msg == WM_SETFONT)
            for (HWND f : m_fields)
                SendMessageW(f, WM_SETFONT, wParam, lParam);
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_CREATE:
            for (int i = 0; i < kFields; ++i) {
                HWND f = CreateWindowExW(0, WC_EDITW, L"", WS_CHILD | WS_VISIBLE | ES_CENTER | ES_NUMBER, 0,
                                         0, 0, 0, hwnd, nullptr, nullptr, nullptr);
                if (!f)
                    return -1;
                SendMessageW(f, EM_LIMITTEXT, 3, 0);
                SetPropW(f, kFieldProcProp,
                         reinterpret_cast<HANDLE>(
                             SetWindowLongPtrW(f, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FieldProc))));
                m_fields[size_t(i)] = f;
            }
            Layout(hwnd);
            return 0;
        case WM_SIZE:
            Layout(hwnd);
            return 0;
        case WM_ENABLE:
            for (HWND f : m_fields)
                EnableWindow(f, wParam != 0);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_SETFOCUS:
            // The focus goes on into the first field unless it comes back from one.
            if (FieldIndexOf(reinterpret_cast<HWND>(wParam)) < 0)
                SetFocus(m_fields[0]);
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(m_fields[0]);
            return 0;
        case WM_COMMAND:
            FieldCommand(hwnd, HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORSTATIC:
            // The fields take the address window's background, which its parent may give.
            return reinterpret_cast<LRESULT>(
                ControlBrush(hwnd, reinterpret_cast<HDC>(wParam),
                             IsWindowEnabled(hwnd) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
        case IPM_SETADDRESS: {
            auto address = static_cast<DWORD>(lParam);
            for (int i = 0; i < kFields; ++i)
                SetField(i, std::to_wstring((address >> (8 * (3 - i))) & 0xFF));
            return TRUE;
        }
        case IPM_CLEARADDRESS:
            for (int i = 0; i < kFields; ++i)
                SetField(i, L"");
            return 0;
        case IPM_GETADDRESS: {
            DWORD address = 0;
            int filled = 0;
            for (int i = 0; i < kFields; ++i) {
                std::wstring s = FieldText(m_fields[size_t(i)]);
                if (!s.empty())
                    ++filled;
                address = (address << 8) | static_cast<DWORD>(std::min(Value(s), 255));
            }
            if (auto* out = reinterpret_cast<DWORD*>(lParam))
                *out = address;
            return filled;
        }
        case IPM_ISBLANK:
            return std::all_of(m_fields.begin(), m_fields.end(),
                               [](HWND f) { return GetWindowTextLengthW(f) == 0; });
        case IPM_SETRANGE:
            if (wParam >= kFields || LOBYTE(LOWORD(lParam)) > HIBYTE(LOWORD(lParam)))
                return FALSE;
            m_low[wParam] = LOBYTE(LOWORD(lParam));
            m_high[wParam] = HIBYTE(LOWORD(lParam));
            return TRUE;
        case IPM_SETFOCUS: {
            size_t index = wParam;
            if (index >= kFields) {
                index = 0;
                for (size_t i = 0; i < kFields; ++i)
                    if (GetWindowTextLengthW(m_fields[i]) == 0) {
                        index = i;
                        break;
                    }
            }
            SetFocus(m_fields[index]);
            SendMessageW(m_fields[index], EM_SETSEL, 0, -1);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s;
        for (size_t i = 0; i < kFields; ++i)
            s += (i ? L"." : L"") + FieldText(m_fields[i]);
        return s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        FillRect(hdc, &client,
                 ControlBrush(hwnd, hdc, IsWindowEnabled(hwnd) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC));
        if (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE)
            Edge3d(hdc, client, true);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        for (size_t i = 0; i + 1 < kFields; ++i) {
            RECT f{};
            GetWindowRect(m_fields[i], &f);
            MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&f), 2);
            RECT dot{f.right, f.top, f.right + kDot, f.bottom};
            DrawTextW(hdc, L".", 1, &dot, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
        }
    }

private:
    static constexpr int kDot = 6;

    static int Value(const std::wstring& s) {
        return s.empty() ? 0 : static_cast<int>(std::wcstol(s.c_str(), nullptr, 10));
    }

    int FieldIndexOf(HWND w) const {
        auto it = std::find(m_fields.begin(), m_fields.end(), w);
        return it == m_fields.end() ? -1 : static_cast<int>(it - m_fields.begin());
    }

    // What the program sets: no EN_CHANGE goes on.
    void SetField(int i, const std::wstring& s) {
        m_setting = true;
        SetWindowTextW(m_fields[size_t(i)], s.c_str());
        m_setting = false;
    }

    void Layout(HWND hwnd) {
        RECT client{};
        GetClientRect(hwnd, &client);
        int edge = (GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) ? 2 : 0;
        int inner = client.right - 2 * edge;
        int width = inner / kFields;
        for (int i = 0; i < kFields; ++i)
            MoveWindow(m_fields[size_t(i)], edge + i * width, edge, std::max(0, width - kDot),
                       std::max(0, static_cast<int>(client.bottom) - 2 * edge), TRUE);
    }

    void FieldCommand(HWND hwnd, WORD code, HWND field) {
        int index = FieldIndexOf(field);
        if (index < 0)
            return;
        switch (code) {
        case EN_SETFOCUS:
            SendMessageW(field, EM_SETSEL, 0, -1);
            if (!m_focusInside) {
                m_focusInside = true;
                Notify(hwnd, EN_SETFOCUS);
            }
            return;
        case EN_KILLFOCUS: {
            std::wstring s = FieldText(field);
            int value = Value(s);
            if (!s.empty() && (value > m_high[size_t(index)] || value < m_low[size_t(index)]))
                SetField(index, std::to_wstring(
                                    std::clamp<int>(value, m_low[size_t(index)], m_high[size_t(index)])));
            if (FieldIndexOf(GetFocus()) < 0) {
                m_focusInside = false;
                Notify(hwnd, EN_KILLFOCUS);
            }
            return;
        }
        case EN_CHANGE:
            if (!m_setting)
                Notify(hwnd, EN_CHANGE);
            return;
        default:
            return;
        }
    }

    std::array<HWND, kFields> m_fields{};
    std::array<BYTE, kFields> m_low{0, 0, 0, 0};
    std::array<BYTE, kFields> m_high{255, 255, 255, 255};
    bool m_setting = false;
    bool m_focusInside = false;
};

struct CAddressClass {
    CAddressClass() { RegisterControlClass(WC_IPADDRESSW, &ModelProc<CAddress>, CS_DBLCLKS, IDC_IBEAM); }
} g_addressClass;

} // namespace
