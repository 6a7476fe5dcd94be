// Windows a control works on without owning them: a dialog's, which the control attached to in
// place of creating its own.
#pragma once

#include "platform/win32/WindowImpl.h"

// The WM_DESTROY handler of a window the object may have attached to: an attached window's own
// procedure takes it back and handles the message itself, so that the window's class tears down
// as it would without the control; one of the object's own goes on to default processing.
template <class TImpl>
LRESULT OnWindowDestroy(TImpl& impl, bool attached, UINT message, WPARAM wParam, LPARAM lParam,
                        BOOL& handled) {
    if (!attached) {
        handled = FALSE;
        return 0;
    }
    const WNDPROC own = impl.m_pfnSuperWindowProc;
    HWND window = impl.UnsubclassWindow(TRUE);
    return ::CallWindowProcW(own, window, message, wParam, lParam);
}

// The window must not outlive the object that handles its messages: an attached one is given
// back to its owner, one of the object's own is destroyed.
template <class TImpl> void ReleaseWindow(TImpl& impl, bool attached) {
    if (!impl.IsWindow())
        return;
    if (attached)
        impl.UnsubclassWindow(TRUE);
    else
        impl.DestroyWindow();
}

// A button a control creates for one of its entries, or a dialog's that it attached to: an attached
// button is given back when the object goes, and one the dialog disabled stays disabled.
template <class T> class CAttachableButton : public CWindowImpl<T, CWindow, CControlWinTraits> {
public:
    BEGIN_MSG_MAP(CAttachableButton)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    END_MSG_MAP()

    CAttachableButton() = default;
    CAttachableButton(const CAttachableButton&) = delete;
    CAttachableButton& operator=(const CAttachableButton&) = delete;
    ~CAttachableButton() override { ReleaseWindow(*this, m_attached); }

    // False when the window does not exist or has an object already.
    bool Attach(HWND window) {
        if (!this->SubclassWindow(window))
            return false;
        m_attached = true;
        m_disabledAtAttach = !::IsWindowEnabled(window);
        return true;
    }
    void Enable(bool enabled) {
        if (this->IsWindow())
            this->EnableWindow(enabled && !m_disabledAtAttach);
    }

private:
    LRESULT OnDestroy(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
        return OnWindowDestroy(*this, m_attached, message, wParam, lParam, handled);
    }

    bool m_attached = false;
    bool m_disabledAtAttach = false;
};
