// Doubles of what a channel object uses: the DTM object with its status and notification, the
// data set with its repository and counted lock, and recording handlers.
#pragma once

#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/BaseException.h"
#include "dtmbase/ChannelInterfaces.h"
#include "platform/com/Variant.h"

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace channeltest {

inline std::wstring Text(BSTR value) {
    return std::wstring(com::BstrView(value));
}

class CRepositoryDouble : public IRepository {
public:
    void SetItem(const CComBSTR& name, const VARIANT& value) override {
        items[name.str()] = CComVariant(value);
        dirty = true;
    }
    CComVariant GetItem(const CComBSTR& name) const override {
        auto it = items.find(name.str());
        if (it == items.end())
            throw std::runtime_error("CRepository: Item not found");
        return it->second;
    }
    void Write(CStreamWrapper&) override {}
    void Read(CStreamWrapper&) override {}
    bool IsDirty() const override { return dirty; }
    void ClearDirty() override { dirty = false; }

    // The item as text, or "<missing>".
    std::wstring Value(const std::wstring& name) const {
        auto it = items.find(name);
        return it == items.end() ? L"<missing>" : VariantToText(it->second);
    }

    std::map<std::wstring, CComVariant> items;
    bool dirty = true;
};

// A counted lock that the frame may refuse.
class CDataSetDouble : public IChannelDataSet {
public:
    bool LockDataSet() override {
        ++lockCalls;
        if (refuseLock)
            return false;
        ++lockCount;
        return true;
    }
    void UnlockDataSet() override {
        ++unlockCalls;
        --lockCount;
    }
    IRepository& GetRepository() override { return repository; }
    void SignalSaveRequest() override { ++saveRequests; }

    CRepositoryDouble repository;
    bool refuseLock = false;
    int lockCalls = 0;
    int unlockCalls = 0;
    int lockCount = 0;
    int saveRequests = 0;
};

// A status whose state machine refuses the listed operations with 525.
class CChannelStatus : public CNullDTMStatus {
public:
    void VerifyCondition(LONG operation) override {
        checked.push_back(operation);
        if (!refuseAll && !refused.count(operation))
            return;
        if (failInstead)
            throw std::runtime_error("state machine failed");
        throw CBaseException(L"CDTMStateMachine::VerifyCondition", ERR_REJECTED_BY_STATE_MACHINE,
                             L"operation " + std::to_wstring(operation));
    }
    std::wstring GetTag() override { return tag; }
    std::wstring GetSystemTag() override { return systemTag; }

    std::set<LONG> refused;
    bool refuseAll = false;
    // A refusal throws a standard exception instead of 525.
    bool failInstead = false;
    std::vector<LONG> checked;
    std::wstring tag = L"PT-101";
    std::wstring systemTag = L"Root/PT-101";
};

class CChannelNotification : public CNullDTMNotification {
public:
    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    std::vector<std::wstring> errors;
};

class CDTMObjectDouble : public IDTMBase {
public:
    CDTMBase* GetDTMObject() override { return nullptr; }
    IUIManager* GetUIManager() override { return nullptr; }
    CFunctionManager* GetFunctionManager() override { return nullptr; }
    CDeviceType* GetDeviceType() override { return nullptr; }
    CPersistenceManager* GetPersistenceManager() override { return nullptr; }
    IContainerServices* GetContainerServices() override { return containerServices; }
    IDTMStatus* GetStatus() override { return &status; }
    IDTMNotification* GetNotification() override { return &notification; }
    std::wstring GetDTMFolder() override { return {}; }
    IUserDialog* GetUserDialog() override { return nullptr; }
    IDataSetPersistence* GetDataSetPersistence() override { return nullptr; }
    IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() override { return nullptr; }
    IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override { return nullptr; }
    IChannelAdministration* GetChannelAdministration() override { return nullptr; }
    IDTMSession* GetSession() override { return nullptr; }
    IDeviceTypeVersion* GetDeviceTypeVersion() override { return nullptr; }
    IFunctionCatalog* GetFunctionCatalog() override { return nullptr; }
    IDocumentationBuilderFactory* GetDocumentationBuilders() override { return nullptr; }

    CChannelStatus status;
    CChannelNotification notification;
    IContainerServices* containerServices = nullptr;
};

// Records every call as one line and answers with the configured flag.
class CRecordingCommunication : public IChannelCommunication {
public:
    void ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR protocolId, BSTR request,
                        VARIANT_BOOL* result, LONG context) override {
        lastSink = sink;
        Record(L"Connect " + Text(invokeId) + L" " + Text(protocolId) + L" " + Text(request), result,
               context);
    }
    void DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, LONG context) override {
        Record(L"Disconnect " + Text(invokeId) + L" " + Text(request), result, context);
    }
    void TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, LONG context) override {
        Record(L"Transaction " + Text(invokeId) + L" " + Text(request), result, context);
    }
    void SubTopologyScanRequest(BSTR invokeId, VARIANT_BOOL* result, LONG context) override {
        Record(L"SubTopologyScan " + Text(invokeId), result, context);
    }
    void ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* result, LONG context) override {
        Record(L"Scan " + Text(invokeId) + L" " + Text(protocolId), result, context);
    }
    void CancelAction(BSTR invokeId, VARIANT_BOOL* result, LONG context) override {
        Record(L"Cancel " + Text(invokeId), result, context);
    }
    void Abort(BSTR communicationReference, LONG context) override {
        Record(L"Abort " + Text(communicationReference), nullptr, context);
    }

    std::vector<std::wstring> calls;
    VARIANT_BOOL answer = VARIANT_TRUE;
    IFdtCommunicationEvents* lastSink = nullptr;

private:
    void Record(const std::wstring& call, VARIANT_BOOL* result, LONG context) {
        calls.push_back(call + L" #" + std::to_wstring(context));
        if (result)
            *result = answer;
    }
};

class CRecordingTopology : public IChannelTopology {
public:
    std::wstring GetChannelParameters(const std::wstring& channelId,
                                      const std::wstring& protocolId) override {
        calls.push_back(L"Get " + channelId + L" " + protocolId);
        return parameters;
    }
    bool SetChannelParameters(const std::wstring& channelId, const std::wstring& protocolId,
                              const std::wstring&) override {
        calls.push_back(L"Set " + channelId + L" " + protocolId);
        return accept;
    }
    void OnChildChanged(const std::wstring& channelId, CDTMProxy&, bool added) override {
        calls.push_back(std::wstring(added ? L"Added " : L"Removed ") + channelId);
    }
    bool ValidateChild(const std::wstring& channelId, CDTMProxy&, bool adding) override {
        calls.push_back(std::wstring(adding ? L"ValidateAdd " : L"ValidateRemove ") + channelId);
        return accept;
    }
    void SetChildrenAddresses(const std::wstring& channelId, CDtmDeviceList& devices) override {
        calls.push_back(L"Addresses " + channelId);
        if (changeDevices)
            changeDevices(devices);
    }

    std::vector<std::wstring> calls;
    std::wstring parameters;
    bool accept = true;
    std::function<void(CDtmDeviceList&)> changeDevices;
};

} // namespace channeltest
