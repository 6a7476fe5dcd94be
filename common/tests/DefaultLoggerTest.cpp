#include "common/DefaultLogger.h"

#include "TempFolder.h"
#include "common/ExceptionGuards.h"
#include "common/Services.h"
#include "platform/base/Text.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Error.h"
#include "platform/win32/Folder.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <mutex>
#include <cctype>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The length of the time and thread prefix "[YYYY-MM-DD hh:mm:ss.mmm] [TID=n] " at the start of the
// text (the hour padded with a blank), 0 when the text does not start with one.
size_t PrefixLength(std::string_view text) {
    const std::string_view shape = "[####-##-## ##:##:##.###] [TID=";
    if (text.size() < shape.size())
        return 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool ok = shape[i] != '#' ? c == shape[i]
                        : i == 12       ? (c == ' ' || std::isdigit(static_cast<unsigned char>(c)))
                                        : std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok)
            return 0;
    }
    size_t i = shape.size();
    const size_t digits = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == digits || text.substr(i, 2) != "] ")
        return 0;
    return i + 2;
}

// The entry is exactly one prefix followed by body.
::testing::AssertionResult IsEntry(std::string_view entry, std::string_view body) {
    const size_t prefix = PrefixLength(entry);
    if (prefix == 0)
        return ::testing::AssertionFailure() << "no prefix: " << entry;
    if (entry.substr(prefix) != body)
        return ::testing::AssertionFailure() << "body differs: " << entry;
    return ::testing::AssertionSuccess();
}

// Collects what reaches the debugger output while it lives.
class CDebugOutput {
public:
    CDebugOutput() {
        win32::SetDebugOutputSinkForTest([this](std::wstring_view text) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_texts.emplace_back(text);
        });
    }
    ~CDebugOutput() { win32::SetDebugOutputSinkForTest({}); }
    std::vector<std::wstring> Texts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
};

std::wstring FileConfiguration(const std::wstring& path, const std::wstring& truncate = L"1",
                               const std::wstring& level = L"4") {
    return L"<Configuration outFile='" + path + L"' truncate='" + truncate + L"' logLevel='" + level + L"'/>";
}

// The most verbose level the logger writes (0 when it writes nothing).
int WrittenLevel(CDefaultLogger& logger) {
    int written = 0;
    for (int level = 1; level <= 5; ++level) {
        if (logger.Log(level, L"", L"", L"", L""))
            written = level;
    }
    return written;
}

} // namespace

TEST(DefaultLogger, SilentUntilConfigured) {
    CTempFolder folder;
    CDebugOutput debug;
    CDefaultLogger logger;
    EXPECT_FALSE(logger.Log(LOG_LEVEL_ERROR, L"", L"loc", L"msg", L""));
    EXPECT_FALSE(logger.WriteLine(L"line"));

    // Neither a text that does not parse nor a file that cannot be opened configures it.
    EXPECT_FALSE(logger.Configure(L"<Configuration outFile='x.log'"));
    EXPECT_FALSE(logger.Configure(FileConfiguration(folder.WidePath("missing/dtm.log"))));
    EXPECT_FALSE(logger.Log(LOG_LEVEL_ERROR, L"", L"loc", L"msg", L""));
    EXPECT_TRUE(debug.Texts().empty());

    // ... so a later configuration still takes.
    EXPECT_TRUE(logger.Configure(FileConfiguration(folder.WidePath("dtm.log"))));
    EXPECT_TRUE(logger.Log(LOG_LEVEL_ERROR, L"", L"loc", L"msg", L""));
    EXPECT_TRUE(debug.Texts().empty());
}

