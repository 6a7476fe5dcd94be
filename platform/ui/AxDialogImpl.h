// A dialog that hosts controls: items of its template T::IDD whose class is a CLSID ("{...}")
// become host windows making that class, and so do items of the host window class, whose text is
// a ProgID or CLSID. A control with stored state in the dialog's init data
// (ui::RegisterDialogInitData) loads it when it is made. The dialog's sink map (SinkMap.h), when T
// has one, connects when the dialog initialises and disconnects when its window goes.
//
// T's message map chains this one (CHAIN_MSG_MAP(CAxDialogImpl<T>)) after its own WM_INITDIALOG
// and WM_DESTROY handlers, or calls AdviseSinkMap itself; both may be done, the sinks connect once.
#pragma once

#include "platform/ui/AxHost.h"
#include "platform/ui/DialogImpl.h"
#include "platform/ui/SinkMap.h"

#include <vector>

namespace ui {

// The stored states of a dialog's controls, by control id: its dialog-init data. Replaces what
// was registered for the dialog before.
void RegisterDialogInitData(HINSTANCE module, int dialogId, ax_detail::InitStates states);
// The dialog made from the template, its control items made in host windows.
HWND CreateAxDialog(HINSTANCE module, int dialogId, HWND hWndParent, DLGPROC lpDialogFunc,
                    LPARAM dwInitParam);

} // namespace ui

template <class T, class TBase = CWindow> class CAxDialogImpl : public CDialogImplBaseT<TBase> {
public:
    using DialogBase = CDialogImplBaseT<TBase>;

    // Modeless: a child of hWndParent for a WS_CHILD template, else owned by it. Null when the
    // template is unknown or the dialog cannot be made.
    HWND Create(HWND hWndParent, LPARAM dwInitParam = 0) {
        if (this->m_hWnd)
            return nullptr;
        ui::dialog_detail::t_creating = static_cast<DialogBase*>(this);
        HWND hWnd = ui::CreateAxDialog(win32::ThisModule(), static_cast<T*>(this)->IDD, hWndParent,
                                       &DialogBase::StartDialogProc, dwInitParam);
        ui::dialog_detail::t_creating = nullptr;
        return hWnd;
    }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    // Modal: the owner is disabled and the calling thread runs the dialog until EndDialog, whose
    // result it answers; -1 when the dialog cannot be made.
    INT_PTR DoModal(HWND hWndParent = nullptr, LPARAM dwInitParam = 0) {
        m_modal = true;
        m_ended = false;
        bool ownerEnabled = hWndParent && ::IsWindowEnabled(hWndParent);
        if (!Create(hWndParent, dwInitParam)) {
            m_modal = false;
            return -1;
        }
        if (ownerEnabled)
            ::EnableWindow(hWndParent, FALSE);
        ::ShowWindow(this->m_hWnd, SW_SHOW);
        MSG msg{};
        while (!m_ended && ::IsWindow(this->m_hWnd) && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (!::IsDialogMessageW(this->m_hWnd, &msg)) {
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
        }
        if (ownerEnabled)
            ::EnableWindow(hWndParent, TRUE);
        if (::IsWindow(this->m_hWnd))
            ::DestroyWindow(this->m_hWnd);
        m_modal = false;
        return m_result;
    }
    // Ends a modal dialog with the result; a modeless one is not ended (FALSE).
    BOOL EndDialog(INT_PTR nRetCode) {
        if (!m_modal)
            return FALSE;
        m_result = nRetCode;
        m_ended = true;
        ::PostMessageW(this->m_hWnd, WM_NULL, 0, 0); // wakes the loop
        return TRUE;
    }

    // The hosted control of the child control id as riid; E_FAIL without such a child.
    HRESULT GetDlgControl(int nID, REFIID riid, void** ppv) {
        if (ppv)
            *ppv = nullptr;
        HWND child = ::GetDlgItem(this->m_hWnd, nID);
        return child ? ui::AxQueryControl(child, riid, ppv) : E_FAIL;
    }
    template <class Q> HRESULT GetDlgControl(int nID, Q** ppv) {
        return GetDlgControl(nID, __uuidof(Q), reinterpret_cast<void**>(ppv));
    }

    // Connects (true) or disconnects (false) T's sinks; S_OK for a T without sink map.
    HRESULT AdviseSinkMap(bool bAdvise) {
        if constexpr (requires { T::GetSinkMap(); }) {
            if (!bAdvise) {
                m_sinks.Unadvise();
                return S_OK;
            }
            return m_sinks.Advise(static_cast<T*>(this), [this](int id) -> IUnknown* {
                CComPtr<IUnknown> control;
                GetDlgControl(id, IID_IUnknown, reinterpret_cast<void**>(&control));
                return control; // the host keeps it alive
            });
        } else {
            (void)bAdvise;
            return S_OK;
        }
    }

    BEGIN_MSG_MAP(CAxDialogImpl)
    MESSAGE_HANDLER(WM_INITDIALOG, OnAxInitDialog)
    MESSAGE_HANDLER(WM_DESTROY, OnAxDestroy)
    END_MSG_MAP()

    LRESULT OnAxInitDialog(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        AdviseSinkMap(true);
        bHandled = FALSE;
        return 1;
    }
    LRESULT OnAxDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        AdviseSinkMap(false);
        bHandled = FALSE;
        return 1;
    }

private:
    ui::CSinkConnections m_sinks;
    bool m_modal = false;
    bool m_ended = false;
    INT_PTR m_result = 0;
};
