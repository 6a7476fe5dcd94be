// What a window manager does to a client's windows, for the X tests. Include after gtest: Xlib's
// macros would clash with its names.
#pragma once

#include <X11/Xlib.h>

namespace xtest {

// The close button: WM_DELETE_WINDOW of WM_PROTOCOLS, sent to `to` and naming `window` (another
// window than the destination makes an event for a window its client does not know).
inline void SendCloseRequest(Display* display, Window to, Window window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, to, False, NoEventMask, &e);
    XFlush(display);
}

} // namespace xtest
