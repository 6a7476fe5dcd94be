// The upload and the consistency run over the real HART command layer: a reply the device refuses
// must end the run as failed, not as loaded.
#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "DeviceModel/tests/TransferTestDoubles.h"

namespace {

// Command 3 reads the 8-bit parameters 10 and 11, declared in both stores; command 130 writes 10.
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
        CHARTCommand* write = AddCommand(130);
        write->AddRequestParameter(10, 0);
        write->AddResponseParameter(10, 0);
        Selector().AddCommandIdentifier(10, 130, 0, 1);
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
        neighbours.m_pEventBuilder = &frame;
        upload = std::make_unique<CHartUploadService>(environment, neighbours);
        upload->AddParameterId(10);
        upload->AddParameterId(11);
        download = std::make_unique<CDownloadService>(environment, neighbours);
        download->AddParameterId(10);
        service.SetOperations(&operations);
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
    std::unique_ptr<CDownloadService> download;
    CFakeOperations operations;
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

TEST_F(TransferOverHart, FailingActionFailsTheUploadOrDownload) {
    struct Case {
        const char* name;
        void (IParameterAction::*set)(LONG);
        bool upload;
        std::vector<BYTE> exchanged;
        const wchar_t* logged;
    };
    const Case cases[] = {
        {"post-read", &IParameterAction::SetPostReadAction, true, {3}, L"Error reading parameter"},
        {"pre-write", &IParameterAction::SetPreWriteAction, false, {}, L"Error writing parameter"},
        {"post-write", &IParameterAction::SetPostWriteAction, false, {130}, L"Error writing parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame = CRecordingTransferFrame();
        audit.calls.clear();
        access = CScriptedHartAccess();
        access.onExchange = [this](BYTE command) { access.AnswerCode(0, command == 3 ? L"0A0B" : L"00"); };
        const size_t logged = ModelEntries(c.logged).size();
        CPrimitiveParameter* parameter = offline.GetPrimitiveParameter(10);
        parameter->SetPostReadAction(0);
        parameter->SetPreWriteAction(0);
        parameter->SetPostWriteAction(0);
        (parameter->*c.set)(20001);
        operations.answer = false;
        bool aborted = false;

        const bool done =
            c.upload ? upload->PerformUploadFromDevice(aborted) : download->PerformDownloadToDevice(aborted);

        EXPECT_FALSE(done);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(access.Commands(), c.exchanged);
        EXPECT_EQ(ModelEntries(c.logged).size() - logged, 1u);
        EXPECT_FALSE(dtm.errors.empty());
        EXPECT_TRUE(frame.dataSetStates.empty());
        EXPECT_TRUE(
            static_cast<CCommunicationOptimizer*>(service.GetCommunicationOptimizer())->GetPending().empty());
        ASSERT_GE(audit.calls.size(), 2u);
        EXPECT_EQ(audit.calls[audit.calls.size() - 2],
                  c.upload ? L"event:Error during Upload. Before image was applied."
                           : L"event:Download finished with error.");
        dtm.errors.clear();
    }
}

TEST_F(TransferOverHart, HiddenParameterDoesNotHideItsCommandNeighbour) {
    Parameter(10)->SetVisible(false);
    access.AnswerCode(0, L"0A0B");

    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());

    EXPECT_EQ(access.Commands(), std::vector<BYTE>{3});
    EXPECT_EQ(Parameter(11)->GetValueWrapper()->GetUChar(), 0x0B);
    EXPECT_TRUE(consistency.IsConsistent());
}

TEST_F(TransferOverHart, RefusedReplyMakesTheConsistencyRunFail) {
    access.AnswerCode(16);

    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());

    EXPECT_FALSE(consistency.IsConsistent());
    ASSERT_FALSE(Broadcasts(142).empty());
    EXPECT_EQ(Broadcasts(142).back().second, L"error");
}

} // namespace
