// How a container hosts a control in its window: the control makes its own window as a child of
// the container's, in the rectangle given, and keeps it there until the container ends it. The
// container passes what the control asks of its surroundings (the ambient back colour) before it
// creates the window.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/ui/Gdi.h"

using OLE_COLOR = DWORD;
constexpr DISPID DISPID_AMBIENT_BACKCOLOR = -701;

struct IInPlaceControl : IUnknown {
    // Creates the control's window as a child of `parent` covering `rect` (parent's client
    // coordinates); E_UNEXPECTED while a window exists.
    virtual HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* window) = 0;
    virtual HRESULT GetControlWindow(HWND* window) = 0;
    virtual HRESULT MoveControlWindow(const RECT* rect) = 0;
    // Destroys the window; S_FALSE when there is none.
    virtual HRESULT DestroyControlWindow() = 0;
    // The size the control's template asks for, in pixels.
    virtual HRESULT GetExtent(SIZE* size) = 0;
    // The container's ambient property DISPID_AMBIENT_BACKCOLOR.
    virtual HRESULT SetAmbientBackColor(OLE_COLOR color) = 0;

protected:
    ~IInPlaceControl() = default;
};
DTM_INTERFACE_IID(IInPlaceControl, "{6D1C2E0A-5B7F-4C3D-9A8E-2F4B61D07C15}");
