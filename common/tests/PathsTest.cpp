#include "common/Paths.h"
#include "platform/win32/Module.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

TEST(Paths, JoinPath) {
    EXPECT_EQ(L".\\Language.xml", JoinPath(L"", L"Language.xml"));
    EXPECT_EQ(L"C:\\dtm\\XML\\a.xml", JoinPath(L"C:\\dtm", L"XML\\a.xml"));
    EXPECT_EQ(L"C:\\dtm\\a.xml", JoinPath(L"C:\\dtm\\", L"a.xml"));
    EXPECT_EQ(L"/opt/dtm/a.xml", JoinPath(L"/opt/dtm/", L"a.xml"));
}

TEST(Paths, JoinUrlPath) {
    EXPECT_EQ(L"http://host/doc.htm", JoinUrlPath(L"http://host", L"doc.htm"));
    EXPECT_EQ(L"http://host/doc.htm", JoinUrlPath(L"http://host/", L"doc.htm"));
}

TEST(Paths, FileExistsForFilesAndFolders) {
    char folder[] = "/tmp/common_paths_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string file = std::string(folder) + "/present.txt";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fclose(f);
    const std::wstring wideFolder(folder, folder + std::string(folder).size());

    EXPECT_TRUE(FileExists(wideFolder));
    EXPECT_TRUE(FileExists(JoinPath(wideFolder, L"present.txt")));
    EXPECT_FALSE(FileExists(JoinPath(wideFolder, L"absent.txt")));
    EXPECT_FALSE(FileExists(L""));

    std::remove(file.c_str());
    rmdir(folder);
}

TEST(Paths, ModuleDirectoryIsTheExecutablesFolder) {
    const std::wstring folder = GetModuleDirectory(nullptr);
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.back() == L'\\' || folder.back() == L'/') << std::string(folder.begin(), folder.end());
    EXPECT_TRUE(FileExists(folder));
    EXPECT_TRUE(FileExists(JoinPath(folder, L"common_tests")));
    EXPECT_EQ(folder, GetModuleDirectory(win32::ThisModule()));
}

TEST(Paths, ModuleDirectoryVariableStandsForEveryModule) {
    setenv("DTM_MODULE_DIR", "/tmp/fixture-dtm", 1);
    const std::wstring folder = GetModuleDirectory(nullptr);
    EXPECT_EQ(folder, GetModuleDirectory(win32::ThisModule()));
    unsetenv("DTM_MODULE_DIR");
    EXPECT_EQ(L"\\tmp\\fixture-dtm\\", folder);
}
