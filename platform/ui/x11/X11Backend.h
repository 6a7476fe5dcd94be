// Shows the top-level windows of the thread that opened it in windows of an X display, and turns the
// display's input into the platform's (ui::PostInput). Lives on that thread (the frame thread): Xlib
// is called there only. A small thread of its own watches the connection and wakes the owning thread
// through a message-only window, so every message loop there (modal ones too) reads the events.
#pragma once

#include "platform/ui/Presentation.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace ui::x11 {

class CX11Backend : public ui::IPresentationBackend {
public:
    // display: an X display name, empty for $DISPLAY. Null with *error set when the display cannot be
    // opened or offers no 24- or 32-bit TrueColor visual.
    static std::unique_ptr<CX11Backend> Open(const std::string& display, std::string* error);
    ~CX11Backend() override;
    CX11Backend(const CX11Backend&) = delete;
    CX11Backend& operator=(const CX11Backend&) = delete;

    // Called once on the owning thread when the connection to the display is lost; the backend then
    // shows nothing more.
    void SetConnectionLostHandler(std::function<void(const std::string& message)> handler);
    bool ConnectionLost() const;
    // The name of the display it is connected to.
    std::string DisplayName() const;
    // How many of its X windows are mapped (shown and not hidden or destroyed since).
    std::size_t VisibleWindows() const;
    // Whether pixels go through shared memory (a local display offering MIT-SHM).
    bool UsesSharedMemory() const;

    void Shown(HWND window) override;
    void Hidden(HWND window) override;
    void Moved(HWND window, POINT position) override;
    void Resized(HWND window, SIZE size) override;
    void Destroyed(HWND window) override;
    void Repainted(HWND window, const RECT& region) override;
    void CaptionChanged(HWND window, const std::wstring& caption) override;
    void CursorChanged(HWND window, HCURSOR cursor) override;

    class CImpl;

private:
    explicit CX11Backend(std::unique_ptr<CImpl> impl);
    std::unique_ptr<CImpl> m_impl;
};

} // namespace ui::x11
