#include "DeviceModel/CommonServices.h"
#include "common/BaseException.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

TEST(LookupService, FirstRegistrationWinsInEachDirection) {
    CLookupService lookup;
    lookup.Register(5, L"A");
    lookup.Register(5, L"B");
    lookup.Register(6, L"A");
    EXPECT_EQ(L"A", lookup.GetName(5));
    EXPECT_EQ(L"A", lookup.GetName(6));
    EXPECT_EQ(5, lookup.GetIDForName(L"A"));
    EXPECT_EQ(5, lookup.GetIDForName(L"B"));
    EXPECT_TRUE(lookup.HasID(6));
    EXPECT_TRUE(lookup.HasName(L"B"));
    // Case matters.
    EXPECT_FALSE(lookup.HasName(L"a"));
    EXPECT_FALSE(lookup.HasID(7));
}

TEST(LookupService, UnknownIdAndName) {
    CLookupService lookup;
    EXPECT_EQ(L"No name for 42", lookup.GetName(42));
    EXPECT_EQ(L"No name for -3", lookup.GetName(-3));
    try {
        lookup.GetIDForName(L"zero_trim");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(512, e.GetErrorCode());
        EXPECT_EQ(L"no id for name zero_trim found", e.GetDescription());
        EXPECT_EQ(L"", e.GetMessage());
        EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"CLookupService::GetIDForName"));
        EXPECT_NE(std::wstring::npos, e.GetLocation().find(L"LookupService"));
    }
}

TEST(DeviceModelLogger, MapsLevelsAndWritesUnderItsCategory) {
    CRecordingLogger log;
    CDeviceModelLogger logger;
    const std::pair<LONG, int> levels[] = {
        {0, LOG_LEVEL_ERROR}, {1, LOG_LEVEL_WARNING}, {2, LOG_LEVEL_INFO},
        {3, LOG_LEVEL_TRACE}, {7, LOG_LEVEL_TRACE},   {-1, LOG_LEVEL_TRACE},
    };
    for (const auto& [level, expected] : levels)
        logger.Log(level, L"message", L"details");
    logger.LogInfo(L"info", L"more");

    const auto entries = log.Entries();
    ASSERT_EQ(1u + std::size(levels) + 1u, entries.size());
    for (size_t i = 0; i < std::size(levels); ++i) {
        const LogEntry& entry = entries[i + 1];
        EXPECT_EQ(levels[i].second, entry.level) << "device-model level " << levels[i].first;
        EXPECT_EQ(L">>DeviceModel<<", entry.category);
        EXPECT_EQ(L"", entry.location);
        EXPECT_EQ(L"message", entry.message);
        EXPECT_EQ(L"details", entry.details);
    }
    EXPECT_EQ(LOG_LEVEL_INFO, entries.back().level);
    EXPECT_EQ(L"info", entries.back().message);
    EXPECT_EQ(L"more", entries.back().details);
}

TEST(CommonServices, LoggerAnnouncesCreationAndTermination) {
    CRecordingLogger log;
    {
        CCommonServices services;
        ASSERT_NE(nullptr, services.GetLogger());
        ASSERT_NE(nullptr, services.GetLookup());
        services.GetLookup()->Register(30048, L"Command 48");
        EXPECT_EQ(30048, services.GetLookup()->GetIDForName(L"Command 48"));
    }
    const auto entries = log.Entries();
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(L"Device Model Logger created.", entries[0].message);
    EXPECT_EQ(L"Device Model Logger terminated.", entries[1].message);
    for (const LogEntry& entry : entries) {
        EXPECT_EQ(LOG_LEVEL_INFO, entry.level);
        EXPECT_EQ(L">>DeviceModel<<", entry.category);
        EXPECT_EQ(L"", entry.details);
    }
}
