// The console control: a user interface without windows that stands in for the DTM's offline and
// online parameterisation controls. The frame opens it like any user control (Init with an invoke
// id, the function call and the DTM); it registers with the DTM under the ProgID it stands in for,
// takes the data-set lock, and offers what those controls do to a plain C++ caller: the DTM's
// information, its menus and values, writes, device reads and device methods. Every notification
// the DTM sends it is recorded. Lives on the frame thread (a single-threaded apartment); its waits
// pump that thread's messages, which is how the DTM's notifications reach it.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if __has_include("platform/fdt/MethodInteraction.h")
#include "platform/fdt/MethodInteraction.h"
#define FRAMECONSOLE_HAS_METHODS 1
#endif
// What the frame's commands drive the control through, once the frame declares it.
#if __has_include("frame/services/UserInterfaceHost.h")
#include "frame/services/UserInterfaceHost.h"
#define FRAMECONSOLE_HAS_HOST 1
#endif

namespace frameconsole {

inline constexpr wchar_t kOfflineProgId[] = L"Calderis.KorvanePyrel1Ctrl";
inline constexpr wchar_t kOnlineProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";

// Answered by the console control alone, with the object itself: how the host tells its own
// control from another class registered under the same ProgID.
inline constexpr GUID kConsoleControlIid = DTM_GUID("{3c0e5a9d-7f21-4b8e-9d6a-2f4c1b7e8a53}");

// The data set the control works on; also the mode of its IParameterAccess calls.
enum class Mode : LONG { Offline = 1, Online = 2 };

// The notification ids the console acts on.
enum Notifications : LONG {
    kDtmInformation = 1,
    kParameterRead = 100,
    kParameterChanged = 110,
    kUploadProgress = 140,
    kUploadStarted = 141,
    kUploadEnded = 142,
    kIdentityCheckStarted = 150,
    kIdentityCheckEnded = 151,
    kMethodPage = 5000,
    kMethodEnded = 5001,
};

// A failed call into the DTM, or a call the control cannot make (closed, not initialised).
class ConsoleError : public std::runtime_error {
public:
    ConsoleError(const std::string& message, HRESULT hr = E_FAIL) : std::runtime_error(message), m_hr(hr) {}
    HRESULT Result() const { return m_hr; }

private:
    HRESULT m_hr;
};

struct Notification {
    LONG id = 0;
    std::wstring data;
    DWORD thread = 0;
};

// One entry of the navigation tree.
struct MenuEntry {
    unsigned long viewId = 0;
    std::wstring label;
    std::wstring tag;
    int depth = 0; // 0 for the roots
};

// One parameter as a view shows it.
struct ParameterValue {
    LONG id = 0;
    std::wstring label, value, unit;
    std::wstring semanticError; // empty: none
    bool available = true;
    bool modified = false;
};

// A method button of a menu: its tag starts the method.
struct MethodButton {
    std::wstring tag, label;
};

// One page of a running method as it was shown, and the answer given.
struct MethodPage {
    std::vector<std::wstring> text; // caption, then the page's messages
    std::wstring caption;           // the running method's label as the DTM shows it
    std::vector<std::wstring> buttons;
    std::wstring clicked; // empty: not answered (a page without an ok button)
};

struct MethodResult {
    std::vector<MethodPage> pages;
    bool cancelled = false;
};

class CConsoleControl;
#ifdef FRAMECONSOLE_HAS_HOST
using CConsoleControlBase =
    CComObjectBase<CConsoleControl, IDtmActiveXControl, IUpdateUI, IUserInterfaceHost>;
#else
using CConsoleControlBase = CComObjectBase<CConsoleControl, IDtmActiveXControl, IUpdateUI>;
#endif

class CConsoleControl : public CConsoleControlBase {
public:
    explicit CConsoleControl(Mode mode);
    ~CConsoleControl() override;

    Mode GetMode() const { return m_mode; }
    const wchar_t* ProgId() const;
    const std::wstring& InvokeId() const { return m_invokeId; }
    // Init accepted the DTM; until PrepareToRelease.
    bool IsOpen() const { return m_services != nullptr; }
    // The DTM granted the data-set lock at the registration.
    bool IsEditingAllowed() const { return m_registered; }
    std::vector<Notification> Notifications() const { return m_notifications; }
    std::vector<LONG> NotificationIds() const;
    std::vector<std::wstring> Calls() const { return m_calls; }
    std::chrono::milliseconds Timeout() const { return m_timeout; }
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // Set: every wait ends at once, failing.
    void SetInterrupt(HANDLE interrupt) { m_interrupt = interrupt; }
    // Told when a notification arrives (progress lines and the like).
    void SetNotificationSink(std::function<void(const Notification&)> sink) { m_sink = std::move(sink); }

