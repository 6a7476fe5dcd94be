// Hosting a control in a window: the host window class makes a control by its ProgID or CLSID
// ("{...}"), given as the window text at creation or later through CAxWindow::CreateControl, and
// lets the control make its window as a child covering the host's client area (IInPlaceControl).
// The host passes its ambient back colour to the control before the control's window exists,
// keeps the control's window the size of its own, and ends the control with its window: the
// control's window is destroyed and the host's reference released.
//
// A class that cannot be made leaves the host empty, a window without control; QueryControl then
// answers what the activation answered (REGDB_E_CLASSNOTREG for an unknown CLSID, CO_E_CLASSSTRING
// for an unknown ProgID ...). A control without IInPlaceControl is held, windowless.
//
//     CAxWindow host;
//     host.Create(parent, rect, L"Vendor.Control", WS_CHILD | WS_VISIBLE);
//     CComPtr<IThing> thing;
//     HRESULT hr = host.QueryControl(&thing);
//
// All calls on the host window's thread.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"
#include "platform/ui/InPlaceControl.h"
#include "platform/win32/WindowImpl.h"

#include <utility>
#include <vector>

// The host window class, registered while the library is loaded.
#define AX_HOST_WINDOW_CLASS L"AtlAxWin"

namespace ui {

// The control named by name ("{clsid}" or a ProgID) in the host, in place of the one it holds;
// initState: the control's stored state (IPersistStreamInit::Load), else it starts new (InitNew).
HRESULT AxCreateControl(HWND host, LPCWSTR name, IStream* initState = nullptr);
// An object the caller made (a test's own control class) hosted as if the host had made it.
HRESULT AxAttachControl(HWND host, IUnknown* control);
// E_INVALIDARG for a window that is no host; the activation's failure for an empty host.
HRESULT AxQueryControl(HWND host, REFIID riid, void** ppv);
// Passes the colour to the control (the host's default: the 3D face colour).
HRESULT AxSetAmbientBackColor(HWND host, OLE_COLOR color);
// The hosted control's window, null when there is none.
HWND AxControlWindow(HWND host);

namespace ax_detail {
// The stored states of the controls a dialog is about to make, by control id; set by the dialog
// class around the creation of its window. Answers the states set before.
using InitStates = std::vector<std::pair<int, std::vector<BYTE>>>;
const InitStates* SetPendingInitStates(const InitStates* states);
} // namespace ax_detail

} // namespace ui

// A host window: CWindow with the hosting calls.
class CAxWindow : public CWindow {
public:
    CAxWindow(HWND hWnd = nullptr) : CWindow(hWnd) {}
    CAxWindow& operator=(HWND hWnd) {
        m_hWnd = hWnd;
        return *this;
    }

    static LPCWSTR GetWndClassName() { return AX_HOST_WINDOW_CLASS; }

    // The window with the control named by name (null or empty: an empty host).
    HWND Create(HWND hWndParent, _U_RECT rect = nullptr, LPCWSTR name = nullptr, DWORD dwStyle = 0,
                DWORD dwExStyle = 0, _U_MENUorID MenuOrID = 0U) {
        return CWindow::Create(GetWndClassName(), hWndParent, rect, name, dwStyle, dwExStyle, MenuOrID);
    }

    HRESULT CreateControl(LPCWSTR name, IStream* initState = nullptr) {
        return ui::AxCreateControl(m_hWnd, name, initState);
    }
    HRESULT AttachControl(IUnknown* control) { return ui::AxAttachControl(m_hWnd, control); }
    HRESULT QueryControl(REFIID riid, void** ppv) { return ui::AxQueryControl(m_hWnd, riid, ppv); }
    template <class Q> HRESULT QueryControl(Q** ppv) {
        return ui::AxQueryControl(m_hWnd, __uuidof(Q), reinterpret_cast<void**>(ppv));
    }
    HRESULT SetAmbientBackColor(OLE_COLOR color) { return ui::AxSetAmbientBackColor(m_hWnd, color); }
    HWND GetControlWindow() const { return ui::AxControlWindow(m_hWnd); }
};
