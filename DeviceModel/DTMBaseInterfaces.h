// What the device model needs of the DTM base services: outgoing FDT events, the DTM status and
// user messages. Implemented by the DTM base library.
#pragma once

#include "common/ProgressTicker.h"
#include "platform/base/Types.h"

#include <string>

// The DTM's outgoing FDT events. None of them throws; each does nothing while the frame has not
// provided the interface it needs (the status changes of a successful upload or download still
// happen). Callable from any thread.
class IDTMNotification : public IProgressSink {
public:
    ~IDTMNotification() override = default;
    virtual void SignalParameterChanged() = 0;
    // True only when the frame accepted the request.
    virtual bool SignalSaveRequest() = 0;
    virtual void SignalFunctionChanged() = 0;
    virtual void SignalFunctionFinished(const std::wstring& invokeId, bool success) = 0;
    virtual void SingalApplicationClosed(const std::wstring& invokeId) = 0;
    virtual void SignalPreparedToRelease() = 0;
    virtual void SignalScanResponse(const std::wstring& invokeId, const std::wstring& response) = 0;
    // An error message to the frame.
    virtual void SignalError(const std::wstring& text) = 0;
    virtual void SignalOnlineStateChanged(bool online) = 0;
    virtual void SignalPreparedToReleaseCommunication() = 0;
    // SignalProgress (title, percent, show) comes from IProgressSink.
    virtual void SignalUploadFinished(const std::wstring& invokeId, bool success) = 0;
    virtual void SignalDownloadFinished(const std::wstring& invokeId, bool success) = 0;
    virtual void SignalPrint(LONG functionId, bool checkPrintable) = 0;
    // True only when the frame accepted the start or the end of the audit transaction.
    virtual bool SignalAuditTrailTransaction(bool start) = 0;
    virtual void SignalAuditTrailEvent(const std::wstring& eventXml) = 0;
    virtual void SignalExplorerMethod1(const std::wstring& first, const std::wstring& second) = 0;
    virtual void SignalExplorerMethod4(const std::wstring& first, const std::wstring& second) = 0;
    virtual void SignalExplorerMethod3(const std::wstring& first, const std::wstring& second) = 0;
};

// The DTM-wide status: DTM state, data-set state, flags, tags and the checks of FDT calls against
// the DTM state. Setters of an unchanged value do nothing. Callable from any thread.
class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;
    // Without force a move the state machine does not allow throws CBaseException 518; a move to
    // the current state does nothing. The observers receive (old, new, text).
    virtual void SetState(LONG state, bool force, const std::wstring& text) = 0;
    virtual void SetDataSetState(LONG state) = 0;
    virtual void SetIsCommunicating(bool communicating) = 0;
    virtual LONG GetState() = 0;
    virtual LONG GetDataSetState() = 0;
    // Throws CBaseException 525 when the active FDT version forbids the outgoing call now.
    virtual void VerifyOutgoingCondition(LONG condition) = 0;
    // Throws CBaseException 525 when the DTM state forbids the FDT operation.
    virtual void VerifyCondition(LONG operation) = 0;
    virtual bool IsBusy() = 0;
    virtual void SetBusy(bool busy) = 0;
    // The device tag; also the category of the DTM's log entries.
    virtual std::wstring GetTag() = 0;
    virtual std::wstring GetSystemTag() = 0;
    virtual std::wstring GetVersionInfo() = 0;
    virtual bool IsPrivateDialogEnabled() = 0;
    virtual void CanOpenPrivateDialog(bool enabled) = 0;
    // 0 FDT 1.2, 1 FDT 1.2.1.
    virtual LONG GetFdtVersion() = 0;
    virtual std::wstring GetSystemGuiLabel() = 0;
    virtual void SetSystemGuiLabel(const std::wstring& label) = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual bool IsModifiedInDevice() = 0;
    virtual std::wstring GetLanguageId() = 0;
};

// A message box shown by the frame, synchronously on the calling thread. The arguments and the
// answer use the numberings of the FDT message enumerations (message type 3 "messageStop",
// buttons 1 "buttonsOk", button 3 "buttonOk"). Failures pass to the caller.
class IUserDialog {
public:
    virtual ~IUserDialog() = default;
    virtual LONG ShowDialog(LONG messageType, const std::wstring& title, const std::wstring& text,
                            LONG buttons, LONG defaultButton) = 0;
};
