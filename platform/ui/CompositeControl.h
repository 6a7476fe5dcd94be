// A control whose window is a dialog made from its template T::IDD (a WS_CHILD template of the
// module T is compiled into, whose control items may be hosted controls as in CAxDialogImpl),
// created when its container asks (IInPlaceControl). T derives from
//
//     class CMyCtl : public CComCompositeControl<CMyCtl, IMyCtl, IOther> { enum { IDD = 104 }; ... };
//
// which is the COM object base of T with the interfaces listed and IInPlaceControl last. T's
// message map chains this one (CHAIN_MSG_MAP(CComCompositeControl<...>)) for the background in
// the ambient colour. T may hide OnAmbientPropertyChange (calling this one); a FinalRelease of T
// must call this one, which ends the window while T is still whole.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/ui/AxDialogImpl.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/win32/Error.h"

template <class T, class... Interfaces>
class CComCompositeControl : public CComObjectBase<T, Interfaces..., IInPlaceControl>,
                             public CDialogImplBaseT<CWindow> {
public:
    using ComBase = CComObjectBase<T, Interfaces..., IInPlaceControl>;
    using DialogBase = CDialogImplBaseT<CWindow>;
    // Objects are made as COM objects (MakeComObject); the window only through IInPlaceControl.
    using ComBase::Create;

    HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* window) override {
        if (!window || !rect)
            return E_POINTER;
        *window = nullptr;
        if (this->m_hWnd)
            return E_UNEXPECTED;
        ui::dialog_detail::t_creating = static_cast<DialogBase*>(this);
        HWND hWnd = ui::CreateAxDialog(win32::ThisModule(), T::IDD, parent, &DialogBase::StartDialogProc, 0);
        ui::dialog_detail::t_creating = nullptr;
        if (!hWnd) {
            DWORD error = ::GetLastError();
            return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
        ::MoveWindow(hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
        ::ShowWindow(hWnd, SW_SHOW);
        *window = hWnd;
        return S_OK;
    }
    HRESULT GetControlWindow(HWND* window) override {
        if (!window)
            return E_POINTER;
        *window = this->m_hWnd;
        return this->m_hWnd ? S_OK : E_FAIL;
    }
    HRESULT MoveControlWindow(const RECT* rect) override {
        if (!rect)
            return E_POINTER;
        if (!this->m_hWnd)
            return E_UNEXPECTED;
        ::MoveWindow(this->m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                     TRUE);
        return S_OK;
    }
    HRESULT DestroyControlWindow() override {
        if (!this->m_hWnd)
            return S_FALSE;
        ::DestroyWindow(this->m_hWnd);
        return S_OK;
    }
    HRESULT GetExtent(SIZE* size) override {
        if (!size)
            return E_POINTER;
        const ui::DialogTemplate* t = ui::FindDialogTemplate(win32::ThisModule(), T::IDD);
        if (!t)
            return E_FAIL;
        *size = ui::DialogTemplateExtent(*t);
        return S_OK;
    }
    HRESULT SetAmbientBackColor(OLE_COLOR color) override {
        m_clrBackground = color;
        return static_cast<T*>(this)->OnAmbientPropertyChange(DISPID_AMBIENT_BACKCOLOR);
    }

    // The background takes the ambient colour and is drawn again.
    HRESULT OnAmbientPropertyChange(DISPID dispid) {
        if (dispid == DISPID_AMBIENT_BACKCOLOR || dispid == DISPID_UNKNOWN) {
            m_hbrBackground.CreateSolidBrush(m_clrBackground);
            if (this->m_hWnd)
                ::InvalidateRect(this->m_hWnd, nullptr, TRUE);
        }
        return S_OK;
    }

    void FinalRelease() {
        if (::IsWindow(this->m_hWnd))
            ::DestroyWindow(this->m_hWnd);
    }

    BEGIN_MSG_MAP(CComCompositeControl)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_CTLCOLORDLG, OnCtlColorDialog)
    END_MSG_MAP()

    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&) {
        RECT client{};
        ::GetClientRect(this->m_hWnd, &client);
        ::FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
        return 1;
    }
    LRESULT OnCtlColorDialog(UINT, WPARAM, LPARAM, BOOL&) { return reinterpret_cast<LRESULT>(Background()); }

    OLE_COLOR m_clrBackground = ::GetSysColor(COLOR_3DFACE);

protected:
    HBRUSH Background() {
        if (m_hbrBackground.IsNull())
            m_hbrBackground.CreateSolidBrush(m_clrBackground);
        return m_hbrBackground;
    }

    CBrush m_hbrBackground;
};
