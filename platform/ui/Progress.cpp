#include "platform/ui/Progress.h"

#include "platform/base/Format.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>

namespace {

using namespace ui;

constexpr COLORREF kDefaultColor = CLR_DEFAULT;

class CProgress : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case PBM_SETRANGE:
            return SetRange(hwnd, LOWORD(lParam), HIWORD(lParam));
        case PBM_SETRANGE32:
            return SetRange(hwnd, static_cast<int>(wParam), static_cast<int>(lParam));
        case PBM_GETRANGE:
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam))
                *range = PBRANGE{m_low, m_high};
            return wParam ? m_low : m_high;
        case PBM_SETPOS:
            return SetPos(hwnd, static_cast<int>(wParam));
        case PBM_DELTAPOS:
            return SetPos(hwnd, m_pos + static_cast<int>(wParam));
        case PBM_GETPOS:
            return m_pos;
        case PBM_SETSTEP: {
            int previous = m_step;
            m_step = static_cast<int>(wParam);
            return previous;
        }
        case PBM_STEPIT: {
            // Stepping past the end starts again from the other end.
            int previous = m_pos;
            int next = m_pos + m_step;
            if (next > m_high)
                next = m_low + (next - m_high);
            else if (next < m_low)
                next = m_high - (m_low - next);
            SetPos(hwnd, next);
            return previous;
        }
        case PBM_SETBARCOLOR:
            return Swap(hwnd, m_bar, static_cast<COLORREF>(lParam));
        case PBM_SETBKCOLOR:
            return Swap(hwnd, m_back, static_cast<COLORREF>(lParam));
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        return text::Format(L"pos=%d range=%d-%d", m_pos, m_low, m_high);
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        RECT r = client;
        HBRUSH back = m_back == kDefaultColor ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(m_back);
        FillRect(hdc, &r, back);
        if (m_back != kDefaultColor)
            DeleteObject(back);
        Edge3d(hdc, r, true);
        InflateRect(&r, -2, -2);
        if (m_high <= m_low || r.right <= r.left || r.bottom <= r.top)
            return;
        bool vertical = (StyleOf(hwnd) & PBS_VERTICAL) != 0;
        int length = vertical ? r.bottom - r.top : r.right - r.left;
        int filled = static_cast<int>(static_cast<long long>(length) * (m_pos - m_low) / (m_high - m_low));
        HBRUSH bar = m_bar == kDefaultColor ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(m_bar);
        if (StyleOf(hwnd) & PBS_SMOOTH) {
            RECT fill = r;
            if (vertical)
                fill.top = r.bottom - filled;
            else
                fill.right = r.left + filled;
            FillRect(hdc, &fill, bar);
        } else {
            // Blocks two thirds as long as the bar is thick, two pixels apart; the last one begun shows
            // whole.
            int thick = vertical ? r.right - r.left : r.bottom - r.top;
            int block = std::max(2, thick * 2 / 3);
            for (int at = 0; at < filled; at += block + 2) {
                int end = std::min(at + block, length);
                RECT b = vertical ? RECT{r.left, r.bottom - end, r.right, r.bottom - at}
                                  : RECT{r.left + at, r.top, r.left + end, r.bottom};
                FillRect(hdc, &b, bar);
            }
        }
        if (m_bar != kDefaultColor)
            DeleteObject(bar);
    }

private:
    LRESULT SetRange(HWND hwnd, int low, int high) {
        LRESULT previous = MAKELRESULT(static_cast<WORD>(m_low), static_cast<WORD>(m_high));
        m_low = low;
        m_high = high;
        m_pos = std::clamp(m_pos, std::min(low, high), std::max(low, high));
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }

    LRESULT SetPos(HWND hwnd, int pos) {
        int previous = m_pos;
        m_pos = std::clamp(pos, std::min(m_low, m_high), std::max(m_low, m_high));
        if (m_pos != previous)
            InvalidateRect(hwnd, nullptr, FALSE);
        return previous;
    }

    static LRESULT Swap(HWND hwnd, COLORREF& field, COLORREF value) {
        COLORREF previous = field;
        field = value;
        InvalidateRect(hwnd, nullptr, TRUE);
        return static_cast<LRESULT>(previous);
    }

    int m_low = 0;
    int m_high = 100;
    int m_pos = 0;
    int m_step = 10;
    COLORREF m_bar = kDefaultColor;
    COLORREF m_back = kDefaultColor;
};

struct CProgressClass {
    CProgressClass() { RegisterControlClass(PROGRESS_CLASSW, &ModelProc<CProgress>, 0, IDC_ARROW); }
} g_progressClass;

} // namespace
