#include "common/MessageDecoupler.h"

CMessageDecoupler::~CMessageDecoupler() = default;

HWND CMessageDecoupler::Create(IDecoupledMessages* owner, DecoupledMessageDiscard discard) {
    m_pOwner = owner;
    m_discard = discard;
    RECT empty{0, 0, 0, 0};
    return CWindowImplSafe<CMessageDecoupler>::Create(nullptr, empty, nullptr, 0, 0);
}

bool CMessageDecoupler::PostDestroy() {
    // A null window would post to the calling thread's own queue instead.
    return m_hWnd && PostMessageW(m_hWnd, WM_DECOUPLER_DESTROY, 0, 0) != FALSE;
}

LRESULT CMessageDecoupler::OnDestroyRequest(UINT, WPARAM, LPARAM, BOOL&) {
    SendMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 1;
}

LRESULT CMessageDecoupler::OnOwnerMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL&) {
    if (m_pOwner)
        m_pOwner->OnDecoupledMessage(message, wParam, lParam);
    else
        Discard(wParam, lParam);
    return 1;
}

LRESULT CMessageDecoupler::OnWindowDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Posts still queued would be dropped with the window, and what they carry with them.
    MSG queued{};
    while (PeekMessageW(&queued, m_hWnd, WM_DECOUPLER_MESSAGE, WM_DECOUPLER_MESSAGE, PM_REMOVE))
        Discard(queued.wParam, queued.lParam);
    handled = FALSE;
    return 0;
}

void CMessageDecoupler::Discard(WPARAM wParam, LPARAM lParam) const {
    if (m_discard)
        m_discard(wParam, lParam);
}

void CMessageDecoupler::Abandon() {
    m_pOwner = nullptr;
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    else
        delete this;
}

void CMessageDecoupler::OnFinalMessage(HWND) {
    if (IDecoupledMessages* owner = m_pOwner) {
        m_pOwner = nullptr;
        owner->OnDecouplerDestroyed();
    }
    delete this;
}
