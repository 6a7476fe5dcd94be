#include "DeviceModel/AuditService.h"
#include "DeviceModel/tests/ServiceTestDoubles.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

constexpr const wchar_t* NotStarted = L"Fail to log audit trail event: service not started yet.";
constexpr const wchar_t* Discarded =
    L"Fail to commit cached audit trail event: service not started yet. They are discarded.";

class AuditServiceTest : public ::testing::Test {
protected:
    AuditServiceTest() { texts.AddText(L"AUDIT_TRAIL_NOT_STARTED", L"No audit transaction is open"); }

    void EnableAndStart() {
        audit.EnableAuditTrail();
        ASSERT_TRUE(audit.StartAuditTransaction());
    }

    CFakeLanguageTexts texts;
    CTestCommonServices services;
    CRecordingFrame frame;
    CAuditService audit{&services, &frame};
};

TEST_F(AuditServiceTest, TransactionsFollowTheFramesAnswer) {
    EXPECT_FALSE(audit.StartAuditTransaction()) << "disabled";
    EXPECT_TRUE(frame.transactions.empty()) << "a disabled service must not call the frame";

    audit.EnableAuditTrail();
    frame.acceptTransactions = false;
    EXPECT_FALSE(audit.StartAuditTransaction());
    audit.LogAuditEvent(L"<e1/>", false);
    EXPECT_TRUE(frame.events.empty()) << "a refused start opens no transaction";

    frame.acceptTransactions = true;
    EXPECT_TRUE(audit.StartAuditTransaction());
    audit.LogAuditEvent(L"<e2/>", false);
    EXPECT_TRUE(audit.StopAuditTransaction());
    audit.LogAuditEvent(L"<e3/>", false);
    EXPECT_EQ(frame.events, std::vector<std::wstring>{L"<e2/>"});
    EXPECT_EQ(frame.transactions, (std::vector<bool>{true, true, false}));
}

TEST_F(AuditServiceTest, FailedStopLeavesTheTransactionOpen) {
    EnableAndStart();
    frame.acceptTransactions = false;
    EXPECT_FALSE(audit.StopAuditTransaction());
    audit.LogAuditEvent(L"<still/>", false);
    EXPECT_EQ(frame.events, std::vector<std::wstring>{L"<still/>"});

    // Disabling does not close it either: re-enabling finds it open.
    audit.DisableAuditTrail();
    EXPECT_FALSE(audit.IsAuditTrailEnabled());
    audit.EnableAuditTrail();
    audit.LogStandardAuditEvent(L"<again/>");
    EXPECT_EQ(frame.events.back(), L"<again/>");
}

TEST_F(AuditServiceTest, ThrowingFrameIsLoggedAndAnsweredFalse) {
    audit.EnableAuditTrail();
    frame.throwOnTransaction = true;
    EXPECT_FALSE(audit.StartAuditTransaction());
    EXPECT_FALSE(audit.StopAuditTransaction());
    ASSERT_EQ(services.logger.WithMessage(L"Fail to start audit transaction.").size(), 1u);
    auto stop = services.logger.WithMessage(L"Fail to stop audit transaction.");
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].level, 0);
    EXPECT_EQ(stop[0].details, L"") << "not a CBaseException";
}

TEST_F(AuditServiceTest, EventsOutsideATransactionAreLoggedNotSent) {
    audit.LogAuditEvent(L"<disabled/>", false);
    audit.LogStandardAuditEvent(L"<disabled2/>");
    auto disabled = services.logger.WithMessage(NotStarted);
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0].details, L"<disabled/>");
    EXPECT_EQ(disabled[1].details, L"<disabled2/>");

    audit.EnableAuditTrail();
    audit.LogAuditEvent(L"<no-transaction/>", false);
    audit.LogStandardAuditEvent(L"<no-transaction/>");
    auto lost = services.logger.WithMessage(L"Fail to log audit event.");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].level, 0);
    const std::wstring text = L"No audit transaction is open";
    ASSERT_GE(lost[0].details.size(), text.size());
    EXPECT_EQ(lost[0].details.substr(lost[0].details.size() - text.size()), text);
    EXPECT_NE(lost[0].details.find(L"CAuditService::EnsureAuditTransactionStarted"), std::wstring::npos);
    EXPECT_EQ(services.logger.WithMessage(L"Fail to log standard audit event.").size(), 1u);
    EXPECT_TRUE(frame.events.empty());
}

