// The status bar of a user control: connection, communication, lock, data-set state, modified in
// device, direct mode, device status and a message text.
#pragma once

#include <string>

enum ConnectionState : int {
    kConnectionConnected = 0,
    kConnectionDisconnected = 1,
    kConnectionGoingOnline = 2,
    kConnectionGoingOffline = 3,
    kConnectionAborted = 4,
};

enum DataSetState : int {
    kDataSetDefault = 0,
    kDataSetValidModified = 1,
    kDataSetInvalidModified = 2,
    kDataSetAllDataLoaded = 3,
};

// Any other value empties the lock pane.
enum LockState : int {
    kLockDataSet = 1,
    kLockDataSetLocked = 2,
    kLockDevice = 3,
    kLockDeviceLocked = 4,
};

// Any other value empties the device status pane.
enum DeviceStatus : int {
    kDeviceStatusFailure = 1,
    kDeviceStatusFunctionalCheck = 2,
    kDeviceStatusOffSpecification = 3,
    kDeviceStatusMaintenanceRequired = 4,
    kDeviceStatusOk = 5,
};

class IStatusArea {
public:
    virtual ~IStatusArea() = default;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetConnectionState(int state) = 0;
    virtual void SetDataSetState(int state) = 0;
    virtual void SetLockState(int state) = 0;
    virtual void SetDeviceStatus(int status) = 0;
    // The indicator goes shortly after the end of communication, so that a burst of short exchanges
    // does not flicker.
    virtual void SetCommunicating(bool communicating) = 0;
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual void SetDirectMode(bool direct) = 0;
};
