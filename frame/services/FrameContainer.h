// The frame's side of one DTM: the container and event sinks the DTM is handed in Environment,
// and the frame services it asks of them. Lives on the frame thread (a single-threaded apartment);
// calls from the DTM's other threads arrive through the interface proxies. Every call is recorded
// with its thread and arguments; tests hide any interface and script any answer.
#pragma once

#include "frame/project/Project.h"
#include "frame/services/UserInterfaceWindow.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/FdtFrameServices.h"
#include "platform/win32/Handle.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace frameservices {

// What the containers of one frame share: the project, the open DTMs by system tag, where the
// schema folders are, the user's answers and where the frame's output goes.
struct FrameSettings {
    std::string fdtVersion = "1.2.1";
    std::string schemaRoot;             // holds FDT1.2 and FDT1.2.1
    std::optional<std::wstring> answer; // the answer to every dialog
    std::function<void(const std::wstring& line)> show = [](const std::wstring&) {};
    std::function<void(const std::wstring& line)> error = [](const std::wstring&) {};
    // Every call a DTM makes of the frame, with its thread; null: none traced.
    std::function<void(const std::wstring& line)> trace;
    std::function<void(const std::wstring& tag, const std::wstring& title, int percent, bool show)> progress =
        [](const std::wstring&, const std::wstring&, int, bool) {};
    // Asked when neither a script answer nor --answer is there; none: the default button.
    std::function<std::optional<std::wstring>(const std::wstring& title,
                                              const std::vector<std::wstring>& text,
                                              const std::vector<std::wstring>& buttons)>
        ask;
    // Saves the entry's data set into the project; false when the DTM's stream could not be had.
    std::function<bool(const std::wstring& tag)> saveEntry = [](const std::wstring&) { return false; };
    // Closes a user interface that was opened outside CFrame::OpenUserInterface; null: none.
    std::function<bool(const std::wstring& invokeId)> closeUserInterface;
    // The user interface for a ProgID that cannot be created (the console control); null: none.
    std::function<CComPtr<IUnknown>(const std::wstring& progId)> consoleControl;
    // Called before a user interface is made by its class: where classes standing in for servers
    // give way to those registered since.
    std::function<void()> beforeCreate;
    // Every user interface is the console control (--console).
    bool consoleOnly = false;
    // How long a wait for a DTM's event lasts.
    std::chrono::milliseconds timeout{30000};
    // Set when the user interrupts (Ctrl-C): every wait ends at once. Null: never.
    HANDLE interrupt = nullptr;
};

class CFrame;

// The library path a class is registered with (HKCR\\CLSID\\{clsid}\\InprocServer32); none for
// classes only built in.
std::optional<std::wstring> RegisteredServer(REFCLSID clsid);

class CFrameContainer : public CComObjectBase<CFrameContainer, IFdtContainer, IDtmEvents, IDtmEvents2,
                                              IDtmAuditTrailEvents, IFdtTopology, IFdtDialog, IFdtActiveX> {
public:
    struct Call {
        std::wstring method;
        std::vector<std::wstring> args; // a null text is "<null>"
        DWORD thread = 0;
    };
    // A scripted answer replaces the method's own: its HRESULT and out value.
    struct Answer {
        HRESULT hr = S_OK;
        VARIANT_BOOL flag = VARIANT_TRUE;
        std::wstring text;
    };

    CFrameContainer(CFrame& frame, std::wstring systemTag);
    ~CFrameContainer() override;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    void Hide(REFIID iid) { m_hidden.insert(iid); }
    void Script(const std::wstring& method, Answer answer) { m_scripted[method] = std::move(answer); }
    std::vector<Call> Calls() const { return m_calls; }
    std::vector<std::wstring> CallNames() const;

    const std::wstring& SystemTag() const { return m_systemTag; }
    void SetDtm(IUnknown* dtm) { m_dtm = dtm; }
    IUnknown* Dtm() const { return m_dtm; }
    bool Online() const { return m_online; }
    bool Changed() const { return m_changed; }
    void ClearChanged() { m_changed = false; }
    void QueueAnswer(std::wstring answer) { m_answers.push_back(std::move(answer)); }
    // The DTM's error messages since the last call, oldest first.
    std::vector<std::wstring> TakeErrors() { return std::exchange(m_errors, {}); }
    // The text of the last stop message the DTM showed since the last call, if any.
    std::optional<std::wstring> TakeStopMessage() { return std::exchange(m_stopMessage, std::nullopt); }

    // Waits, pumping the frame thread's messages, until the DTM has sent the event once more than
    // was waited for; the time-out's error names the event.
    std::optional<std::string> WaitFor(const std::wstring& event, std::chrono::milliseconds timeout);
    // How often the DTM has sent the event (or made the request) so far.
    int Sent(const std::wstring& event) const;
    // Waits, pumping the frame thread's messages, until the DTM has sent the event more than `seen`
    // times; the time-out's error names the event.
    std::optional<std::string> WaitForMore(const std::wstring& event, int seen,
                                           std::chrono::milliseconds timeout);

    // IFdtContainer
    HRESULT GetXMLSchemaPath(BSTR systemTag, BSTR* path) override;
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) override;
    // IDtmEvents
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameters) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnApplicationClosed(BSTR invokeId) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnPrint(BSTR systemTag, BSTR functionCall) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override;
    // IDtmEvents2
    HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) override;
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) override;
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) override;
    // IFdtTopology
    HRESULT GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) override;
    HRESULT GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) override;
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) override;
    HRESULT CreateChild(BSTR child, BSTR channelPath, BSTR* systemTag) override;
    HRESULT DeleteChild(BSTR systemTag, BSTR channelPath, VARIANT_BOOL* deleted) override;
    // IFdtDialog
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;
    // IFdtActiveX
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override;