TEST_F(AuditServiceTest, CacheIsSentInOrderOnceAndOnlyOnCommit) {
    audit.LogAuditEvent(L"<a/>", true); // cached even while disabled
    EnableAndStart();
    audit.LogAuditEvent(L"<b/>", true);
    audit.LogAuditEvent(L"<c/>", true);
    EXPECT_TRUE(frame.events.empty());

    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events, (std::vector<std::wstring>{L"<a/>", L"<b/>", L"<c/>"}));
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events.size(), 3u);

    audit.LogAuditEvent(L"<d/>", true);
    audit.DiscardCachedAuditEvents();
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events.size(), 3u);
    EXPECT_TRUE(services.logger.entries.empty()) << "discarding is silent";
}

TEST_F(AuditServiceTest, CommitWithoutServiceOrTransactionDropsTheCache) {
    audit.LogAuditEvent(L"<a/>", true);
    audit.CommitCachedAuditEvents();
    auto dropped = services.logger.WithMessage(Discarded);
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].details, L"");

    // Enabled but no transaction: dropped through the failure path.
    audit.EnableAuditTrail();
    audit.LogAuditEvent(L"<b/>", true);
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(services.logger.WithMessage(Discarded).size(), 2u);
    ASSERT_TRUE(audit.StartAuditTransaction());
    audit.CommitCachedAuditEvents();
    EXPECT_TRUE(frame.events.empty()) << "the dropped events must not come back";
}

TEST_F(AuditServiceTest, FailureInTheMiddleOfACommitKeepsWhatWasSent) {
    EnableAndStart();
    for (const wchar_t* e : {L"<1/>", L"<2/>", L"<3/>"})
        audit.LogAuditEvent(e, true);
    frame.throwOnEventNumber = 1;
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events, std::vector<std::wstring>{L"<1/>"});
    EXPECT_EQ(services.logger.WithMessage(Discarded).size(), 1u);
    frame.throwOnEventNumber = -1;
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events.size(), 1u);
}

TEST(AuditService, DestroyingDropsTheCacheUnsent) {
    CTestCommonServices services;
    CRecordingFrame frame;
    {
        CAuditService audit(&services, &frame);
        audit.EnableAuditTrail();
        ASSERT_TRUE(audit.StartAuditTransaction());
        audit.LogAuditEvent(L"<pending/>", true);
    }
    EXPECT_TRUE(frame.events.empty());
}

// A DTM base without a notification interface offers no audit trail: the service must answer as a
// frame that refuses, not call through the missing interface.
TEST(AuditService, WithoutNotificationInterfaceNothingIsSent) {
    CTestCommonServices services;
    CAuditService audit(&services, nullptr);
    audit.EnableAuditTrail();
    EXPECT_FALSE(audit.StartAuditTransaction());
    EXPECT_FALSE(audit.StopAuditTransaction());
    audit.LogAuditEvent(L"<lost/>", false);
    audit.LogStandardAuditEvent(L"<lost/>");
    audit.LogAuditEvent(L"<cached/>", true);
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(services.logger.WithMessage(L"Fail to log audit event.").size(), 1u);
    EXPECT_EQ(services.logger.WithMessage(L"Fail to log standard audit event.").size(), 1u);
    EXPECT_EQ(services.logger.WithMessage(Discarded).size(), 1u);
}

TEST_F(AuditServiceTest, CachingAndCommittingFromTwoThreadsLosesNothing) {
    EnableAndStart();
    constexpr int Count = 2000;
    std::thread editor([this] {
        for (int i = 0; i < Count; ++i)
            audit.LogAuditEvent(L"<e/>", true);
    });
    for (int i = 0; i < 50; ++i)
        audit.CommitCachedAuditEvents();
    editor.join();
    audit.CommitCachedAuditEvents();
    EXPECT_EQ(frame.events.size(), static_cast<size_t>(Count));
}

} // namespace
