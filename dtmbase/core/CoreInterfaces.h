// What the parts of the concrete core know of each other: the DTM they serve, and one narrow
// interface per part that others call. CDTMCoreImpl owns every part and wires them together.
#pragma once

#include "dtmbase/CommandRequest.h"
#include "dtmbase/DTMBase.h"
#include "dtmbase/EntryPoint.h"

#include <memory>
#include <string>

class IDeviceModel;

// The DTM the parts serve. Implemented by the core; valid as long as the parts live.
class ICoreContext {
public:
    virtual ~ICoreContext() = default;
    // The DTM object: its base services, notifications and entry-point frame.
    virtual CDTMBase& Dtm() = 0;
    // The base object's status, null once the base services are gone.
    virtual IDTMStatus* Status() = 0;
    // The device model, null when there is none. The core owns it; parts ask for it at each use.
    virtual IDeviceModel* DeviceModel() = 0;
};

// The command worker as the other parts use it. Any thread.
class ICommandQueue {
public:
    virtual ~ICommandQueue() = default;
    // Starts the worker unless it runs; throws std::runtime_error when no thread starts.
    virtual void Start() = 0;
    // Queues at the front or the back; a refused request is deleted. While the communication is
    // being released, device work of kinds 3 to 5 is refused too. True when queued.
    virtual bool Queue(std::unique_ptr<CommandRequest> request, bool front) = 0;
    // While the communication is being released (or the base services are gone) no device work
    // is queued.
    virtual bool RefusesDeviceWork() = 0;
    // The requests taken out.
    virtual unsigned RemoveIf(Threading::CPredicateBase<CommandRequest>& predicate) = 0;
    virtual bool IsRunning() = 0;
    // True when the edit sessions may queue no more: the limit of the named item
    // "MaxNumberOfWorkerQueueItems" is reached.
    virtual bool IsFull() = 0;
    // Waits for the request under way; pumping, the calling apartment's messages meanwhile.
    virtual void Stop(bool pump) = 0;
    // True from the start of the DTM's release: the edit sessions take nothing more.
    virtual bool IsReleasing() = 0;
    virtual void SetReleasing(bool releasing) = 0;
    // The named item "MaxNumberOfWorkerQueueItems".
    virtual void SetLimit(unsigned limit) = 0;
};

// The connection to the device as the identity check uses it. Command worker thread.
class IDeviceConnection {
public:
    virtual ~IDeviceConnection() = default;
    // Throws when there is no communication.
    virtual bool IsConnected() = 0;
    virtual unsigned ConnectionCount() = 0;
    // Disconnects when connected, else sends an Abort; never fails.
    virtual void CloseConnection() = 0;
};

// The device identity as the other parts read it.
class IDeviceIdentity {
public:
    // The check has not run (or its result was dropped), confirmed the device, or found another.
    static constexpr LONG kUnknown = 0;
    static constexpr LONG kConfirmed = 1;
    static constexpr LONG kFailed = 2;

    virtual ~IDeviceIdentity() = default;
    // Any thread.
    virtual LONG State() = 0;
    // Drops the result: the next online work checks again. Any thread.
    virtual void Forget() = 0;
    // Command worker thread: the check unless the device is confirmed on the current connection or
    // was found foreign, then the online data set read when it is not consistent.
    virtual void EnsureOnlineDataSet() = 0;
    // The stop message of a foreign device; its failure passes on.
    virtual void ShowForeignDeviceMessage() = 0;
    // The named item "IsIdentityCheckNeeded": a failed check is answered once, then dropped.
    virtual bool TakeCheckNeeded() = 0;
};

// The running device method as the shutdown uses it.
class IRunningMethod {
public:
    virtual ~IRunningMethod() = default;
    // While a running method refuses cancelling: tells the frame so and answers true.
    virtual bool RefuseWhileCannotCancel() = 0;
    // Cancels the running method, if any.
    virtual void CancelRunning() = 0;
};

// What the edit sessions leave to the core: the pre-edit actions (a step the core's users may
// replace) and the device commands of the action table.
class IEditActionHost {
public:
    virtual ~IEditActionHost() = default;
    virtual void RunPreEditActions(LONG mode, const std::wstring& listOfControls) = 0;
    virtual bool ExecuteDeviceCommand(LONG kind, const std::wstring& text) = 0;
};

// Forgets every pending read of the model's communication optimizer; any thread.
void ResetCommunicationOptimizer(IDeviceModel* model);

// Inside a part: the unchecked entry frame under the DTM's tag, for the entry points that make
// their own checks.
#define CORE_UNCHECKED_ENTRY(context, name)                                                                  \
    CEntryPoint(CEntryPoint::kUnchecked, (context).Dtm().GetTag(), name, DTM_SOURCE_FILE, __LINE__)