TEST(DefaultLogger, EntryFormatInTheFile) {
    CTempFolder folder;
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(FileConfiguration(folder.WidePath("dtm.log"))));
    ASSERT_TRUE(
        logger.Log(LOG_LEVEL_INFO, L">>DeviceModel<<", L"CThing::Do (x.cpp:1)", L"message", L"details"));
    // Flushed at once: the file holds the entry while the logger still has it open.
    const std::string first = CTempFolder::Read(folder.File("dtm.log"));
    EXPECT_TRUE(
        IsEntry(first, "Level: 3, >>DeviceModel<<\r\nCThing::Do (x.cpp:1)\r\nmessage\r\ndetails\r\n"));
    EXPECT_NE(std::string::npos, first.find("[TID=" + std::to_string(GetCurrentThreadId()) + "] "));

    // No category: no ", "; empty texts keep their lines. Non-ASCII text is written as UTF-8.
    ASSERT_TRUE(logger.Log(LOG_LEVEL_ERROR, L"", L"", L"Dr\u00fcck", L""));
    const std::string second = CTempFolder::Read(folder.File("dtm.log")).substr(first.size());
    EXPECT_TRUE(IsEntry(second, "Level: 1\r\n\r\nDr\xC3\xBC"
                                "ck\r\n\r\n"));
}

TEST(DefaultLogger, LogLevelFromConfiguration) {
    struct Case {
        const wchar_t* attribute; // null: no logLevel attribute
        int level;
    } cases[] = {
        {L"LOG_LEVEL_ERROR", 1},
        {L"LOG_LEVEL_WARNING", 2},
        {L"LOG_LEVEL_INFO", 3},
        {L"LOG_LEVEL_TRACE", 4},
        {L"LOG_LEVEL_LIBRARY_TRACE", 5},
        {L"3", 3},
        {L"5", 5},
        {L"7", 1},
        {L"0", 1},
        {L"verbose", 1},
        {L"log_level_trace", 1},
        {L"", 1},
        {nullptr, 2},
    };
    CDebugOutput debug;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute ? c.attribute : L"(none)");
        CDefaultLogger logger;
        std::wstring configuration = L"<Configuration";
        if (c.attribute)
            configuration += L" logLevel='" + std::wstring(c.attribute) + L"'";
        ASSERT_TRUE(logger.Configure(configuration + L"/>"));
        EXPECT_EQ(c.level, WrittenLevel(logger));
    }
}

TEST(DefaultLogger, TruncateOnlyForOne) {
    struct Case {
        const wchar_t* truncate; // null: no truncate attribute
        bool keepsOld;
    } cases[] = {{L"1", false}, {L"0", true}, {L"true", true}, {L" 1", true}, {nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.truncate ? c.truncate : L"(none)");
        CTempFolder folder;
        CTempFolder::Write(folder.File("dtm.log"), "old entry\r\n");
        CDefaultLogger logger;
        std::wstring configuration = L"<Configuration outFile='" + folder.WidePath("dtm.log") + L"'";
        if (c.truncate)
            configuration += L" truncate='" + std::wstring(c.truncate) + L"'";
        ASSERT_TRUE(logger.Configure(configuration + L"/>"));
        ASSERT_TRUE(logger.WriteLine(L"new entry"));
        const std::string content = CTempFolder::Read(folder.File("dtm.log"));
        EXPECT_EQ(c.keepsOld, content.rfind("old entry\r\n", 0) == 0) << content;
        EXPECT_NE(std::string::npos, content.find("] new entry\r\n"));
    }
}

TEST(DefaultLogger, DebuggerOutputWithoutFileAndNoReconfiguration) {
    CTempFolder folder;
    CDebugOutput debug;
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(L"<Configuration logLevel='LOG_LEVEL_ERROR'/>"));
    // Configured once: a file named later is neither created nor used, and the level stays.
    EXPECT_TRUE(logger.Configure(FileConfiguration(folder.WidePath("dtm.log"), L"1", L"5")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("dtm.log")));

    EXPECT_TRUE(logger.Log(LOG_LEVEL_ERROR, L"CAT", L"loc", L"msg", L"det"));
    EXPECT_FALSE(logger.Log(LOG_LEVEL_WARNING, L"CAT", L"loc", L"msg", L"det"));
    // WriteLine ignores the level.
    EXPECT_TRUE(logger.WriteLine(L"plain line"));
    const auto texts = debug.Texts();
    ASSERT_EQ(2u, texts.size());
    EXPECT_TRUE(IsEntry(text::ToUtf8(texts[0]), "Level: 1, CAT\nloc\nmsg\ndet\n"));
    EXPECT_TRUE(IsEntry(text::ToUtf8(texts[1]), "plain line\n"));
}

