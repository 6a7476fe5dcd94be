// The page the online user interface shows while the DTM checks the device's identity and uploads
// its data set: a status line over a progress bar, both centred across the view.
#pragma once

#include "userinterface/genericapplicationview.h"

#include "platform/ui/Progress.h"

#include <string>

class CConsistencyView : public CApplicationViewBase<CConsistencyView, 106> {
public:
    using Base = CApplicationViewBase<CConsistencyView, 106>;

    // Hidden, as a child of the parent; null when the window cannot be made.
    HWND Create(HWND parent);

    // 0 to 100.
    void SetProgress(int percent);
    void SetStatusText(const std::wstring& text);
    int GetProgress() const;
    std::wstring GetStatusText() const;

    BEGIN_MSG_MAP(CConsistencyView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(Base)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

private:
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    // The bar's place in the client area; the status line stands directly above it.
    RECT BarRect() const;

    CProgressBarCtrl m_progressBar;
    CWindow m_statusLine;
};
