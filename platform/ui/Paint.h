// Internal to platform/ui: rendering a window tree, each window painting (WM_PAINT) into one shared
// surface at its place, clipped to its ancestors.
#pragma once

#include "platform/ui/GdiObjects.h"

#include <memory>

namespace ui::detail {

struct CRenderTarget {
    std::shared_ptr<CSurface> surface;
    POINT origin; // the client area's top left on the surface
    RECT clip;    // where the window may draw on it
};

// While it lives, the window's DCs (BeginPaint, GetDC) draw onto the target.
class CRenderScope {
public:
    CRenderScope(HWND hwnd, CRenderTarget target);
    ~CRenderScope();
    CRenderScope(const CRenderScope&) = delete;
    CRenderScope& operator=(const CRenderScope&) = delete;

private:
    HWND m_hwnd;
};

// The window paints, then its visible children, bottom first, each over its parent and clipped to it.
// Runs the window procedures: call it on the windows' thread (or while that one handles messages).
void RenderTree(const std::shared_ptr<CSurface>& surface, HWND hwnd, POINT origin, RECT clip);

// In Presentation.cpp: the window painted (not for a render); the top-level surface a backend
// shows repaints the window's part. And the cursor of a top-level window changed.
void PresentRepaint(HWND hwnd);
void PresentCursor(HWND topLevel, HCURSOR cursor);

} // namespace ui::detail
