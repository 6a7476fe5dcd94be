// Doubles and a fixture for the upload, download and consistency runs: a scripted communication
// service over an offline and an online store, and a frame side that records what reaches it.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "DeviceModel/AuditServiceInterfaces.h"
#include "DeviceModel/CommunicationInterfaces.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/ServiceEnvironments.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DeviceModelTestDoubles.h"
#include "DeviceModel/tests/ServiceTestDoubles.h"
#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Reads and writes through the registry's current store: a read stores the device value of the
// parameter, a write records the value the store held. onAccess runs first and may throw.
class CScriptedCommunication : public ICommunication {
public:
    explicit CScriptedCommunication(CParameters& registry) : m_registry(registry) {}

    void ReadParameter(LONG id) override {
        reads.push_back(id);
        readStores.push_back(m_registry.GetCurrentStoreId());
        if (onAccess)
            onAccess(id);
        const BYTE value = static_cast<BYTE>(deviceValueBase + id);
        m_registry.SetValue(id, &value, 1);
    }
    void WriteParameter(LONG id, BYTE reRead) override {
        if (onAccess)
            onAccess(id);
        writes.push_back({id, reRead, m_registry.GetCurrentStoreId(),
                          m_registry.GetPrimitiveParameter(id)->GetValueWrapper()->GetUChar()});
    }
    void HandleCommunicationRequest(CCommunicationRequest*) override {}
    ICommunicationOptimizer* GetCommunicationOptimizer() override { return optimizer.get(); }
    void SetCommunicationOptimizer(std::unique_ptr<ICommunicationOptimizer> o) override {
        optimizer = std::move(o);
    }
    void SetBaseLibraryInterfaces(CBaseLibraryInterfaces*) override {}
    void SetOperations(IOperations*) override {}

    struct Write {
        LONG id;
        BYTE reRead;
        LONG storeId;
        BYTE value;
    };
    std::vector<LONG> reads;
    std::vector<LONG> readStores;
    std::vector<Write> writes;
    std::function<void(LONG)> onAccess;
    BYTE deviceValueBase = 100;
    std::unique_ptr<ICommunicationOptimizer> optimizer;

private:
    CParameters& m_registry;
};

// Drops the ids it is told to and records what it was asked.
class CFilteringOptimizer : public ICommunicationOptimizer {
public:
    void Remove(LONG) override {}
    void Insert(LONG id) override { inserted.push_back(id); }
    bool IsReadNeeded(LONG id) override { return dropped.count(id) == 0; }
    void Clear() override { ++clears; }
    void RemoveReadCommandParameters(LONG) override {}

    std::set<LONG> dropped;
    std::vector<LONG> inserted;
    int clears = 0;
};

struct ProgressStep {
    SHORT percent;
    bool show;
    std::wstring title;
};

class CRecordingTransferFrame : public CNullDTMNotification,
                                public CNullDTMStatus,
                                public IDataSetPersistence,
                                public IAuditFunctionEventBuilder,
                                public IUserDialog {
public:
    void SignalError(const std::wstring& text) override { errors.push_back(text); }
    void SignalProgress(const std::wstring& title, SHORT percent, bool show) override {
        progress.push_back({percent, show, title});
    }
    void SetDataSetState(LONG state) override { dataSetStates.push_back(state); }
    void SetDirty() override { calls.push_back(L"SetDirty"); }
    void RequestSaveIfModified() override { calls.push_back(L"RequestSaveIfModified"); }
    std::wstring BuildFunctionEvent(const std::wstring& display) override { return L"event:" + display; }
    LONG ShowDialog(LONG type, const std::wstring& title, const std::wstring& text, LONG buttons,
                    LONG defaultButton) override {
        dialogs.push_back({type, title, text, buttons, defaultButton});
        return dialogAnswer;
    }

    std::vector<SHORT> Percents() const {
        std::vector<SHORT> percents;
        for (const auto& p : progress)
            percents.push_back(p.percent);
        return percents;
    }

    struct Dialog {
        LONG type;
        std::wstring title;
        std::wstring text;
        LONG buttons;
        LONG defaultButton;
    };
    std::vector<ProgressStep> progress;
    std::vector<std::wstring> errors;
    std::vector<LONG> dataSetStates;
    std::vector<std::wstring> calls;
    std::vector<Dialog> dialogs;
    LONG dialogAnswer = 4;
};

