// Xlib's own header, in a file of its own: its names clash with the platform's.
#include <X11/Xlibint.h>

namespace ui::x11::detail {

// The display's lock as Xlib's error path expects it back (see CX11Backend's exit handler).
void RelockDisplay(Display* display) {
    LockDisplay(display);
}

} // namespace ui::x11::detail
