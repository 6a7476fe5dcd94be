#include "DeviceModel/UploadService.h"

#include "DeviceModel/tests/TransferTestDoubles.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class UploadService : public TransferFixture {
protected:
    CHartUploadService& Service() {
        if (!m_service)
            m_service = std::make_unique<CHartUploadService>(environment, neighbours);
        return *m_service;
    }
    void AddParameters(LONG count) {
        for (LONG id = 1; id <= count; ++id)
            Service().AddParameterId(id);
    }
    bool Run(bool& aborted) { return Service().PerformUploadFromDevice(aborted); }

    std::unique_ptr<CHartUploadService> m_service;
};

struct ProgressCase {
    LONG parameters;
    std::vector<SHORT> percents;
};

TEST_F(UploadService, SuccessfulUploadReportsProgressOverBothListsAndMarksTheDataSetLoaded) {
    const ProgressCase cases[] = {
        {0, {0, 50, 99, 100}},
        {3, {0, 0, 33, 66, 99, 100}},
        {4, {0, 0, 25, 50, 75, 99, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        m_service.reset();
        frame = CRecordingTransferFrame();
        audit.calls.clear();
        AddParameters(c.parameters);
        bool aborted = true;

        EXPECT_TRUE(Run(aborted));

        EXPECT_FALSE(aborted);
        EXPECT_EQ(frame.Percents(), c.percents);
        for (const auto& step : frame.progress) {
            EXPECT_EQ(step.title, L"Uploading");
            EXPECT_EQ(step.show, step.percent != 100);
        }
        EXPECT_EQ(frame.dataSetStates, std::vector<LONG>{3});
        EXPECT_EQ(frame.calls, (std::vector<std::wstring>{L"SetDirty", L"RequestSaveIfModified"}));
        EXPECT_EQ(audit.calls, (std::vector<std::wstring>{L"start", Event(L"Upload started."),
                                                          Event(L"Upload finished."), L"stop"}));
    }
    // The reads went to the offline store, which was current only during the upload.
    EXPECT_EQ(communication.readStores, std::vector<LONG>(7, CParameters::OFFLINE_STORE));
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
    EXPECT_EQ(Values(offline), (std::vector<BYTE>{101, 102, 103, 104, 5}));
    EXPECT_EQ(Values(online), (std::vector<BYTE>{1, 2, 3, 4, 5}));
}

TEST_F(UploadService, GenericServiceUsesItsOwnCountAndRunsTheUpdaters) {
    int updaterReads = 0;
    offline.GetPrimitiveParameter(5)->AddUpdater(new CCountingUpdater(&offline, &updaterReads));
    CUploadService service(environment, neighbours);
    for (LONG id = 1; id <= 4; ++id)
        service.AddParameterId(id);
    bool aborted = false;

    EXPECT_TRUE(service.PerformUploadFromDevice(aborted));

    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 0, 25, 50, 75, 100}));
    EXPECT_GE(updaterReads, 1);
    EXPECT_EQ(frame.dataSetStates, std::vector<LONG>{3});
}

TEST_F(UploadService, FailedReadRestoresTheBeforeImageAndStillRequestsASave) {
    AddParameters(5);
    communication.onAccess = [](LONG id) {
        if (id == 3)
            throw CBaseException(L"CCommunicationService::ReadParameter", ERR_NOT_SPECIFIED, L"no answer");
    };
    bool aborted = true;

    EXPECT_FALSE(Run(aborted));

    EXPECT_FALSE(aborted);
    EXPECT_EQ(communication.reads, (std::vector<LONG>{1, 2, 3}));
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 0, 20, 100}));
    EXPECT_EQ(Values(offline), (std::vector<BYTE>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(offline.IsModified());
    EXPECT_TRUE(frame.dataSetStates.empty());
    const auto entries = services.logger.WithMessage(L"Error during upload");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 0);
    EXPECT_EQ(entries[0].details, L"Cannot read p3 (3)");
    EXPECT_EQ(frame.calls, (std::vector<std::wstring>{L"SetDirty", L"RequestSaveIfModified"}));
    EXPECT_EQ(audit.calls.at(2), Event(L"Error during Upload. Before image was applied."));
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
}