private:
    // Records the call; the scripted answer when there is one.
    const Answer* Record(const wchar_t* method, std::initializer_list<std::wstring> args);
    // A notification: recorded, and counted for WaitFor under the method's name.
    HRESULT Notify(const wchar_t* method, std::initializer_list<std::wstring> args);
    // Counts the call for Sent and the waits.
    void Counted(const wchar_t* method);
    HRESULT Flag(const Answer* scripted, bool value, VARIANT_BOOL* out);
    HRESULT Text(const Answer* scripted, const std::wstring& value, BSTR* out);

    CFrame& m_frame;
    std::wstring m_systemTag;
    CComPtr<IUnknown> m_dtm;
    std::set<IID> m_hidden;
    std::map<std::wstring, Answer> m_scripted;
    std::vector<Call> m_calls;
    std::map<std::wstring, int> m_signalled, m_waited;
    std::deque<std::wstring> m_answers;
    std::vector<std::wstring> m_errors;
    std::optional<std::wstring> m_stopMessage;
    std::wstring m_lastError;
    win32::CHandle m_wake;
    bool m_online = false;
    bool m_changed = false;
};

// The frame: its settings, the project and the containers of the open DTMs. Frame thread only.
class CFrame {
public:
    explicit CFrame(FrameSettings settings) : m_settings(std::move(settings)) {}
    FrameSettings& Settings() { return m_settings; }
    frameproject::CProject& Project() { return m_project; }

    CComPtr<CFrameContainer> AddContainer(const std::wstring& systemTag);
    CFrameContainer* Container(const std::wstring& systemTag);
    void RemoveContainer(const std::wstring& systemTag);
    // The lock holder of each data set: one at a time.
    bool Lock(const std::wstring& systemTag);
    bool Unlock(const std::wstring& systemTag);
    bool Locked(const std::wstring& systemTag) const { return m_locks.count(systemTag) != 0; }
    std::string SchemaFolder() const;

    // Hosted: the class registered under the ProgID the DTM names, in a frame window of its own
    // (the console control, windowless, when there is none); Console: the console control always.
    enum class Presentation { Hosted, Console };
    // Opens the user interface of a DTM function and initialises it with a new invoke id; an error
    // text when it could not be. A hosted one is shown once initialised.
    std::optional<std::string> OpenUserInterface(const std::wstring& systemTag,
                                                 const std::wstring& functionCall,
                                                 IUnknown** control = nullptr,
                                                 std::wstring* invokeId = nullptr,
                                                 Presentation presentation = Presentation::Hosted);
    // Asks the user interface to close (PrepareToRelease): false when it refuses, which keeps it
    // open and says why, or when no user interface has the invoke id.
    bool CloseUserInterface(const std::wstring& invokeId);
    // Lets go of every user interface open for the DTM: one that refuses is asked again until the
    // time-out, then let go all the same (the DTM goes, or the user interrupted).
    void CloseUserInterfaces(const std::wstring& systemTag);
    std::size_t OpenUserInterfaces() const { return m_controls.size(); }
    bool IsUserInterfaceOpen(const std::wstring& invokeId) const { return m_controls.count(invokeId) != 0; }
    // The frame window of a hosted user interface; null for the console and unknown invoke ids.
    HWND UserInterfaceWindow(const std::wstring& invokeId) const;
    // Pumps the frame thread until the user interface has closed (true), the time-out has passed
    // or the interrupt is set.
    bool PumpUntilClosed(const std::wstring& invokeId, std::chrono::milliseconds timeout);

private:
    struct OpenControl {
        std::wstring systemTag;
        std::wstring progId;
        CComPtr<IUnknown> control;
        std::unique_ptr<CUserInterfaceWindow> window; // null for the console
    };
    // PrepareToRelease's answer; true also for a control that is no user interface.
    static bool PreparedToRelease(IUnknown* control);
    void Release(const std::wstring& invokeId);
    void LetGoOfReleased() { std::exchange(m_released, {}).clear(); }
    // Asks it to close; a refusal keeps it, said when sayWhy.
    bool Close(const std::wstring& invokeId, bool sayWhy);
    // Waits for messages or the interrupt, at most the time given; false once interrupted.
    bool PumpFor(std::chrono::milliseconds wait);
    FrameSettings m_settings;
    frameproject::CProject m_project;
    std::map<std::wstring, CComPtr<CFrameContainer>> m_containers;
    std::set<std::wstring> m_locks;
    std::map<std::wstring, OpenControl> m_controls; // by invoke id
    // Closed from inside their own calls (a close button, the DTM's request): let go once those
    // calls are done.
    std::vector<CComPtr<IUnknown>> m_released;
    int m_nextInvokeId = 1;
};

} // namespace frameservices
