// The upload and the consistency run over the real HART command layer: a reply the device refuses
// must end the run as failed, not as loaded.
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "DeviceModel/tests/TransferTestDoubles.h"

namespace {

// Command 3 reads the 8-bit parameters 10 and 11, declared in both stores.
class TransferOverHart : public HartFixture {
protected:
    TransferOverHart() {
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        for (LONG id : {0, 10, 11})
            offline.Add(new CUInt8Parameter(&offline, id, L"p" + std::to_wstring(id)), id);
        Declare<CUInt8Parameter>(10);
        Declare<CUInt8Parameter>(11);
        CHARTCommand* command = AddCommand(3);
        command->AddResponseParameter(10, 0);
        command->AddResponseParameter(11, 0);
        command->AddResponseCode(std::make_unique<CHARTResponseCode>(16, 4, L"access_restricted", L""));
        for (LONG id : {10, 11}) {
            Selector().AddCommandIdentifier(id, 3, 0, 0);
            online.GetPrimitiveParameter(id)->AddUpdater(new CCountingUpdater(&store));
        }
        environment.m_pCommunication = &service;
        environment.m_pParameters = &registry;
        environment.m_pCommonServices = &services;
        environment.m_pIdentification = &identification;
        environment.m_pStatus = &frame;
        environment.m_pAuditService = &audit;
        neighbours.m_pNotification = &frame;
        neighbours.m_pPersistence = &frame;
        upload = std::make_unique<CHartUploadService>(environment, neighbours);
        upload->AddParameterId(10);
        upload->AddParameterId(11);
        interfaces.m_pUIManager = &ui;
    }
    BYTE OfflineValue(LONG id) { return offline.GetPrimitiveParameter(id)->GetValueWrapper()->GetUChar(); }

    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory& online = store;
    CRecordingTransferFrame frame;
    CRecordingAuditService audit;
    CFakeIdentification identification;
    CUpDownLoadEnvironment environment;
    CTransferNeighbours neighbours;
    std::unique_ptr<CHartUploadService> upload;
    CBaseLibraryInterfaces interfaces;
    COnlineConsistencyService consistency{&service, &online, &interfaces, &frame};
};

TEST_F(TransferOverHart, AcceptedReplyLoadsTheOfflineDataSet) {
    // Each parameter of the list is read on its own.
    access.AnswerCode(0, L"0A0B").AnswerCode(0, L"0A0B");
    bool aborted = false;

    EXPECT_TRUE(upload->PerformUploadFromDevice(aborted));

    EXPECT_EQ(OfflineValue(10), 0x0A);
    EXPECT_EQ(OfflineValue(11), 0x0B);
    EXPECT_EQ(frame.dataSetStates, std::vector<LONG>{3});
}

TEST_F(TransferOverHart, RefusedOrLostRepliesFailTheUpload) {
    const CHARTStatus refusals[] = {
        CHARTStatus(0, STATUS_RESPONSE_CODE, 16),   // an error class of the table
        CHARTStatus(0, STATUS_RESPONSE_CODE, 64),   // not in the table at all
        CHARTStatus(0, STATUS_COMMUNICATION, 0x88), // the exchange itself failed
    };
    for (const CHARTStatus& status : refusals) {
        SCOPED_TRACE(static_cast<int>(status.m_value));
        frame = CRecordingTransferFrame();
        access.Answer(L"", status);
        bool aborted = false;

        EXPECT_FALSE(upload->PerformUploadFromDevice(aborted));

        EXPECT_FALSE(aborted);
        EXPECT_TRUE(access.replies.empty()) << "the device was not asked";
        EXPECT_EQ(OfflineValue(10), 0);
        EXPECT_TRUE(frame.dataSetStates.empty());
    }
}

TEST_F(TransferOverHart, RefusedReplyMakesTheConsistencyRunFail) {
    access.AnswerCode(16);

    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());

    EXPECT_FALSE(consistency.IsConsistent());
    ASSERT_FALSE(Broadcasts(142).empty());
    EXPECT_EQ(Broadcasts(142).back().second, L"error");
}

} // namespace
