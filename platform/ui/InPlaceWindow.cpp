#include "platform/ui/InPlaceWindow.h"

namespace ui {

HRESULT CInPlaceWindow::Create(HWND parent, const RECT* rect, LPCWSTR windowClass, DWORD style, void* param,
                               HWND* window) {
    if (window)
        *window = nullptr;
    if (!rect)
        return E_POINTER;
    if (m_hwnd)
        return E_UNEXPECTED;
    if (!IsWindow(parent))
        return E_INVALIDARG;
    HWND hwnd =
        CreateWindowExW(0, windowClass, L"", WS_CHILD | WS_VISIBLE | style, rect->left, rect->top,
                        rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, nullptr, param);
    if (!hwnd)
        return E_FAIL;
    m_hwnd = hwnd;
    if (window)
        *window = hwnd;
    return S_OK;
}

HRESULT CInPlaceWindow::Get(HWND* window) const {
    if (!window)
        return E_POINTER;
    *window = m_hwnd;
    return m_hwnd ? S_OK : E_FAIL;
}

HRESULT CInPlaceWindow::Move(const RECT* rect) const {
    if (!rect)
        return E_POINTER;
    if (!m_hwnd)
        return E_UNEXPECTED;
    MoveWindow(m_hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

HRESULT CInPlaceWindow::Destroy() {
    if (!m_hwnd)
        return S_FALSE;
    HWND hwnd = m_hwnd;
    m_hwnd = nullptr;
    DestroyWindow(hwnd);
    return S_OK;
}

} // namespace ui
