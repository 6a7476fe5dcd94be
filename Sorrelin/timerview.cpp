#include "Sorrelin/timerview.h"

namespace {

const ui::DialogTemplate kTemplate{WS_CHILD | WS_CLIPSIBLINGS | WS_SYSMENU | DS_SETFONT | DS_FIXEDSYS,
                                   0,
                                   0,
                                   0,
                                   187,
                                   91,
                                   L"",
                                   8,
                                   L"MS Shell Dlg",
                                   {}};

} // namespace

CTimerView::~CTimerView() {
    StopTimer();
}

HWND CTimerView::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}

void CTimerView::StartTimer(UINT periodMs) {
    StopTimer();
    if (!IsWindow())
        return;
    m_running = SetTimer(kTimerId, periodMs) != 0;
}

void CTimerView::StopTimer() {
    if (!m_running)
        return;
    KillTimer(kTimerId);
    m_running = false;
}

// Whatever the timer id: the window has no other timer of its own.
LRESULT CTimerView::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
    if (m_owner)
        m_owner->RefreshCyclic();
    return 0;
}