    // The attributes of the DTM information document ("state", "dataSetState", "tag", ...).
    std::map<std::wstring, std::wstring> DtmInformation();
    // The navigation tree of the control's layout, in document order.
    std::vector<MenuEntry> Menus();
    // The parameters of a menu's view with their values from the control's data set.
    std::vector<ParameterValue> MenuParameters(unsigned long viewId);
    std::vector<MethodButton> MenuMethods(unsigned long viewId);
    // Every parameter of every menu, each once, in menu order.
    std::vector<ParameterValue> AllParameters();
    // A parameter by its id (decimal) or its label, from every menu; none when there is no such.
    std::optional<ParameterValue> FindParameter(const std::wstring& idOrLabel);
    ParameterValue Describe(LONG parameterId);

    // Writes a value; the DTM's answer, empty when it was accepted. Offline an accepted value is
    // committed at once; online it is written to the device and read back (Read).
    std::wstring Set(LONG parameterId, const std::wstring& value);
    // Online: reads the parameter from the device and answers it as the view then shows it.
    ParameterValue Read(LONG parameterId);
    // Online: reads the parameters from the device, all queued at once, then answers them.
    std::vector<ParameterValue> Read(const std::vector<LONG>& parameterIds);
    // Online: waits for the end of the identity check and the consistency upload that Init
    // started; the upload's result ("success", "error"), or the identity check's failure text.
    std::wstring WaitForConsistency();

    // The method button of any menu with that tag or label.
    std::optional<MethodButton> FindMethod(const std::wstring& tagOrLabel);
    // Runs a device method to its end: each page is answered with the next answer (a button's tag
    // or label, else a value for the page's input and its ok button), without one by its default.
    // cancelAfterPages >= 0 cancels the method once that many pages have been shown.
    MethodResult RunMethod(const std::wstring& tag, std::vector<std::wstring> answers = {},
                           int cancelAfterPages = -1);

    // Asks the frame to close the control, offline after committing (apply) or discarding, and
    // waits until the frame has.
    void Close(bool apply = true);

    // Pumps the frame thread until a notification with the id (and the data, when given) arrives
    // after the first `skip` of them; false on the time-out.
    bool WaitForNotification(LONG id, std::optional<std::wstring> data = std::nullopt, size_t skip = 0);
    size_t NotificationCount() const { return m_notifications.size(); }

    // IDtmActiveXControl
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override;
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override;
    // IUpdateUI
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override;

#ifdef FRAMECONSOLE_HAS_HOST
    // IUserInterfaceHost: the calls above for the frame's commands; a failure's text in `text`.
    // The progress is the upload's (140) and the running method's pages; their texts are shown.
    void Configure(const frameservices::UiHostSettings& settings) override;
    HRESULT GetMenus(std::vector<frameservices::UiMenu>& menus, std::wstring& text) override;
    HRESULT GetParameters(const std::wstring& menuId, std::vector<frameservices::UiParameter>& parameters,
                          std::wstring& text) override;
    HRESULT SetValue(const std::wstring& parameter, const std::wstring& value, std::wstring& text) override;
    HRESULT RunMethod(const std::wstring& name, const std::vector<std::wstring>& answers,
                      std::wstring& text) override;
    HRESULT Upload(std::wstring& text) override;
#endif

    void* QueryInterfaceExtra(REFIID riid);

private:
    IParameterAccess& Access();
    void Check(HRESULT hr, const char* call);
    void Note(std::wstring call) {
        m_calls.push_back(std::move(call));
    }
    std::wstring LayoutOfMenu(unsigned long viewId);
    bool PumpUntil(const std::function<bool()>& done);
    ParameterValue ViewValue(LONG parameterId);
    void Shown(MethodResult& result, const MethodPage& page);

    Mode m_mode;
    std::wstring m_invokeId;
    std::wstring m_functionCall;
    CComPtr<IDtm> m_dtm;
    CComPtr<IDTMBaseServices> m_services;
    CComPtr<IParameterAccess> m_access;
    CComPtr<IUserInteraction> m_interaction;
#ifdef FRAMECONSOLE_HAS_METHODS
    CComPtr<IMethodInteraction> m_methods;
#endif
    bool m_registered = false;
    bool m_modified = false;
    bool m_checkStarted = false;
    HRESULT m_checkResult = S_OK; // of the start of the identity check and upload
    bool m_uploadRunning = false;
    bool m_methodRunning = false;
    std::vector<Notification> m_notifications;
    std::vector<std::wstring> m_information; // the last information documents that parsed
    struct ShownView {
        std::wstring text; // the view data of a parameter
        ParameterValue value;
    };
    std::optional<ShownView> m_lastView;
    std::vector<std::wstring> m_calls;
    std::function<void(const Notification&)> m_sink;
    std::function<void(const MethodPage&)> m_pageSink;
    std::chrono::milliseconds m_timeout{30000};
    HANDLE m_interrupt = nullptr;
#ifdef FRAMECONSOLE_HAS_HOST
    frameservices::UiHostSettings m_host;
#endif
};

} // namespace frameconsole
