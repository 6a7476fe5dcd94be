// The dialog base of window classes: CDialogImpl<T> makes a modeless dialog from the template T::IDD
// of the module it is compiled into and routes the dialog's messages to T's message map.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"
#include "platform/win32/WindowImpl.h"

namespace ui::dialog_detail {
// The dialog object being created on this thread, until its dialog procedure's first message.
// Apart from the window classes' slot: controls made from the template in between take that one.
__attribute__((visibility("hidden"))) inline thread_local void* t_creating = nullptr;
} // namespace ui::dialog_detail

template <class TBase = CWindow> class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    using Root = CWindowImplRoot<TBase>;

    virtual void OnFinalMessage(HWND /*hWnd*/) {}

    static LPCWSTR PropName() { return L"DtmDialogImplObject"; }

    static INT_PTR StartDialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = static_cast<CDialogImplBaseT*>(ui::dialog_detail::t_creating);
        ui::dialog_detail::t_creating = nullptr;
        if (!self)
            return FALSE;
        self->m_hWnd = hWnd;
        ::SetPropW(hWnd, PropName(), static_cast<CMessageMap*>(self));
        ::SetWindowLongPtrW(hWnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&DialogProc));
        return DialogProc(hWnd, uMsg, wParam, lParam);
    }

    static INT_PTR DialogProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
        auto* self = dynamic_cast<CDialogImplBaseT*>(static_cast<CMessageMap*>(::GetPropW(hWnd, PropName())));
        if (!self)
            return FALSE;
        MSG msg{hWnd, uMsg, wParam, lParam, 0, {0, 0}};
        const MSG* previous = self->m_pCurrentMsg;
        self->m_pCurrentMsg = &msg;
        LRESULT lRes = 0;
        BOOL handled = self->ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lRes, 0);
        if (uMsg == WM_NCDESTROY)
            self->m_dwState |= Root::WINSTATE_DESTROYED;
        self->m_pCurrentMsg = previous;
        INT_PTR answer = FALSE;
        if (handled) {
            bool direct = uMsg == WM_INITDIALOG || (uMsg >= WM_CTLCOLORMSGBOX && uMsg <= WM_CTLCOLORSTATIC) ||
                          uMsg == WM_COMPAREITEM || uMsg == WM_VKEYTOITEM || uMsg == WM_CHARTOITEM ||
                          uMsg == WM_QUERYDRAGICON;
            if (direct) {
                answer = static_cast<INT_PTR>(lRes);
            } else {
                ::SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, lRes);
                answer = TRUE;
            }
        }
        if ((self->m_dwState & Root::WINSTATE_DESTROYED) && !previous) {
            self->m_dwState &= ~Root::WINSTATE_DESTROYED;
            ::RemovePropW(hWnd, PropName());
            self->m_hWnd = nullptr;
            self->OnFinalMessage(hWnd); // may delete self
        }
        return answer;
    }
};

// T declares enum { IDD = <template id> } and its map; the template is registered for the module
// (ui::RegisterDialogTemplate).
template <class T, class TBase = CWindow> class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    // Null when the template is unknown or the dialog cannot be made.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        if (this->m_hWnd)
            return nullptr;
        ui::dialog_detail::t_creating = static_cast<CDialogImplBaseT<TBase>*>(this);
        HWND hWnd = ::CreateDialogParamW(win32::ThisModule(), MAKEINTRESOURCEW(static_cast<T*>(this)->IDD),
                                         hWndParent, &CDialogImplBaseT<TBase>::StartDialogProc, dwInitParam);
        ui::dialog_detail::t_creating = nullptr;
        return hWnd;
    }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }
};
