#include "dtmbase/documents/FdtVersionExtender.h"

#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(FdtVersionExtenders, ConditionTableCells) {
    doctest::CStatusDouble status;
    CFdtVersionExtender_1_2_1 current(&status);
    CFdtVersionExtender_1_2 older(&status);
    struct Cell {
        LONG condition;
        LONG state;
        bool allowed;
    } cells[] = {
        {1, DTM_STATE_CONFIGURED, true},
        {1, DTM_STATE_NEW_ENABLED, false},
        {24, DTM_STATE_RUNNING, false},
        {24, DTM_STATE_CONFIGURED, true},
        {24, DTM_STATE_ONLINE, true},
        {24, DTM_STATE_COMMUNICATION_SET, true},
        {22, DTM_STATE_NEW_ENABLED, true},
        {22, DTM_STATE_EXISTING_CREATED, false},
        {0, DTM_STATE_EXISTING_CREATED, true},
        {6, DTM_STATE_NEW_ENABLED, true},
        {5, DTM_STATE_ONLINE, true},
        {5, DTM_STATE_GOING_ONLINE, false},
        {29, DTM_STATE_GOING_OFFLINE, true},
        {30, DTM_STATE_ONLINE, false},
        {-1, DTM_STATE_ONLINE, false},
        {1, 12, false},
        {1, -1, false},
    };
    for (const Cell& cell : cells) {
        status.state = cell.state;
        EXPECT_EQ(current.IsConditionAllowed(cell.condition), cell.allowed)
            << "condition " << cell.condition << " state " << cell.state;
        EXPECT_TRUE(older.IsConditionAllowed(cell.condition)) << cell.condition;
    }
    for (LONG condition = 0; condition < 30; ++condition) {
        for (LONG state : {DTM_STATE_UP, DTM_STATE_NEW_CREATED, DTM_STATE_DESTROYED}) {
            status.state = state;
            EXPECT_FALSE(current.IsConditionAllowed(condition)) << condition << " in " << state;
        }
        status.state = DTM_STATE_ZOMBIE;
        EXPECT_EQ(current.IsConditionAllowed(condition), condition == 13) << condition << " in Zombie";
    }
}

TEST(FdtVersionExtenders, VersionsFiltersAndNames) {
    doctest::CStatusDouble status;
    CFdtVersionExtender_1_2 older(&status);
    CFdtVersionExtender_1_2_1 current(&status);
    EXPECT_EQ(older.GetFdtVersion(), 0);
    EXPECT_EQ(current.GetFdtVersion(), 1);
    EXPECT_TRUE(dynamic_cast<CXMLTagFilter_1_2*>(older.GetTagFilter()));
    EXPECT_TRUE(dynamic_cast<CXMLTagFilter_1_2_1*>(current.GetTagFilter()));
    EXPECT_EQ(current.GetConditionName(1), L"IFdtContainer::LockDataSet");
    EXPECT_EQ(current.GetConditionName(24), L"IFdtTopology");
    EXPECT_EQ(current.GetConditionName(29), L"IDtmSingleInstanceDataAccessEvents");
    EXPECT_EQ(older.GetConditionName(30), L"? Unknown Condition ?");
    EXPECT_EQ(older.GetConditionName(-1), L"? Unknown Condition ?");
}

std::vector<std::wstring> Entries(CRecordingLogger& log) {
    std::vector<std::wstring> out;
    for (const LogEntry& entry : log.Entries()) {
        EXPECT_EQ(entry.location.rfind(L"CDTMBaseImpl::SetFdtVersion", 0), 0u);
        EXPECT_EQ(entry.category, L"PT-101");
        out.push_back(std::to_wstring(entry.level) + L"|" + entry.message);
    }
    return out;
}

TEST(FdtVersionExtenders, SelectionKeepsTheActiveVersion) {
    doctest::CStatusDouble status;
    CRecordingLogger log;
    std::unique_ptr<CFdtVersionExtenderBase> active = std::make_unique<CFdtVersionExtender_1_2>(&status);
    active = SelectFdtVersionExtender(std::move(active), 1, &status);
    CFdtVersionExtenderBase* first = active.get();
    active = SelectFdtVersionExtender(std::move(active), 1, &status);
    EXPECT_EQ(active.get(), first);
    EXPECT_TRUE(dynamic_cast<CFdtVersionExtender_1_2_1*>(active.get()));
    EXPECT_EQ(Entries(log), (std::vector<std::wstring>{L"5|Running in Fdt 1.2.1"}));
}

TEST(FdtVersionExtenders, UnknownVersionFallsBackTo12) {
    doctest::CStatusDouble status;
    CRecordingLogger log;
    std::unique_ptr<CFdtVersionExtenderBase> active = std::make_unique<CFdtVersionExtender_1_2_1>(&status);
    active = SelectFdtVersionExtender(std::move(active), 7, &status);
    EXPECT_EQ(active->GetFdtVersion(), 0);
    EXPECT_FALSE(dynamic_cast<CFdtVersionExtender_1_2_1*>(active.get()));
    EXPECT_EQ(Entries(log), (std::vector<std::wstring>{L"2|Unknown Fdt Version, fall back to 1.2",
                                                       L"5|Running in Fdt 1.2"}));
    active = SelectFdtVersionExtender(nullptr, 0, &status);
    EXPECT_EQ(active->GetFdtVersion(), 0);
}

} // namespace
