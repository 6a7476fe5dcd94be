#include "userinterface/tabbedcontrol.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"

namespace {

bool Contains(HWND window, HWND inner) {
    return inner && window && (inner == window || ::IsChild(window, inner));
}

void ShowPage(HWND page, bool show) {
    ::EnableWindow(page, show);
    ::ShowWindow(page, show ? SW_SHOW : SW_HIDE);
}

} // namespace

CTabbedControl::~CTabbedControl() {
    DestroyPages();
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

bool CTabbedControl::AddPage(const std::wstring& text, IApplicationView* page, bool select, int image,
                             LPARAM parameter) {
    if (!page)
        return false;
    ShowPage(page->GetWindow(), false);
    m_pages.emplace_back(page);
    UINT mask = TCIF_TEXT;
    if (image != -1)
        mask |= TCIF_IMAGE;
    if (parameter != 0)
        mask |= TCIF_PARAM;
    const int index = IsWindow() ? InsertItem(GetItemCount(), mask, text.c_str(), image, parameter) : -1;
    if (index < 0)
        return false;
    if (select || m_pages.size() == 1)
        SelectPage(index);
    return true;
}

void CTabbedControl::SelectPage(int index) {
    if (index < 0 || index >= GetPageCount() || index == m_activeIndex)
        return;
    bool focusWasInside = false;
    if (m_activePageWindow) {
        focusWasInside = Contains(m_activePageWindow, ::GetFocus());
        ShowPage(m_activePageWindow, false);
    }
    m_activePageWindow = m_pages[index]->GetWindow();
    m_activeIndex = index;
    if (IsWindow() && GetCurSel() != index)
        SetCurSel(index);
    ShowPage(m_activePageWindow, true);
    if (focusWasInside) {
        HWND first = ::GetNextDlgTabItem(m_activePageWindow, nullptr, FALSE);
        ::SetFocus(first && Contains(m_activePageWindow, first) ? first : m_hWnd);
    }
    UpdatePageLayout();
}

void CTabbedControl::DestroyPages() {
    m_activeIndex = -1;
    m_activePageWindow = nullptr;
    m_pages.clear();
}

IApplicationView* CTabbedControl::GetActivePage() {
    return GetPage(m_activeIndex);
}

IApplicationView* CTabbedControl::GetPage(int index) {
    return index < 0 || index >= GetPageCount() ? nullptr : m_pages[index].get();
}

void CTabbedControl::GetPageRect(RECT& rect) {
    GetClientRect(&rect);
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0)
        return;
    RECT item{};
    GetItemRect(0, &item);
    const int rows = GetRowCount();
    const int bandHeight = (item.bottom - item.top) * rows + kBandMargin;
    const int bandWidth = (item.right - item.left) * rows + kBandMargin;
    const DWORD style = GetStyle();
    RECT inset{kBorderMargin, bandHeight, kBorderMargin, kBorderMargin}; // tabs at the top
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        inset = RECT{kBorderMargin, kBorderMargin, bandWidth, kBorderMargin};
    else if (style & TCS_VERTICAL)
        inset = RECT{bandWidth, kBorderMargin, kBorderMargin, kBorderMargin};
    else if (style & TCS_BOTTOM)
        inset = RECT{kBorderMargin, kBorderMargin, kBorderMargin, bandHeight};
    rect.left += inset.left;
    rect.top += inset.top;
    rect.right -= inset.right;
    rect.bottom -= inset.bottom;
}

void CTabbedControl::UpdatePageLayout() {
    if (!IsWindow())
        return;
    RECT rect{};
    GetPageRect(rect);
    if (!::IsWindow(m_activePageWindow))
        return;
    // Above the strip, which covers the whole area: the page's controls get the mouse.
    ::SetWindowPos(m_activePageWindow, HWND_TOP, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top, SWP_SHOWWINDOW);
    ::InvalidateRect(m_activePageWindow, nullptr, TRUE);
}

LRESULT CTabbedControl::OnCreate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL&) {
    const LRESULT result = DefWindowProc(uMsg, wParam, lParam);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        LOGFONTW font = metrics.lfMessageFont;
        m_font.CreateFontIndirect(&font);
        font.lfEscapement = font.lfOrientation = 900;
        m_font90.CreateFontIndirect(&font);
        font.lfEscapement = font.lfOrientation = 2700;
        m_font270.CreateFontIndirect(&font);
    }
    ApplyTabFont(GetStyle());
    return result;
}

void CTabbedControl::ApplyTabFont(DWORD style) {
    HFONT font = m_font;
    if ((style & TCS_VERTICAL) && (style & TCS_RIGHT))
        font = m_font270;
    else if (style & TCS_VERTICAL)
        font = m_font90;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

LRESULT CTabbedControl::OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL& bHandled) {
    UpdatePageLayout();
    bHandled = FALSE;
    return 0;
}

LRESULT CTabbedControl::OnSelChange() {
    IApplicationView* old = GetActivePage();
    SelectPage(GetCurSel());
    if (m_handler)
        m_handler->OnTabChanged(GetActivePage(), old);
    UpdatePageLayout();
    return 0;
}
