#include "common/AutoFlag.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AutoFlag, ClearsTheFlagWhenTheScopeEndsAlsoByException) {
    bool busy = true;
    {
        CAutoFlag guard(&busy);
        EXPECT_TRUE(busy);
    }
    EXPECT_FALSE(busy);

    busy = true;
    try {
        CAutoFlag guard(&busy);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(busy);

    CAutoFlag nothing(nullptr); // a null flag is left alone
}

TEST(AutoFlag, SetsTheFlagAndANestedGuardClearsIt) {
    bool busy = false;
    CAutoFlag outer(&busy);
    EXPECT_TRUE(busy);
    {
        CAutoFlag inner(&busy);
        EXPECT_TRUE(inner.IsSet());
    }
    EXPECT_FALSE(busy);
    EXPECT_FALSE(outer.IsSet());
    EXPECT_FALSE(CAutoFlag(nullptr).IsSet());
}
