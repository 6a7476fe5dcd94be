// A window timer for an edit model's cyclic work: an invisible view that the edit model makes as a
// child of the application area and never registers, so the controller never shows it. The ticks
// come through the window's message queue and so run on the user-interface thread.
#pragma once

#include "Sorrelin/icyclicrefresh.h"

#include "userinterface/applicationviewbase.h"

class CTimerView : public CApplicationViewBase<CTimerView, 206> {
public:
    using Base = CApplicationViewBase<CTimerView, 206>;

    // Not owned; it outlives the view.
    explicit CTimerView(ICyclicRefresh* owner) : m_owner(owner) {}
    ~CTimerView() override;

    // Hidden, as a child of the parent; null when the window cannot be made.
    HWND Create(HWND parent);

    // Sets the timer anew with the period (milliseconds), also while it runs. Without a window
    // nothing is set: a timer of no window would be the thread's, under another id.
    void StartTimer(UINT periodMs);
    void StopTimer();
    bool IsRunning() const { return m_running; }

    BEGIN_MSG_MAP(CTimerView)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    CHAIN_MSG_MAP(Base)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    static constexpr UINT_PTR kTimerId = 10;

    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);

    ICyclicRefresh* m_owner;
    bool m_running = false;
};