class CRecordingAuditService : public IAuditService {
public:
    void EnableAuditTrail() override {}
    void DisableAuditTrail() override {}
    bool IsAuditTrailEnabled() override { return true; }
    bool StartAuditTransaction() override {
        calls.push_back(L"start");
        return accept;
    }
    bool StopAuditTransaction() override {
        calls.push_back(L"stop");
        return true;
    }
    void LogAuditEvent(const std::wstring& eventXml, bool cache) override {
        calls.push_back(eventXml + (cache ? L" (cached)" : L""));
    }
    void LogStandardAuditEvent(const std::wstring&) override {}
    void CommitCachedAuditEvents() override {}
    void DiscardCachedAuditEvents() override {}

    bool accept = true;
    std::vector<std::wstring> calls;
};

class CFakeIdentification : public IIdentificationService {
public:
    bool IsExpectedDeviceTypeConnected() override { return expected; }
    bool expected = true;
};

// Offline (1) and online (2) stores with the 8-bit parameters 1 to 5 in each; the online store is
// current, as it is between edit actions of the online user interface.
class TransferFixture : public ::testing::Test {
protected:
    TransferFixture() {
        texts.AddText(L"UNKNOWN_VIRTUAL_MEMORY", L"Unknown data set");
        texts.AddText(L"UPLOAD_SERVICE_PROGRESS", L"Uploading");
        texts.AddText(L"DOWNLOAD_SERVICE_PROGRESS", L"Downloading");
        texts.AddText(L"DOWNLOAD_SERVICE_UNAPPLIED_DATA", L"Drop the unapplied changes?");
        texts.AddText(L"ERROR_CONNECTED_DEVICE", L"Wrong device connected");
        texts.AddText(L"UPLOAD_SERVICE_ERROR_READING_PARAM", L"Cannot read %s (%d)");
        texts.AddText(L"DOWNLOAD_SERVICE_ERROR_WRITING_PARAM", L"Cannot write %s");
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        for (LONG id = 1; id <= 5; ++id) {
            for (CVirtualMemory* store : {&offline, &online}) {
                auto* parameter = new CUInt8Parameter(store, id, L"p" + std::to_wstring(id));
                store->Add(parameter, id);
                parameter->GetValueWrapper()->SetUChar(static_cast<BYTE>(id));
            }
            services.lookup.Register(id, L"p" + std::to_wstring(id));
        }
        registry.SelectStore(CParameters::ONLINE_STORE);

        environment.m_pCommunication = &communication;
        environment.m_pParameters = &registry;
        environment.m_pCommonServices = &services;
        environment.m_pIdentification = &identification;
        environment.m_pStatus = &frame;
        environment.m_pAuditService = &audit;
        neighbours.m_pNotification = &frame;
        neighbours.m_pPersistence = &frame;
        neighbours.m_pEventBuilder = &frame;
        neighbours.m_pUserDialog = &frame;
    }

    std::vector<BYTE> Values(CVirtualMemory& store) const {
        std::vector<BYTE> values;
        for (LONG id = 1; id <= 5; ++id)
            values.push_back(store.GetPrimitiveParameter(id)->GetValueWrapper()->GetUChar());
        return values;
    }
    static std::wstring Event(const std::wstring& display) { return L"event:" + display; }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CTestCommonServices services;
    CParameters registry;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CScriptedCommunication communication{registry};
    CRecordingTransferFrame frame;
    CRecordingAuditService audit;
    CFakeIdentification identification;
    CUpDownLoadEnvironment environment;
    CTransferNeighbours neighbours;
};
