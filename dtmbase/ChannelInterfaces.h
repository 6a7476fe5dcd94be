// What a channel of the DTM hands on to the code that creates it: the device- or protocol-specific
// handling of communication and child topology, and the data set the channel's properties live in.
#pragma once

#include "dtmbase/RepositoryInterface.h"
#include "platform/base/Types.h"
#include "platform/com/Bstr.h"

#include <string>

struct IFdtCommunicationEvents;
class CDTMProxy;
class CDtmDeviceList;

// Receives the channel's FDT communication and scan calls, with the texts unchanged and the
// channel's context as last argument. Writes its answer into the result flag. Called on the
// frame's apartment thread; any pending request and its answer are the handler's.
class IChannelCommunication {
public:
    virtual ~IChannelCommunication() = default;
    // The sink comes without a reference of the channel's.
    virtual void ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                                VARIANT_BOOL* result, LONG context) = 0;
    virtual void DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, LONG context) = 0;
    virtual void TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, LONG context) = 0;
    virtual void SubTopologyScanRequest(BSTR invokeId, VARIANT_BOOL* result, LONG context) = 0;
    virtual void ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* result, LONG context) = 0;
    virtual void CancelAction(BSTR invokeId, VARIANT_BOOL* result, LONG context) = 0;
    virtual void Abort(BSTR communicationReference, LONG context) = 0;
};

// Decides on the channel's parameters and its children; the channel id comes first. Called on
// the frame's apartment thread.
class IChannelTopology {
public:
    virtual ~IChannelTopology() = default;
    // An empty text when the handler has no parameter document for the protocol.
    virtual std::wstring GetChannelParameters(const std::wstring& channelId,
                                              const std::wstring& protocolId) = 0;
    // True when the handler accepts the parameter document.
    virtual bool SetChannelParameters(const std::wstring& channelId, const std::wstring& protocolId,
                                      const std::wstring& parameters) = 0;
    virtual void OnChildChanged(const std::wstring& channelId, CDTMProxy& child, bool added) = 0;
    // True when the child may be added (adding true) or removed.
    virtual bool ValidateChild(const std::wstring& channelId, CDTMProxy& child, bool adding) = 0;
    // Changes the devices' entries in place.
    virtual void SetChildrenAddresses(const std::wstring& channelId, CDtmDeviceList& devices) = 0;
};

// The DTM object's data set as its channels use it. Implemented by the DTM object; used on the
// frame's apartment thread.
class IChannelDataSet {
public:
    virtual ~IChannelDataSet() = default;
    // Counted: the first lock asks the frame; true when the data set is locked.
    virtual bool LockDataSet() = 0;
    // Counted: the last unlock requests a save when the data set is modified, then unlocks.
    virtual void UnlockDataSet() = 0;
    virtual IRepository& GetRepository() = 0;
    // Asks the frame to save the data set; a refusal is the DTM object's to log.
    virtual void SignalSaveRequest() = 0;
};
