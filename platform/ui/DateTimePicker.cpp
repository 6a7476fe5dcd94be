#include "platform/ui/DateTimePicker.h"

#include "platform/base/Format.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"
#include "platform/win32/Locale.h"
#include "platform/win32/Time.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

using namespace ui;

constexpr ULONGLONG kDay = 864000000000ULL; // in FILETIME units
constexpr int kCalendarWidth = 168;
constexpr int kEdge = 2;

enum class Field { Day, Month, Year };

int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[(month - 1) % 12];
}

bool ValidDate(const SYSTEMTIME& st) {
    return st.wYear >= 1601 && st.wYear <= 9999 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
           st.wDay <= DaysIn(st.wYear, st.wMonth);
}

// The date with its day of the week filled in.
SYSTEMTIME Normalised(SYSTEMTIME st) {
    FILETIME ft{};
    if (SystemTimeToFileTime(&st, &ft))
        FileTimeToSystemTime(&ft, &st);
    return st;
}

SYSTEMTIME AddDays(const SYSTEMTIME& st, int days) {
    FILETIME ft{};
    if (!SystemTimeToFileTime(&st, &ft))
        return st;
    ULARGE_INTEGER v{};
    v.u.LowPart = ft.dwLowDateTime;
    v.u.HighPart = ft.dwHighDateTime;
    v.QuadPart += static_cast<ULONGLONG>(static_cast<LONGLONG>(days)) * kDay;
    ft.dwLowDateTime = v.u.LowPart;
    ft.dwHighDateTime = v.u.HighPart;
    SYSTEMTIME out = st;
    FileTimeToSystemTime(&ft, &out);
    return ValidDate(out) ? out : st;
}

// Months added, the day kept inside the new month.
SYSTEMTIME AddMonths(SYSTEMTIME st, int months) {
    int index = st.wYear * 12 + (st.wMonth - 1) + months;
    int year = index / 12, month = index % 12 + 1;
    if (year < 1601 || year > 9999)
        return st;
    st.wYear = static_cast<WORD>(year);
    st.wMonth = static_cast<WORD>(month);
    st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysIn(year, month)));
    return Normalised(st);
}

bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b) {
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// The fields in the order the locale's short date writes them.
std::vector<Field> FieldOrder() {
    std::vector<Field> order;
    for (wchar_t c : win32::UserShortDatePattern()) {
        Field f = c == L'd' ? Field::Day : c == L'M' ? Field::Month : Field::Year;
        if ((c == L'd' || c == L'M' || c == L'y') && std::find(order.begin(), order.end(), f) == order.end())
            order.push_back(f);
    }
    for (Field f : {Field::Month, Field::Day, Field::Year})
        if (std::find(order.begin(), order.end(), f) == order.end())
            order.push_back(f);
    return order;
}

std::wstring Format(const SYSTEMTIME& st, DWORD flags, LPCWSTR picture = nullptr) {
    wchar_t buffer[128] = L"";
    GetDateFormatW(LOCALE_USER_DEFAULT, picture ? 0 : flags, &st, picture, buffer, 128);
    return buffer;
}

class CDatePicker : public CControlModel {
public:
    CDatePicker() {
        GetLocalTime(&m_date);
        m_date.wHour = m_date.wMinute = m_date.wSecond = m_date.wMilliseconds = 0;
        m_cursor = m_date;
    }

    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (HandleCommon(hwnd, msg, wParam, lParam, &result))
            return result;
        switch (msg) {
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (m_open ? DLGC_WANTALLKEYS : 0);
        case DTM_GETSYSTEMTIME: {
            auto* st = reinterpret_cast<SYSTEMTIME*>(lParam);
            if (!st)
                return GDT_ERROR;
            if (m_none)
                return GDT_NONE;
            *st = m_date;
            return GDT_VALID;
        }
        case DTM_SETSYSTEMTIME: {
            auto* st = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (wParam == GDT_NONE) {
                if (!(StyleOf(hwnd) & DTS_SHOWNONE))
                    return FALSE;
                m_none = true;
            } else if (wParam != GDT_VALID || !st || !ValidDate(*st)) {
                return FALSE;
            } else {
                m_date = Normalised(*st);
                m_none = false;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            return TRUE;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            Click(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return 0;
        case WM_CAPTURECHANGED:
            if (m_open && reinterpret_cast<HWND>(lParam) != hwnd)
                Close(hwnd, false);
            return 0;
        case WM_KEYDOWN:
            KeyDown(hwnd, static_cast<int>(wParam));
            return 0;
        case WM_SETFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_KILLFOCUS:
            Close(hwnd, false);
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
        }
    }

    std::wstring Describe(HWND) const override {
        std::wstring s =
            m_none ? L"none" : text::Format(L"%04u-%02u-%02u", m_date.wYear, m_date.wMonth, m_date.wDay);
        return m_open ? s + L" open" : s;
    }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override {
        bool enabled = IsWindowEnabled(hwnd);
        RECT field{client.left, client.top, client.right,
                   std::min<LONG>(client.bottom, m_fieldHeight ? m_fieldHeight : client.bottom)};
        FillRect(hdc, &field, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
        Edge3d(hdc, field, true);
        RECT button = Button(field);
        DropButton(hdc, button, m_open, enabled);
        SetTextColor(hdc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        RECT text{field.left + kEdge + 2, field.top + kEdge, button.left - 1, field.bottom - kEdge};
        std::wstring shown = m_none ? L"" : Format(m_date, DateFlags(hwnd));
        DrawTextW(hdc, shown.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (GetFocus() == hwnd && !m_open && !m_none)
            PaintFieldMark(hwnd, hdc, text);
        if (m_open)
            PaintCalendar(hwnd, hdc, client);
    }

private:
    static DWORD DateFlags(HWND hwnd) {
        return (StyleOf(hwnd) & DTS_LONGDATEFORMAT) ? DATE_LONGDATE : DATE_SHORTDATE;
    }

    static RECT Button(const RECT& field) {
        int w = GetSystemMetrics(SM_CXVSCROLL);
        return RECT{field.right - kEdge - w, field.top + kEdge, field.right - kEdge, field.bottom - kEdge};
    }

    int CellWidth() const { return kCalendarWidth / 7; }
    int CellHeight(HWND hwnd) const { return FontHeight(hwnd, m_font) + 4; }
    // Under the field: the month's title, the weekdays, six weeks.
    RECT Calendar(HWND hwnd) const {
        return RECT{0, m_fieldHeight, kCalendarWidth, m_fieldHeight + 8 * CellHeight(hwnd) + 2};
    }

    // The day of the calendar under the point; false off the days.
    bool DayAt(HWND hwnd, POINT at, SYSTEMTIME* day) const {
        RECT cal = Calendar(hwnd);
        int h = CellHeight(hwnd);
        int row = (at.y - cal.top - 2 * h) / h, col = (at.x - cal.left) / CellWidth();
        if (at.y < cal.top + 2 * h || row > 5 || col < 0 || col > 6 || at.x < cal.left)
            return false;
        SYSTEMTIME first = FirstCell();
        *day = AddDays(first, row * 7 + col);
        return true;
    }

    // The Sunday on or before the first of the shown month.
    SYSTEMTIME FirstCell() const {
        SYSTEMTIME first = m_cursor;
        first.wDay = 1;
        first = Normalised(first);
        return AddDays(first, -static_cast<int>(first.wDayOfWeek));
    }

    void Click(HWND hwnd, POINT at) {
        if (!m_open) {
            if (GetFocus() != hwnd)
                SetFocus(hwnd);
            RECT client{};
            GetClientRect(hwnd, &client);
            RECT button = Button(client);
            if (at.x >= button.left)
                Open(hwnd);
            return;
        }
        RECT cal = Calendar(hwnd);
        int h = CellHeight(hwnd);
        if (at.y >= cal.top && at.y < cal.top + h && at.x >= cal.left && at.x < cal.right) {
            // The title's ends turn the month.
            if (at.x < cal.left + CellWidth())
                Move(hwnd, AddMonths(m_cursor, -1));
            else if (at.x >= cal.right - CellWidth())
                Move(hwnd, AddMonths(m_cursor, 1));
            return;
        }
        SYSTEMTIME day{};
        if (DayAt(hwnd, at, &day)) {
            m_cursor = day;
            Close(hwnd, true);
            return;
        }
        Close(hwnd, false);
    }

    void Move(HWND hwnd, const SYSTEMTIME& to) {
        m_cursor = to;
        InvalidateRect(hwnd, nullptr, FALSE);
    }

    void Open(HWND hwnd) {
        if (m_open || !IsWindowEnabled(hwnd))
            return;
        m_open = true;
        m_cursor = m_date;
        NMHDR header{};
        NotifyParent(hwnd, DTN_DROPDOWN, &header);
        if (!m_open)
            return;
        GetWindowRect(hwnd, &m_closed);
        MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&m_closed), 2);
        m_fieldHeight = m_closed.bottom - m_closed.top;
        RECT cal = Calendar(hwnd);
        SetWindowPos(hwnd, nullptr, 0, 0, std::max<LONG>(m_closed.right - m_closed.left, cal.right),
                     cal.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, TRUE);
        SetCapture(hwnd);
    }

    void Close(HWND hwnd, bool pick) {
        if (!m_open)
            return;
        m_open = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
        SetWindowPos(hwnd, nullptr, 0, 0, m_closed.right - m_closed.left, m_closed.bottom - m_closed.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_fieldHeight = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        if (pick && (m_none || !SameDay(m_cursor, m_date)))
            Changed(hwnd, m_cursor);
        NMHDR header{};
        NotifyParent(hwnd, DTN_CLOSEUP, &header);
    }

    void Changed(HWND hwnd, const SYSTEMTIME& date) {
        SYSTEMTIME keep = m_date;
        m_date = date;
        m_date.wHour = keep.wHour;
        m_date.wMinute = keep.wMinute;
        m_date.wSecond = keep.wSecond;
        m_date.wMilliseconds = keep.wMilliseconds;
        m_date = Normalised(m_date);
        m_none = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        NMDATETIMECHANGE nm{};
        nm.dwFlags = GDT_VALID;
        nm.st = m_date;
        NotifyParent(hwnd, DTN_DATETIMECHANGE, &nm.nmhdr);
    }

    // The field steps round inside its range; the day stays inside its month.
    SYSTEMTIME Step(int delta) const {
        SYSTEMTIME st = m_date;
        switch (FieldOrder()[m_field]) {
        case Field::Day: {
            int n = DaysIn(st.wYear, st.wMonth);
            st.wDay = static_cast<WORD>((st.wDay - 1 + delta + n) % n + 1);
            break;
        }
        case Field::Month:
            st.wMonth = static_cast<WORD>((st.wMonth - 1 + delta + 12) % 12 + 1);
            st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysIn(st.wYear, st.wMonth)));
            break;
        case Field::Year:
            st.wYear = static_cast<WORD>(std::clamp(st.wYear + delta, 1601, 9999));
            st.wDay = static_cast<WORD>(std::min<int>(st.wDay, DaysIn(st.wYear, st.wMonth)));
            break;
        }
        return Normalised(st);
    }

    void KeyDown(HWND hwnd, int vk) {
        bool alt = GetKeyState(VK_MENU) < 0;
        if (m_open) {
            switch (vk) {
            case VK_LEFT:
                Move(hwnd, AddDays(m_cursor, -1));
                return;
            case VK_RIGHT:
                Move(hwnd, AddDays(m_cursor, 1));
                return;
            case VK_UP:
                Move(hwnd, AddDays(m_cursor, -7));
                return;
            case VK_DOWN:
                Move(hwnd, AddDays(m_cursor, 7));
                return;
            case VK_PRIOR:
                Move(hwnd, AddMonths(m_cursor, -1));
                return;
            case VK_NEXT:
                Move(hwnd, AddMonths(m_cursor, 1));
                return;
            case VK_RETURN:
                Close(hwnd, true);
                return;
            case VK_ESCAPE:
            case VK_F4:
                Close(hwnd, false);
                return;
            default:
                return;
            }
        }
        if (vk == VK_F4 || (alt && vk == VK_DOWN)) {
            Open(hwnd);
            return;
        }
        switch (vk) {
        case VK_LEFT:
            m_field = (m_field + 2) % 3;
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        case VK_RIGHT:
            m_field = (m_field + 1) % 3;
            InvalidateRect(hwnd, nullptr, FALSE);
            return;
        case VK_UP:
        case VK_DOWN:
            if (!m_none)
                Changed(hwnd, Step(vk == VK_UP ? 1 : -1));
            return;
        default:
            return;
        }
    }

    // The chosen field underlined: its number's place in the shown text.
    void PaintFieldMark(HWND hwnd, HDC hdc, const RECT& text) const {
        std::wstring shown = Format(m_date, DateFlags(hwnd));
        // The n-th number of the text is the n-th field.
        std::wstring number;
        size_t at = std::wstring::npos;
        size_t index = 0, pos = 0;
        while (pos < shown.size()) {
            while (pos < shown.size() && !std::iswdigit(shown[pos]))
                ++pos;
            size_t start = pos;
            while (pos < shown.size() && std::iswdigit(shown[pos]))
                ++pos;
            if (start < pos && index++ == m_field) {
                at = start;
                number = shown.substr(start, pos - start);
                break;
            }
        }
        if (at == std::wstring::npos)
            return;
        SIZE before{}, width{};
        GetTextExtentPoint32W(hdc, shown.c_str(), static_cast<int>(at), &before);
        GetTextExtentPoint32W(hdc, number.c_str(), static_cast<int>(number.size()), &width);
        RECT line{text.left + before.cx, text.bottom - 2, text.left + before.cx + width.cx, text.bottom - 1};
        FillRect(hdc, &line, GetSysColorBrush(COLOR_HIGHLIGHT));
    }

    void PaintCalendar(HWND hwnd, HDC hdc, const RECT&) const {
        RECT cal = Calendar(hwnd);
        FillRect(hdc, &cal, GetSysColorBrush(COLOR_WINDOW));
        FrameRect(hdc, &cal, GetSysColorBrush(COLOR_WINDOWFRAME));
        int h = CellHeight(hwnd), w = CellWidth();
        RECT title{cal.left, cal.top, cal.right, cal.top + h};
        FillRect(hdc, &title, GetSysColorBrush(COLOR_3DFACE));
        SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
        std::wstring month = Format(m_cursor, 0, L"MMMM yyyy");
        DrawTextW(hdc, month.c_str(), -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        RECT prev{title.left, title.top, title.left + w, title.bottom},
            next{title.right - w, title.top, title.right, title.bottom};
        DrawTextW(hdc, L"<", -1, &prev, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        DrawTextW(hdc, L">", -1, &next, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SYSTEMTIME first = FirstCell();
        for (int col = 0; col < 7; ++col) {
            std::wstring name = Format(AddDays(first, col), 0, L"ddd").substr(0, 2);
            RECT r{cal.left + col * w, cal.top + h, cal.left + (col + 1) * w, cal.top + 2 * h};
            DrawTextW(hdc, name.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        for (int k = 0; k < 42; ++k) {
            SYSTEMTIME day = AddDays(first, k);
            RECT r{cal.left + (k % 7) * w, cal.top + (2 + k / 7) * h, cal.left + (k % 7 + 1) * w,
                   cal.top + (3 + k / 7) * h};
            bool cursor = SameDay(day, m_cursor);
            if (cursor)
                FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(cursor                          ? COLOR_HIGHLIGHTTEXT
                                          : day.wMonth == m_cursor.wMonth ? COLOR_WINDOWTEXT
                                                                          : COLOR_GRAYTEXT));
            std::wstring number = std::to_wstring(day.wDay);
            DrawTextW(hdc, number.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }

    SYSTEMTIME m_date{};
    SYSTEMTIME m_cursor{};
    bool m_none = false;
    bool m_open = false;
    size_t m_field = 0;
    RECT m_closed{};
    int m_fieldHeight = 0; // while open
};

struct CDatePickerClass {
    CDatePickerClass() {
        RegisterControlClass(DATETIMEPICK_CLASSW, &ModelProc<CDatePicker>, CS_DBLCLKS, IDC_ARROW);
    }
} g_datePickerClass;

} // namespace
