// The seam a presentation backend shows top-level windows through (the system has no screen of its
// own). The backend is told when a top-level window is shown, hidden, moved, resized or destroyed,
// when its caption or cursor changes (on the thread that made the change, the window's own as a
// rule), and when a region of its surface was repainted (on the window's thread, as it paints);
// it reads the pixels with ReadSurface.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Gdi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class IPresentationBackend {
public:
    virtual ~IPresentationBackend() = default;
    virtual void Shown(HWND window) = 0;
    virtual void Hidden(HWND window) = 0;
    // The screen position of the window's top left.
    virtual void Moved(HWND window, POINT position) = 0;
    virtual void Resized(HWND window, SIZE size) = 0;
    virtual void Destroyed(HWND window) = 0;
    // region: in the window's client coordinates.
    virtual void Repainted(HWND window, const RECT& region) = 0;
    virtual void CaptionChanged(HWND window, const std::wstring& caption) = 0;
    virtual void CursorChanged(HWND window, HCURSOR cursor) = 0;
};

// Null removes it. While one is set, every top-level window keeps a surface of what it shows.
void SetPresentationBackend(IPresentationBackend* backend);
// The pixels (0xAARRGGBB, rows top first) of the window's surface in the rectangle (client
// coordinates, cut to the window); false for a window without a surface.
bool ReadSurface(HWND window, const RECT& rect, std::vector<uint32_t>* pixels);

} // namespace ui
