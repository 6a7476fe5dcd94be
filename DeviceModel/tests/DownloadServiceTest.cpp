#include "DeviceModel/DownloadService.h"

#include "DeviceModel/tests/TransferTestDoubles.h"

#include <gtest/gtest.h>

namespace {

class DownloadService : public TransferFixture {
protected:
    DownloadService() {
        for (LONG id = 1; id <= 4; ++id)
            service.AddParameterId(id);
    }
    std::vector<LONG> WrittenIds() const {
        std::vector<LONG> ids;
        for (const auto& w : communication.writes)
            ids.push_back(w.id);
        return ids;
    }

    CDownloadService service{environment, neighbours};
};

TEST_F(DownloadService, WritesTheOfflineValuesWithReReadsAndMarksTheDataSetLoaded) {
    bool aborted = true;

    EXPECT_TRUE(service.PerformDownloadToDevice(aborted));

    EXPECT_FALSE(aborted);
    ASSERT_EQ(communication.writes.size(), 4u);
    for (const auto& w : communication.writes) {
        EXPECT_EQ(w.reRead, 1);
        EXPECT_EQ(w.storeId, CParameters::OFFLINE_STORE);
        EXPECT_EQ(w.value, static_cast<BYTE>(w.id));
    }
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 0, 25, 50, 75, 100}));
    EXPECT_EQ(frame.progress.front().title, L"Downloading");
    EXPECT_FALSE(frame.progress.back().show);
    EXPECT_EQ(frame.dataSetStates, std::vector<LONG>{3});
    // A download changes nothing in the data set itself: the save is asked for only if modified.
    EXPECT_EQ(frame.calls, std::vector<std::wstring>{L"RequestSaveIfModified"});
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
    EXPECT_EQ(audit.calls, (std::vector<std::wstring>{L"start", Event(L"Download started."),
                                                      Event(L"Download finished."), L"stop"}));
}

TEST_F(DownloadService, EmptyListReportsHalfwayThenDone) {
    CDownloadService empty(environment, neighbours);
    bool aborted = false;

    EXPECT_TRUE(empty.PerformDownloadToDevice(aborted));

    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 50, 100}));
    EXPECT_EQ(frame.dataSetStates, std::vector<LONG>{3});
}

TEST_F(DownloadService, FailedWriteStopsTheDownloadAndIsLoggedTwice) {
    communication.onAccess = [](LONG id) {
        if (id == 2)
            throw CBaseException(L"CCommunicationService::WriteParameter", ERR_NOT_SPECIFIED, L"no answer");
    };
    bool aborted = true;

    EXPECT_FALSE(service.PerformDownloadToDevice(aborted));

    EXPECT_FALSE(aborted);
    EXPECT_EQ(WrittenIds(), std::vector<LONG>{1});
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 0, 100}));
    EXPECT_TRUE(frame.dataSetStates.empty());
    const auto entries = services.logger.WithMessage(L"Error during download");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].details, L"Cannot write p2");
    bool logged = false;
    for (const auto& e : log.Entries())
        logged |= e.level == LOG_LEVEL_ERROR && e.details == L"no answer" && e.category.empty();
    EXPECT_TRUE(logged);
    EXPECT_EQ(frame.calls, std::vector<std::wstring>{L"RequestSaveIfModified"});
    EXPECT_EQ(audit.calls.at(2), Event(L"Download finished with error."));
    EXPECT_EQ(registry.GetCurrentStoreId(), CParameters::ONLINE_STORE);
}

TEST_F(DownloadService, WriteTheDeviceRefusedFailsTheDownload) {
    // A refused write leaves the echoed parameter without a valid value.
    communication.onAccess = [this](LONG id) {
        if (id == 3)
            offline.GetPrimitiveParameter(3)->SetValueValid(false);
    };
    bool aborted = false;

    EXPECT_FALSE(service.PerformDownloadToDevice(aborted));

    EXPECT_EQ(WrittenIds(), (std::vector<LONG>{1, 2, 3}));
    EXPECT_TRUE(frame.dataSetStates.empty());
    EXPECT_EQ(audit.calls.at(2), Event(L"Download finished with error."));
}

TEST_F(DownloadService, AbortDuringTheFirstWriteStopsAfterIt) {
    communication.onAccess = [this](LONG) { service.Abort(L"user"); };
    bool aborted = false;

    EXPECT_FALSE(service.PerformDownloadToDevice(aborted));

    EXPECT_TRUE(aborted);
    EXPECT_EQ(WrittenIds(), std::vector<LONG>{1});
    EXPECT_EQ(frame.calls, std::vector<std::wstring>{L"RequestSaveIfModified"});
    EXPECT_EQ(audit.calls.at(2), Event(L"Download aborted."));

    communication.onAccess = nullptr;
    EXPECT_TRUE(service.PerformDownloadToDevice(aborted));
    EXPECT_FALSE(aborted);
}

TEST_F(DownloadService, WrongDeviceWritesNothingAndRequestsNoSave) {
    identification.expected = false;
    bool aborted = false;

    EXPECT_FALSE(service.PerformDownloadToDevice(aborted));

    EXPECT_TRUE(communication.writes.empty());
    EXPECT_EQ(frame.errors, std::vector<std::wstring>{L"Wrong device connected"});
    EXPECT_TRUE(frame.calls.empty());
    EXPECT_EQ(audit.calls.at(2), Event(L"Download finished with error."));
}

TEST_F(DownloadService, UnappliedChangesAreDroppedOnlyWhenTheUserAnswersOk) {
    EXPECT_TRUE(service.ConfirmUnappliedData());
    EXPECT_TRUE(frame.dialogs.empty());

    registry.SelectStore(CParameters::OFFLINE_STORE);
    offline.CreateWorkingCopy();
    offline.GetPrimitiveParameter(1)->GetValueWrapper()->SetUChar(9);
    CTransferNeighbours withoutDialog = neighbours;
    withoutDialog.m_pUserDialog = nullptr;
    CDownloadService unasked(environment, withoutDialog);

    struct Case {
        const char* name;
        CDownloadService* download;
        LONG answer;
        bool dropped;
    };
    // Only the last case drops the changes, so each earlier one still finds them.
    const Case cases[] = {{"cancel", &service, 5, false},
                          {"closed without a button", &service, 0, false},
                          {"no dialog to ask with", &unasked, 4, false},
                          {"ok", &service, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.dialogs.clear();
        frame.dialogAnswer = c.answer;

        EXPECT_EQ(c.download->ConfirmUnappliedData(), c.dropped);

        EXPECT_EQ(offline.HasChanges(), !c.dropped);
        EXPECT_EQ(offline.GetPrimitiveParameter(1)->GetValueWrapper()->GetUChar(), c.dropped ? 1 : 9);
        if (c.download == &unasked) {
            EXPECT_TRUE(frame.dialogs.empty());
            continue;
        }
        ASSERT_EQ(frame.dialogs.size(), 1u);
        EXPECT_EQ(frame.dialogs[0].type, 2);
        EXPECT_EQ(frame.dialogs[0].title, L"Downloading");
        EXPECT_EQ(frame.dialogs[0].text, L"Drop the unapplied changes?");
        EXPECT_EQ(frame.dialogs[0].buttons, 2);
        EXPECT_EQ(frame.dialogs[0].defaultButton, 4);
    }
}

} // namespace