TEST(DefaultLogger, EntriesOfSeveralThreadsNeverInterleave) {
    CTempFolder folder;
    CDefaultLogger logger;
    ASSERT_TRUE(logger.Configure(FileConfiguration(folder.WidePath("dtm.log"))));
    constexpr int kThreads = 8;
    constexpr int kEntries = 200;
    // Long details make a torn write likely if entries were not serialised.
    const std::wstring details(2000, L'd');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                if (i % 2)
                    logger.Log(LOG_LEVEL_ERROR, L"T" + std::to_wstring(t), L"loc",
                               L"entry " + std::to_wstring(i), details);
                else
                    logger.WriteLine(L"line of T" + std::to_wstring(t));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const std::string content = CTempFolder::Read(folder.File("dtm.log"));
    // Every entry must be whole: a prefix, then one of the two bodies of one thread.
    std::vector<std::string> bodies;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kEntries; ++i) {
            bodies.push_back(i % 2 ? "Level: 1, T" + std::to_string(t) + "\r\nloc\r\nentry " +
                                         std::to_string(i) + "\r\n" + std::string(2000, 'd') + "\r\n"
                                   : "line of T" + std::to_string(t) + "\r\n");
        }
    }
    std::vector<int> seen(bodies.size(), 0);
    std::string_view rest(content);
    size_t count = 0;
    while (!rest.empty()) {
        const size_t prefix = PrefixLength(rest);
        ASSERT_NE(0u, prefix) << "torn entry at offset " << content.size() - rest.size();
        rest.remove_prefix(prefix);
        bool matched = false;
        for (size_t b = 0; b < bodies.size() && !matched; ++b) {
            if (rest.substr(0, bodies[b].size()) == bodies[b] && (bodies[b][0] == 'l' || seen[b] == 0)) {
                ++seen[b];
                rest.remove_prefix(bodies[b].size());
                matched = true;
            }
        }
        ASSERT_TRUE(matched) << "torn entry at offset " << content.size() - rest.size();
        ++count;
    }
    EXPECT_EQ(size_t(kThreads * kEntries), count);
}

// The process-wide logger as the DTM configures it: a file in the application-data folder.
TEST(ProcessLogger, WritesGuardedFailuresIntoTheApplicationDataFolder) {
    CTempFolder folder;
    ASSERT_EQ(0, setenv("DTM_APPDATA_DIR", folder.Path().c_str(), 1));
    services_for_test::ResetLogger();
    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData));
    const std::wstring logFolder = std::wstring(appData) + L"\\Orbelle\\DTMlogging";
    ASSERT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, logFolder.c_str(), nullptr));

    CLogger& logger = GetLogger();
    EXPECT_NE(nullptr, dynamic_cast<CDefaultLogger*>(&logger));
    ASSERT_TRUE(logger.Configure(FileConfiguration(logFolder + L"\\dtm.log", L"1", L"LOG_LEVEL_ERROR")));
    try {
        throw CBaseException(L"CInner::Do (inner.cpp:7)", ERR_DTM_BUSY, L"worker");
    }
    DTM_CATCH_AND_LOG(L"")

    const std::string content = CTempFolder::Read(folder.Path() / "Orbelle" / "DTMlogging" / "dtm.log");
    EXPECT_TRUE(IsEntry(content, "Level: 1\r\nCInner::Do (inner.cpp:7)\r\nDTM is busy\r\nworker\r\n"));

    services_for_test::ResetLogger();
    EXPECT_FALSE(GetLogger().Log(LOG_LEVEL_ERROR, L"", L"", L"after reset", L""));
    unsetenv("DTM_APPDATA_DIR");
}
