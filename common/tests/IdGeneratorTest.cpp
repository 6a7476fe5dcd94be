#include "common/IdGenerator.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <set>
#include <thread>
#include <vector>

TEST(IdGenerator, CountsFromTwoAndWrapsToOne) {
    CRecordingLogger logger;
    CIdGenerator generator;
    CIdGenerator::SetCounterForTest(1);
    EXPECT_EQ(2u, generator.GetId());
    EXPECT_EQ(3u, CIdGenerator().GetId()) << "one counter for every instance";
    EXPECT_TRUE(logger.Entries().empty());

    CIdGenerator::SetCounterForTest(0xFFFFFFFEu);
    EXPECT_EQ(0xFFFFFFFFu, generator.GetId());
    EXPECT_EQ(1u, generator.GetId());
    EXPECT_EQ(2u, generator.GetId());
    const auto entries = logger.Entries();
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(LOG_LEVEL_WARNING, entries[0].level);
    EXPECT_EQ(L"", entries[0].category);
    EXPECT_EQ(L"Id overflow -> 0", entries[0].message);
    EXPECT_EQ(L"", entries[0].details);
    EXPECT_EQ(0u, entries[0].location.find(L"CIdGenerator::GetId ("));
}

TEST(IdGenerator, ConcurrentCallersGetDistinctIdsAcrossTheWrap) {
    CRecordingLogger logger;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 2000;
    CIdGenerator::SetCounterForTest(0xFFFFFFFFu - kThreads * kPerThread / 2);
    std::vector<std::vector<ULONG>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            CIdGenerator generator;
            for (int i = 0; i < kPerThread; ++i)
                ids[t].push_back(generator.GetId());
        });
    for (std::thread& t : threads)
        t.join();
    std::set<ULONG> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    EXPECT_EQ(static_cast<size_t>(kThreads * kPerThread), all.size());
    EXPECT_EQ(0u, all.count(0)) << "0 is never handed out";
    EXPECT_EQ(1u, logger.Entries().size());
}

TEST(IdGenerator, GuidTexts) {
    CIdGenerator generator;
    const std::wstring a = generator.GetGuid();
    const std::wstring b = generator.GetGuid();
    EXPECT_NE(a, b);
    for (const std::wstring& g : {a, b}) {
        ASSERT_EQ(36u, g.size()) << g;
        for (size_t i = 0; i < g.size(); ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(L'-', g[i]);
            else
                EXPECT_TRUE(std::iswxdigit(g[i])) << g;
        }
    }
}
