#include "frame/project/Project.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace frameproject {
namespace {

constexpr CLSID kClass = DTM_GUID("{5B1E3A20-8C47-4E0F-9D21-6A7F0C3B2E91}");

ProjectEntry Entry(std::wstring tag) {
    ProjectEntry e;
    e.systemTag = std::move(tag);
    e.progId = L"Tessaro.DTMCore.1";
    e.classId = kClass;
    e.stream = {0x00, 0x01, 0xFE, 0xFF, 0x0A, 0x25};
    e.auditTrail = {L"Parameter 'Upper range' changed to 100 %", L"Druck: 5 bar \u00e4\u20ac"};
    return e;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ProjectFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("fdtframe-project-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = (m_dir / "plant.fdtproject").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    int FilesInFolder() const {
        return static_cast<int>(std::distance(std::filesystem::directory_iterator(m_dir), {}));
    }
    std::filesystem::path m_dir;
    std::string m_path;
};

TEST(Project, RoundTripKeepsEveryFieldAndIsStable) {
    CProject project;
    ASSERT_TRUE(project.Add(Entry(L"PT 101")));
    ProjectEntry empty = Entry(L"PT-\u00fc%102");
    empty.stream.clear();
    empty.auditTrail.clear();
    ASSERT_TRUE(project.Add(empty));
    const std::string text = project.Serialize();

    CProject back;
    ASSERT_EQ(back.Parse(text), std::nullopt);
    EXPECT_EQ(back.Entries(), project.Entries());
    EXPECT_EQ(back.Serialize(), text);
}

TEST(Project, AddRefusesEmptyAndTakenTags) {
    CProject project;
    EXPECT_TRUE(project.Add(Entry(L"A")));
    EXPECT_FALSE(project.Add(Entry(L"A")));
    EXPECT_FALSE(project.Add(Entry(L"")));
    EXPECT_TRUE(project.Remove(L"A"));
    EXPECT_FALSE(project.Remove(L"A"));
    EXPECT_TRUE(project.Entries().empty());
}

struct Damage {
    const char* name;
    std::string text;
    std::string expected; // part of the message
};

TEST(Project, DamagedTextIsRefusedNamingTheEntryAndLeavesTheProject) {
    const std::string head = "fdtframe-project 1\n";
    const std::string good =
        "entry\ntag PT-1\nprogid Tessaro.DTMCore.1\nclsid {5B1E3A20-8C47-4E0F-9D21-6A7F0C3B2E91}\n";
    const Damage cases[] = {
        {"empty", "", "not a project file"},
        {"other file", "hello\n", "not a project file"},
        {"other version", "fdtframe-project 2\n", "unsupported project version \"2\""},
        {"odd hex", head + good + "stream ABC\nend\n", "entry 1 \"PT-1\": data-set stream cannot be decoded"},
        {"bad hex", head + good + "stream ZZ\nend\n", "entry 1 \"PT-1\": data-set stream"},
        {"cut short", head + good + "stream 00\n", "entry 1 \"PT-1\": cut short"},
        {"no newline at end", head + good + "stream 00\nend", "cut short"},
        {"unknown line", head + good + "stream 00\ncolour red\nend\n", "unexpected line"},
        {"no tag", head + "entry\nprogid X\n", "entry 1: missing or malformed system tag"},
        {"bad escape", head + "entry\ntag A%4\n", "entry 1: missing or malformed system tag"},
        {"invalid UTF-8", head + "entry\ntag %FF\n", "entry 1: missing or malformed system tag"},
        {"bad class id", head + "entry\ntag A\nprogid X\nclsid {nope}\n",
         "entry 1 \"A\": missing or malformed class id"},
        {"class id without braces",
         head + "entry\ntag A\nprogid X\nclsid 5B1E3A20-8C47-4E0F-9D21-6A7F0C3B2E91\nstream 00\nend\n",
         "entry 1 \"A\": missing or malformed class id"},
        {"twice", head + good + "stream 00\nend\n" + good + "stream 00\nend\n",
         "entry 2 \"PT-1\": system tag used twice"},
        {"carriage return", head + good + "stream 00\r\nend\n", "data-set stream"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        CProject project;
        ASSERT_TRUE(project.Add(Entry(L"kept")));
        const auto error = project.Parse(c.text);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->message.find(c.expected), std::string::npos) << error->message;
        ASSERT_EQ(project.Entries().size(), 1u);
        EXPECT_EQ(project.Entries()[0].systemTag, L"kept");
    }
}

TEST_F(ProjectFile, SaveThenLoadAndNoTemporaryLeft) {
    CProject project;
    project.Add(Entry(L"PT-1"));
    ASSERT_EQ(SaveProject(m_path, project), std::nullopt);
    CProject back;
    ASSERT_EQ(LoadProject(m_path, back), std::nullopt);
    EXPECT_EQ(back.Entries(), project.Entries());
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(ProjectFile, MissingFileIsAnErrorUnlessAllowed) {
    CProject project;
    const auto error = LoadProject(m_path, project);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("cannot open project"), std::string::npos);
    EXPECT_EQ(LoadProject(m_path, project, true), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ProjectFile, DamagedFileIsRefusedAndUntouched) {
    const std::string damaged = "fdtframe-project 1\nentry\ntag PT-1\nprogid X\nclsid "
                                "{5B1E3A20-8C47-4E0F-9D21-6A7F0C3B2E91}\nstream 0\nend\n";
    std::ofstream(m_path, std::ios::binary) << damaged;
    CProject project;
    const auto error = LoadProject(m_path, project);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("entry 1 \"PT-1\""), std::string::npos) << error->message;
    EXPECT_TRUE(project.Entries().empty());
    EXPECT_EQ(ReadAll(m_path), damaged);
}

TEST_F(ProjectFile, AFailingStepKeepsTheOldFile) {
    CProject old;
    old.Add(Entry(L"old"));
    ASSERT_EQ(SaveProject(m_path, old), std::nullopt);
    const std::string before = ReadAll(m_path);

    CProject changed;
    changed.Add(Entry(L"new"));
    struct Step {
        const char* name;
        void (*spoil)(FileOps&);
    };
    const Step steps[] = {
        {"write",
         [](FileOps& o) {
             o.write = [](int, const void*, std::size_t) {
                 errno = ENOSPC;
                 return false;
             };
         }},
        {"flush",
         [](FileOps& o) {
             o.sync = [](int) {
                 errno = EIO;
                 return false;
             };
         }},
        {"rename",
         [](FileOps& o) {
             o.rename = [](const std::string&, const std::string&) {
                 errno = EACCES;
                 return false;
             };
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        FileOps ops = FileOps::Posix();
        s.spoil(ops);
        bool folderSynced = false;
        ops.syncFolder = [&](const std::string&) { return folderSynced = true; };
        const auto error = SaveProject(m_path, changed, ops);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->message.find(std::string("(") + s.name + ")"), std::string::npos) << error->message;
        EXPECT_EQ(ReadAll(m_path), before);
        EXPECT_EQ(FilesInFolder(), 1);
        EXPECT_FALSE(folderSynced);
    }
}

TEST_F(ProjectFile, TheFolderIsSyncedAfterTheRenameAndAFailedSyncIsReported) {
    CProject project;
    project.Add(Entry(L"PT-1"));
    std::vector<std::string> steps;
    FileOps ops = FileOps::Posix();
    const FileOps posix = ops;
    ops.sync = [&](int fd) {
        steps.push_back("flush");
        return posix.sync(fd);
    };
    ops.rename = [&](const std::string& from, const std::string& to) {
        steps.push_back("rename");
        return posix.rename(from, to);
    };
    ops.syncFolder = [&](const std::string& folder) {
        steps.push_back("flush folder " + folder);
        return posix.syncFolder(folder);
    };
    ASSERT_EQ(SaveProject(m_path, project, ops), std::nullopt);
    EXPECT_EQ(steps, (std::vector<std::string>{"flush", "rename", "flush folder " + m_dir.string()}));

    // The new file is in place then, but a power loss may still bring back the old one: the save says so.
    CProject changed;
    changed.Add(Entry(L"new"));
    ops.syncFolder = [](const std::string&) {
        errno = EIO;
        return false;
    };
    const auto error = SaveProject(m_path, changed, ops);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("(flush folder): " + std::string(std::strerror(EIO))), std::string::npos)
        << error->message;
    EXPECT_EQ(ReadAll(m_path), changed.Serialize());
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(ProjectFile, SaveIntoAMissingFolderFails) {
    CProject project;
    const auto error = SaveProject((m_dir / "no" / "such.fdtproject").string(), project);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->message.find("cannot save project"), std::string::npos);
}

} // namespace
} // namespace frameproject
