#include "DeviceModel/OnlineConsistencyService.h"

#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/tests/TransferTestDoubles.h"

#include <gtest/gtest.h>

namespace {

using Notifications = std::vector<std::pair<LONG, std::wstring>>;

// Parameters 2 and 4 of the online store carry updaters, so subset mode 0 reads just them.
class OnlineConsistency : public TransferFixture {
protected:
    OnlineConsistency() {
        interfaces.m_pUIManager = &ui;
        online.GetPrimitiveParameter(4)->AddUpdater(new CCountingUpdater(&online, &updaterReads));
        online.GetPrimitiveParameter(2)->AddUpdater(new CCountingUpdater(&online, &updaterReads));
    }
    std::vector<std::wstring> Finished() const {
        std::vector<std::wstring> data;
        for (const auto& [id, text] : ui.Events())
            if (id == 142)
                data.push_back(text);
        return data;
    }
    std::vector<std::wstring> Percents140() const {
        std::vector<std::wstring> data;
        for (const auto& [id, text] : ui.Events())
            if (id == 140)
                data.push_back(text);
        return data;
    }
    void UseOnlyParametersWithoutUpdaters() {
        for (LONG id : {2, 4})
            online.Add(new CUInt8Parameter(&online, id, L"plain"), id);
    }

    CRecordingUIManager ui;
    CBaseLibraryInterfaces interfaces;
    int updaterReads = 0;
    COnlineConsistencyService service{&communication, &online, &interfaces, &frame};
};

TEST_F(OnlineConsistency, ReadsTheParametersWithUpdatersAndBecomesConsistent) {
    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, (std::vector<LONG>{2, 4}));
    EXPECT_EQ(service.GetReadList(), (std::vector<LONG>{2, 4}));
    EXPECT_TRUE(service.IsConsistent());
    EXPECT_EQ(ui.Events(),
              (Notifications{
                  {141, L""}, {140, L"0"}, {140, L"50"}, {140, L"100"}, {140, L"100"}, {142, L"success"}}));
    ASSERT_EQ(frame.progress.size(), 5u);
    EXPECT_EQ(frame.Percents(), (std::vector<SHORT>{0, 50, 100, 100, 100}));
    EXPECT_TRUE(frame.progress.front().title.empty());
    EXPECT_FALSE(frame.progress.back().show);
    EXPECT_TRUE(frame.progress[3].show);
    EXPECT_GE(updaterReads, 2);
}

TEST_F(OnlineConsistency, OtherSubsetModesReadEveryReadableParameter) {
    online.GetPrimitiveParameter(3)->SetHandling(1);
    service.SetSubsetMode(1);

    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, (std::vector<LONG>{1, 2, 4, 5}));
}

TEST_F(OnlineConsistency, EmptyReadSetStillRunsUpdatersAndSucceeds) {
    UseOnlyParametersWithoutUpdaters();

    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());

    EXPECT_TRUE(communication.reads.empty());
    EXPECT_TRUE(service.IsConsistent());
    EXPECT_EQ(Percents140(), (std::vector<std::wstring>{L"0", L"100"}));
    EXPECT_EQ(Finished(), std::vector<std::wstring>{L"success"});
}

TEST_F(OnlineConsistency, OptimizerFilteredReadsCountAgainstTheWholeSet) {
    auto optimizer = std::make_unique<CFilteringOptimizer>();
    optimizer->dropped = {4};
    CFilteringOptimizer* raw = optimizer.get();
    communication.SetCommunicationOptimizer(std::move(optimizer));

    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, std::vector<LONG>{2});
    EXPECT_EQ(raw->inserted, std::vector<LONG>{2});
    EXPECT_EQ(Percents140(), (std::vector<std::wstring>{L"0", L"50", L"100"}));
    EXPECT_EQ(raw->clears, 0);
}

TEST_F(OnlineConsistency, FailingReadEndsWithErrorAndResetsTheOptimizer) {
    service.SetSubsetMode(1);
    communication.SetCommunicationOptimizer(std::make_unique<CFilteringOptimizer>());
    communication.onAccess = [](LONG id) {
        if (id == 3)
            throw CBaseException(L"CCommunicationService::ReadParameter", ERR_NOT_SPECIFIED, L"no answer");
    };
    service.SetConsistent();

    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, (std::vector<LONG>{1, 2, 3}));
    EXPECT_EQ(Percents140(), (std::vector<std::wstring>{L"0", L"20", L"40", L"100"}));
    EXPECT_EQ(Finished(), std::vector<std::wstring>{L"error"});
    EXPECT_FALSE(service.IsConsistent());
    EXPECT_EQ(static_cast<CFilteringOptimizer*>(communication.GetCommunicationOptimizer())->clears, 1);
    EXPECT_EQ(updaterReads, 0);
}

TEST_F(OnlineConsistency, ParameterTheDeviceRefusedEndsWithError) {
    communication.onAccess = [this](LONG id) {
        if (id == 2)
            online.GetPrimitiveParameter(2)->SetValueValid(false);
    };

    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, std::vector<LONG>{2});
    EXPECT_EQ(Finished(), std::vector<std::wstring>{L"error"});
    EXPECT_FALSE(service.IsConsistent());
}

TEST_F(OnlineConsistency, AbortDuringARunLetsTheCurrentReadFinish) {
    communication.onAccess = [this](LONG) { service.Abort(); };

    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());

    EXPECT_EQ(communication.reads, std::vector<LONG>{2});
    EXPECT_EQ(Finished(), std::vector<std::wstring>{L"canceled"});
    EXPECT_FALSE(service.IsConsistent());

    // The request was used up by the loop.
    communication.onAccess = nullptr;
    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());
}

TEST_F(OnlineConsistency, AbortWithoutARunWaitsForTheNextNonEmptyReadSet) {
    UseOnlyParametersWithoutUpdaters();
    service.Abort();
    EXPECT_TRUE(service.CreateConsistentOnlineDataSet());

    service.SetSubsetMode(1);
    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(communication.reads.empty());
    EXPECT_EQ(Finished(), (std::vector<std::wstring>{L"success", L"canceled"}));
}

TEST_F(OnlineConsistency, AbortDuringAReadThatFailsStaysPending) {
    communication.onAccess = [this](LONG) {
        service.Abort();
        throw CBaseException(L"CCommunicationService::ReadParameter", ERR_NOT_SPECIFIED, L"no answer");
    };

    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());
    EXPECT_EQ(Finished(), std::vector<std::wstring>{L"canceled"});

    communication.onAccess = nullptr;
    communication.reads.clear();
    EXPECT_FALSE(service.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(communication.reads.empty());
}

} // namespace