TEST_F(UploadService, ParameterTheDeviceRefusedFailsTheUpload) {
    // The command layer leaves a parameter without a valid value when the device answers its read
    // with an error response code or the exchange fails.
    AddParameters(4);
    communication.onAccess = [this](LONG id) {
        if (id == 2)
            offline.GetPrimitiveParameter(2)->SetValueValid(false);
    };
    bool aborted = false;

    EXPECT_FALSE(Run(aborted));

    EXPECT_EQ(communication.reads, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(Values(offline), (std::vector<BYTE>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(frame.dataSetStates.empty());
    EXPECT_EQ(audit.calls.at(2), Event(L"Error during Upload. Before image was applied."));

    // The refusal belongs to that run: a later run that leaves the parameter alone (the service
    // skips hidden parameters) is not failed by it.
    communication.onAccess = nullptr;
    EXPECT_TRUE(Run(aborted));
}

TEST_F(UploadService, AbortStopsBeforeTheNextReadAndRequestsNoSave) {
    AddParameters(4);
    communication.onAccess = [this](LONG id) {
        if (id == 2)
            Service().Abort(L"user");
    };
    bool aborted = false;

    EXPECT_FALSE(Run(aborted));

    EXPECT_TRUE(aborted);
    EXPECT_EQ(communication.reads, (std::vector<LONG>{1, 2}));
    EXPECT_EQ(Values(offline), (std::vector<BYTE>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(frame.Percents().back(), 100);
    EXPECT_EQ(audit.calls.at(2), Event(L"Upload aborted. Before image was applied."));
    EXPECT_EQ(Service().GetAbortText(), L"user");

    // The request was used up: the next upload runs through.
    communication.onAccess = nullptr;
    EXPECT_TRUE(Run(aborted));
    EXPECT_FALSE(aborted);
}

TEST_F(UploadService, WrongDeviceTouchesNoStore) {
    AddParameters(2);
    identification.expected = false;
    bool aborted = false;

    EXPECT_FALSE(Run(aborted));

    EXPECT_TRUE(communication.reads.empty());
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 100}));
    EXPECT_EQ(frame.errors, std::vector<std::wstring>{L"Wrong device connected"});
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
    EXPECT_EQ(audit.calls.at(2), Event(L"Error during Upload. Before image was applied."));
}

TEST_F(UploadService, RegistryWithoutOfflineStoreEndsAsErrorWithoutLeavingTheService) {
    CParameters empty;
    environment.m_pParameters = &empty;
    CHartUploadService broken(environment, neighbours);
    broken.AddParameterId(1);
    bool aborted = false;

    EXPECT_FALSE(broken.PerformUploadFromDevice(aborted));

    EXPECT_FALSE(aborted);
    EXPECT_TRUE(communication.reads.empty());
    EXPECT_TRUE(frame.dataSetStates.empty());
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 100}));
    EXPECT_EQ(audit.calls.at(2), Event(L"Error during Upload. Before image was applied."));
}

TEST_F(UploadService, RefusedAuditTransactionSendsNoEvents) {
    audit.accept = false;
    bool aborted = false;

    EXPECT_TRUE(Run(aborted));

    EXPECT_EQ(audit.calls, std::vector<std::wstring>{L"start"});
}

TEST_F(UploadService, DiscardUnappliedDataDropsOnlyPendingChanges) {
    offline.CreateWorkingCopy();
    EXPECT_TRUE(Service().DiscardUnappliedData());
    EXPECT_EQ(Values(offline), (std::vector<BYTE>{1, 2, 3, 4, 5}));

    registry.SelectStore(CParameters::OFFLINE_STORE);
    offline.GetPrimitiveParameter(1)->GetValueWrapper()->SetUChar(9);
    ASSERT_TRUE(offline.HasChanges());
    EXPECT_TRUE(Service().DiscardUnappliedData());
    EXPECT_FALSE(offline.HasChanges());
    EXPECT_EQ(offline.GetPrimitiveParameter(1)->GetValueWrapper()->GetUChar(), 1);
}

} // namespace
