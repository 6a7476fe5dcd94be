#include "common/SchemaVersion.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

namespace {
SchemaVersion Version(LONG a, LONG b, LONG c, LONG d) {
    SchemaVersion v;
    v.Set(a, b, c, d);
    return v;
}
} // namespace

TEST(SchemaVersion, CompareGivesTheFirstDifference) {
    const SchemaVersion v = Version(1, 2, 1, 0);
    EXPECT_GT(v.Compare(1, 2, 0, 0), 0);
    EXPECT_LT(v.Compare(1, 3, 0, 0), 0);
    EXPECT_EQ(0, v.Compare(v));
    EXPECT_EQ(-2, v.Compare(Version(1, 4, 0, 9)));
    EXPECT_EQ(3, Version(1, 2, 1, 5).Compare(1, 2, 1, 2));
    EXPECT_EQ(0, SchemaVersion().Compare(0, 0, 0, 0));
    EXPECT_GT(Version(INT32_MAX, 0, 0, 0).Compare(INT32_MIN, 0, 0, 0), 0);
}

TEST(SchemaVersion, Parse) {
    struct Case {
        const wchar_t* text;
        LONG major, minor, release, build;
    } cases[] = {
        {L"1.21", 1, 2, 1, 0},    {L"1.2", 1, 2, 0, 0},  {L"1.2105", 1, 2, 1, 0},
        {L"2.1.0.5", 2, 5, 0, 0}, {L"3.x9", 3, 0, 9, 0}, {L"4.", 4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingLogger logger;
        SchemaVersion v;
        v.Parse(c.text);
        EXPECT_EQ(c.major, v.GetMajor());
        EXPECT_EQ(c.minor, v.GetMinor());
        EXPECT_EQ(c.release, v.GetRelease());
        EXPECT_EQ(c.build, v.GetBuild());
        EXPECT_TRUE(logger.Entries().empty());
    }
    // Parts without a character keep what they had.
    SchemaVersion v = Version(9, 9, 9, 9);
    v.Parse(L"1.2");
    EXPECT_EQ(0, v.Compare(1, 2, 9, 9));
}

TEST(SchemaVersion, UnreadableTextIsLoggedAndChangesNothing) {
    struct Case {
        const wchar_t* text;
        const wchar_t* message;
        const wchar_t* details;
    } cases[] = {
        {L"12", L"Schema version error", L""},
        {L".5", L"C++ Exception", L"Input is empty"},
        {L"x.5", L"C++ Exception", L"Input format is not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CRecordingLogger logger;
        SchemaVersion v = Version(1, 2, 3, 4);
        v.Parse(c.text);
        EXPECT_EQ(0, v.Compare(1, 2, 3, 4));
        const auto entries = logger.Entries();
        ASSERT_EQ(1u, entries.size());
        EXPECT_EQ(LOG_LEVEL_ERROR, entries[0].level);
        EXPECT_EQ(c.message, entries[0].message);
        EXPECT_EQ(c.details, entries[0].details);
    }
    CRecordingLogger logger;
    SchemaVersion().Parse(L"12");
    EXPECT_EQ(0u, logger.Entries().at(0).location.find(L"SchemaVersion::Parse ("));
}
