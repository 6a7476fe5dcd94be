// How the frame's commands work a DTM's user interface without a screen: the console control (the
// headless user interface the frame opens for a DTM function) answers this interface beside its
// IDtmActiveXControl. Every method runs on the frame thread, pumps it while the DTM works and gives
// up after the time-out it was handed, or at once when the interrupt event is set (Ctrl-C); a
// refusal answers a failing HRESULT with the DTM's text (or the control's reason) in `text`.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Handle.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace frameservices {

struct UiMenu {
    std::wstring id;
    std::wstring label;
};

// What the frame hands the console control before its first call.
struct UiHostSettings {
    std::chrono::milliseconds timeout{30000}; // of each wait for the DTM
    HANDLE interrupt = nullptr;               // set on Ctrl-C: waits end at once; null: none
    // The progress the DTM notifies (140, running methods); visible false ends it.
    std::function<void(const std::wstring& title, int percent, bool visible)> progress;
    // A line for the user (a method's message, a notification worth showing).
    std::function<void(const std::wstring& line)> show;
};

struct UiParameter {
    std::wstring id;
    std::wstring label;
    std::wstring value; // as the user interface shows it
    std::wstring unit;
};

} // namespace frameservices

struct IUserInterfaceHost : IUnknown {
    virtual void Configure(const frameservices::UiHostSettings& settings) = 0;
    // The menus of the control's layout, in their order.
    virtual HRESULT GetMenus(std::vector<frameservices::UiMenu>& menus, std::wstring& text) = 0;
    // A menu's parameters with their values: the data set's offline, the device's online (read first).
    virtual HRESULT GetParameters(const std::wstring& menuId,
                                  std::vector<frameservices::UiParameter>& parameters,
                                  std::wstring& text) = 0;
    // A parameter by id or label: committed to the data set offline, written to the device online;
    // text is the DTM's answer either way. Offline S_FALSE: the data set shows the value it had.
    virtual HRESULT SetValue(const std::wstring& parameter, const std::wstring& value,
                             std::wstring& text) = 0;
    // Runs a method by name or label, answering its pages with the answers in order (then the
    // pages' defaults) until it ends.
    virtual HRESULT RunMethod(const std::wstring& name, const std::vector<std::wstring>& answers,
                              std::wstring& text) = 0;
    // Online control only: the identity check and the upload of the device's data set, to their end.
    virtual HRESULT Upload(std::wstring& text) = 0;

protected:
    ~IUserInterfaceHost() = default;
};
DTM_INTERFACE_IID(IUserInterfaceHost, "{6B0C3C1E-5A0F-4D7E-9B7A-2F4C8E1D3A57}");
