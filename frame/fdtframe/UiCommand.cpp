#include "frame/fdtframe/UiCommand.h"

#include "frame/fdtframe/Commands.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/x11/X11Backend.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace fdtframe {

std::string UiFunction(const Invocation& call) {
    return call.Flag("--function", call.Has("--online") ? "3" : "2");
}

namespace {

// The presentation backend for the command's time.
class CPresented {
public:
    explicit CPresented(ui::IPresentationBackend* backend) { ui::SetPresentationBackend(backend); }
    ~CPresented() { ui::SetPresentationBackend(nullptr); }
    CPresented(const CPresented&) = delete;
    CPresented& operator=(const CPresented&) = delete;
};

// Dispatches the frame thread's messages until no X window is left, the display goes (true) or
// Ctrl-C (false).
bool PumpWhileShown(const ui::x11::CX11Backend& backend, HANDLE interrupt) {
    MSG msg{};
    while (backend.VisibleWindows() > 0 && !backend.ConnectionLost()) {
        const DWORD woke = MsgWaitForMultipleObjects(interrupt ? 1 : 0, interrupt ? &interrupt : nullptr,
                                                     FALSE, INFINITE, QS_ALLINPUT);
        if (interrupt && woke == WAIT_OBJECT_0)
            return false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return true;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

} // namespace

Outcome RunUi(const Invocation& call, Streams io, HANDLE interrupt) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return Failure{kExitFailed,
                       "ui needs an X display (DISPLAY is not set); fdtframe snapshot renders the "
                       "same user interface into a PNG file"};
    // A display that goes away mid-write must end the command as a close does, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    auto backend = ui::x11::CX11Backend::Open(display, &error);
    if (!backend)
        return Failure{kExitFailed, "ui: " + error};
    bool lost = false;
    backend->SetConnectionLostHandler([&](const std::string& message) {
        lost = true;
        io.err << "fdtframe: ui: " << message << "; closing the user interface\n";
    });
    const CPresented presented(backend.get());
    const std::string function = UiFunction(call);
    // Declared after the backend: the frame's end (user interface, communication, DTM) comes first.
    CWorkbench bench(call.options, io, interrupt);
    if (auto failure =
            bench.OpenFunction(call.arguments[0], call.arguments[1], function, call.Has("--online")))
        return failure;
    if (backend->VisibleWindows() == 0 && !lost)
        return Failure{kExitFailed, "ui: " + call.arguments[1] + ": function " + function +
                                        " has no window to show: no user interface server is registered "
                                        "for it, and the console control that stands in has none"};
    const bool ended = PumpWhileShown(*backend, interrupt);
    bench.CloseAll();
    if (lost)
        return Failure{kExitFailed, ""};
    // The DTM's save requests are refused from then on: what was not saved is gone, and said so.
    if (!ended)
        return Failure{kExitFailed, "ui: interrupted: the project stays as it was last saved"};
    return std::nullopt;
}

} // namespace fdtframe
