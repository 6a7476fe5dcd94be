// What the device model needs of the DTM base services: outgoing FDT events, the DTM status and
// user messages. Implemented by the DTM base library.
#pragma once

#include "platform/base/Types.h"

#include <string>

// The DTM's outgoing FDT events. None of them throws; each does nothing while the frame has not
// provided its event interface. Callable from any thread.
class IDTMNotification {
public:
    virtual ~IDTMNotification() = default;
    // An error message to the frame.
    virtual void SignalError(const std::wstring& text) = 0;
    virtual void SignalProgress(const std::wstring& title, SHORT percent, bool show) = 0;
    // True only when the frame accepted the start or the end of the audit transaction.
    virtual bool SignalAuditTrailTransaction(bool start) = 0;
    virtual void SignalAuditTrailEvent(const std::wstring& eventXml) = 0;
};

// The DTM status; an unchanged value does nothing.
class IDTMStatus {
public:
    virtual ~IDTMStatus() = default;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual void SetDataSetState(LONG state) = 0;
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
