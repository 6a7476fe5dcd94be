#include "Sorrelin/online/consistencyview.h"

#include "platform/ui/Gdi.h"

namespace {

const ui::DialogTemplate kTemplate = view_detail::PageTemplate(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);

constexpr int kMargin = 20;
constexpr int kLineHeight = 20;

} // namespace

HWND CConsistencyView::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}

void CConsistencyView::SetProgress(int percent) {
    if (m_progressBar.IsWindow())
        m_progressBar.SetPos(percent);
}

void CConsistencyView::SetStatusText(const std::wstring& text) {
    if (m_statusLine.IsWindow())
        m_statusLine.SetWindowText(text.c_str());
}

int CConsistencyView::GetProgress() const {
    return m_progressBar.IsWindow() ? m_progressBar.GetPos() : 0;
}

std::wstring CConsistencyView::GetStatusText() const {
    if (!m_statusLine.IsWindow())
        return {};
    std::wstring text(static_cast<size_t>(m_statusLine.GetWindowTextLength()) + 1, L'\0');
    text.resize(static_cast<size_t>(m_statusLine.GetWindowText(text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT CConsistencyView::BarRect() const {
    RECT client{};
    GetClientRect(&client);
    RECT bar{client.left + kMargin, (client.top + client.bottom - kLineHeight) / 2, client.right - kMargin,
             0};
    bar.bottom = bar.top + kLineHeight;
    return bar;
}

LRESULT CConsistencyView::OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    LRESULT result = 0;
    Base::ProcessWindowMessage(m_hWnd, message, wParam, lParam, result, 0);
    RECT bar = BarRect();
    m_progressBar.Create(m_hWnd, bar, nullptr, WS_CHILD | WS_VISIBLE);
    m_progressBar.ShowWindow(SW_SHOW);
    m_progressBar.SetRange(0, 100);
    m_progressBar.SetPos(0);
    RECT line{bar.left, bar.top - kLineHeight, bar.right, bar.top};
    m_statusLine.Create(L"STATIC", m_hWnd, line, L"", WS_CHILD | WS_VISIBLE);
    m_statusLine.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    m_statusLine.ShowWindow(SW_SHOW);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
    return result;
}

LRESULT CConsistencyView::OnDestroy(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_progressBar.IsWindow())
        m_progressBar.DestroyWindow();
    if (m_statusLine.IsWindow())
        m_statusLine.DestroyWindow();
    m_progressBar.m_hWnd = nullptr;
    m_statusLine.m_hWnd = nullptr;
    return 0;
}

LRESULT CConsistencyView::OnSize(UINT, WPARAM, LPARAM, BOOL&) {
    if (!m_progressBar.IsWindow() || !m_statusLine.IsWindow())
        return 0;
    const RECT bar = BarRect();
    const int width = bar.right - bar.left;
    m_progressBar.MoveWindow(bar.left, bar.top, width, kLineHeight, TRUE);
    m_statusLine.MoveWindow(bar.left, bar.top - kLineHeight, width, kLineHeight, TRUE);
    return 0;
}
