// What scripts and tests do to a hosted user interface: the user's clicks, keys and tree choices
// through the input robot, each followed by a settle (the frame thread idle and the frame not busy
// for a while), and pictures and window-tree dumps of its frame window. A failure names what the
// user gave (the text no window shows, the key name). Frame thread only.
#pragma once

#include "platform/base/Types.h"
#include "platform/ui/Input.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace frameservices {

struct KeyStroke {
    WORD virtualKey = 0;
    bool shift = false;
    bool control = false;
};
// "Return", "Tab", "Shift+Tab", "Escape", "F1" to "F12", "Up", "Ctrl+A" ...; none for other names.
std::optional<KeyStroke> KeyNamed(const std::string& name);

class CUserInterfaceRobot {
public:
    struct Settings {
        std::chrono::milliseconds timeout{30000}; // of each settle and wait
        HANDLE interrupt = nullptr;               // set: waits end at once
        std::function<bool()> busy;               // a request of the frame still in flight
    };
    using Result = std::optional<std::string>; // the failure

    CUserInterfaceRobot(HWND window, Settings settings) : m_window(window), m_settings(std::move(settings)) {}

    // Pumps until nothing happened for 100 ms while the frame was not busy; false when the time-out
    // came first or the user interrupted.
    bool Settle();
    // The visible window whose text (without its mnemonic marks) or control id is the one given.
    Result Click(const std::wstring& textOrId);
    Result Type(const std::wstring& text);
    Result Key(const std::string& name);
    // Clicks the tree item with the text.
    Result Select(const std::wstring& itemText);
    // Until a window of the user interface shows the text.
    Result WaitFor(const std::wstring& text);
    // Written to a new file beside the path and renamed over it.
    Result SavePicture(const std::wstring& path);
    Result SaveTree(const std::wstring& path);

private:
    Result Settled(Result result);

    HWND m_window;
    Settings m_settings;
    ui::CRobot m_robot;
};

} // namespace frameservices
