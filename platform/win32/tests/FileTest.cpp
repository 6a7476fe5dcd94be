#include "platform/base/Text.h"
#include "platform/win32/Debug.h"
#include "platform/win32/Error.h"
#include "platform/win32/File.h"
#include "platform/win32/Folder.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, named in the Windows form as the system would.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-win32-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_native = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_native, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& e : fs::recursive_directory_iterator(m_native, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_native, ec);
    }
    std::wstring Win(const std::string& relative = "") const {
        return win32::WindowsPath(relative.empty() ? m_native : m_native + "/" + relative);
    }
    void Touch(const std::string& relative, const std::string& content = "") const {
        std::ofstream(m_native + "/" + relative) << content;
    }
    std::string m_native;
};

TEST_F(FileTest, WriteSeekReadAndSize) {
    std::wstring name = Win("data.bin");
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    DWORD n = 0;
    EXPECT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
    EXPECT_EQ(11u, n);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(11, size.QuadPart);
    EXPECT_EQ(6u, SetFilePointer(h, 6, nullptr, FILE_BEGIN));
    char buffer[16] = {};
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(5u, n);
    EXPECT_EQ(std::string("world"), std::string(buffer, n));
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr)); // end of file: success, nothing read
    EXPECT_EQ(0u, n);
    EXPECT_EQ(INVALID_SET_FILE_POINTER, SetFilePointer(h, -20, nullptr, FILE_CURRENT));
    LARGE_INTEGER back{};
    back.QuadPart = -5;
    LARGE_INTEGER pos{};
    EXPECT_TRUE(SetFilePointerEx(h, back, &pos, FILE_END));
    EXPECT_EQ(6, pos.QuadPart);
    EXPECT_TRUE(SetEndOfFile(h));
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_EQ(6u, GetFileSize(h, nullptr));
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(ReadFile(h, buffer, 1, &n, nullptr));
    EXPECT_EQ(DWORD(ERROR_INVALID_HANDLE), GetLastError());
}

TEST_F(FileTest, DispositionsAndTheirErrors) {
    std::wstring name = Win("f.txt");
    std::wstring missingFolder = Win("nofolder/f.txt");
    struct Case {
        const wchar_t* what;
        std::wstring path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {L"open missing", name, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {L"missing folder", missingFolder, OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {L"truncate missing", name, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {L"create always, new", name, CREATE_ALWAYS, true, ERROR_SUCCESS},
        {L"create always, existing", name, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {L"create new, existing", name, CREATE_NEW, false, ERROR_FILE_EXISTS},
        {L"open always, existing", name, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {L"open existing", name, OPEN_EXISTING, true, ERROR_SUCCESS},
        {L"a folder", Win(), OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(12345);
        HANDLE h = CreateFileW(c.path.c_str(), GENERIC_WRITE, 0, nullptr, c.disposition, 0, nullptr);
        EXPECT_EQ(c.opens, h != INVALID_HANDLE_VALUE) << text::ToUtf8(c.what);
        EXPECT_EQ(c.error, GetLastError()) << text::ToUtf8(c.what);
        if (h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
}

TEST_F(FileTest, SharingBetweenHandlesOfThisProcess) {
    Touch("shared.txt", "x");
    std::wstring name = Win("shared.txt");
    HANDLE reader =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    HANDLE second =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, second);
    CloseHandle(second);
    // The reader does not share writing; a writer must not share away the reader's reading.
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE,
              CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_FALSE(DeleteFileW(name.c_str()));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    CloseHandle(reader);
    EXPECT_TRUE(DeleteFileW(name.c_str()));
}

TEST_F(FileTest, FindFirstFileListsWithDotsAndPatterns) {
    Touch("b.xml");
    Touch("A.XML");
    Touch("c.txt");
    CreateDirectoryW(Win("sub").c_str(), nullptr);
    auto list = [](const std::wstring& pattern) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data{};
        HANDLE h = FindFirstFileW(pattern.c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return names;
        do
            names.emplace_back(data.cFileName);
        while (FindNextFileW(h, &data));
        EXPECT_EQ(DWORD(ERROR_NO_MORE_FILES), GetLastError());
        FindClose(h);
        return names;
    };
    EXPECT_EQ((std::vector<std::wstring>{L".", L"..", L"A.XML", L"b.xml", L"c.txt", L"sub"}),
              list(Win() + L"\\*"));
    EXPECT_EQ((std::vector<std::wstring>{L"A.XML", L"b.xml"}), list(Win() + L"\\*.xml"));
    EXPECT_EQ((std::vector<std::wstring>{L"c.txt"}), list(Win() + L"\\?.TXT"));
    WIN32_FIND_DATAW data{};
    HANDLE h = FindFirstFileW((Win() + L"\\sub").c_str(), &data);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(h);
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((Win() + L"\\*.dll").c_str(), &data));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());
    EXPECT_EQ(INVALID_HANDLE_VALUE, FindFirstFileW((Win() + L"\\none\\*").c_str(), &data));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
}

TEST_F(FileTest, AttributesFoldersMovesAndCopies) {
    Touch("a.txt", "abc");
    std::wstring a = Win("a.txt");
    std::wstring b = Win("b.txt");
    EXPECT_EQ(FILE_ATTRIBUTE_NORMAL, GetFileAttributesW(a.c_str()));
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(Win().c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(b.c_str()));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());

    EXPECT_TRUE(CopyFileW(a.c_str(), b.c_str(), TRUE));
    EXPECT_FALSE(CopyFileW(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), GetLastError());
    EXPECT_FALSE(MoveFileExW(a.c_str(), b.c_str(), 0));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_TRUE(MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(a.c_str()));

    EXPECT_TRUE(SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FILE_ATTRIBUTE_READONLY, GetFileAttributesW(b.c_str()));
    EXPECT_FALSE(DeleteFileW(b.c_str()));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_TRUE(SetFileAttributesW(b.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(b.c_str()));
    EXPECT_FALSE(DeleteFileW(b.c_str()));
    EXPECT_EQ(DWORD(ERROR_FILE_NOT_FOUND), GetLastError());

    std::wstring sub = Win("sub");
    EXPECT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_FALSE(CreateDirectoryW(sub.c_str(), nullptr));
    EXPECT_EQ(DWORD(ERROR_ALREADY_EXISTS), GetLastError());
    EXPECT_FALSE(CreateDirectoryW(Win("x/y").c_str(), nullptr));
    EXPECT_EQ(DWORD(ERROR_PATH_NOT_FOUND), GetLastError());
    Touch("sub/inner.txt");
    EXPECT_FALSE(RemoveDirectoryW(sub.c_str()));
    EXPECT_EQ(DWORD(ERROR_DIR_NOT_EMPTY), GetLastError());
    EXPECT_FALSE(DeleteFileW(sub.c_str()));
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), GetLastError());
    DeleteFileW(Win("sub/inner.txt").c_str());
    EXPECT_TRUE(RemoveDirectoryW(sub.c_str()));
}

TEST_F(FileTest, CreateDirectoryPathResults) {
    std::wstring deep = Win("one\\two\\three");
    EXPECT_EQ(ERROR_SUCCESS, SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr));
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(deep.c_str()));
    EXPECT_EQ(ERROR_ALREADY_EXISTS, SHCreateDirectoryExW(nullptr, deep.c_str(), nullptr));
    EXPECT_EQ(ERROR_BAD_PATHNAME, SHCreateDirectoryExW(nullptr, L"relative\\folder", nullptr));
    EXPECT_EQ(ERROR_BAD_PATHNAME, SHCreateDirectoryExW(nullptr, L"", nullptr));
    EXPECT_EQ(ERROR_BAD_PATHNAME, SHCreateDirectoryExW(nullptr, nullptr, nullptr));
    Touch("file");
    EXPECT_EQ(ERROR_PATH_NOT_FOUND, SHCreateDirectoryExW(nullptr, Win("file\\below").c_str(), nullptr));
    EXPECT_EQ(ERROR_FILE_EXISTS, SHCreateDirectoryExW(nullptr, Win("file").c_str(), nullptr));
    std::wstring tooLong = Win() + L"\\" + std::wstring(MAX_PATH, L'x');
    EXPECT_EQ(ERROR_FILENAME_EXCED_RANGE, SHCreateDirectoryExW(nullptr, tooLong.c_str(), nullptr));
}

TEST_F(FileTest, AppDataFolderFollowsTheEnvironment) {
    std::string folder = m_native + "/appdata";
    setenv("DTM_APPDATA_DIR", folder.c_str(), 1);
    wchar_t path[MAX_PATH];
    EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path));
    EXPECT_EQ(win32::WindowsPath(folder), path);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path));
    EXPECT_EQ(S_OK, SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path));
    EXPECT_EQ(FILE_ATTRIBUTE_DIRECTORY, GetFileAttributesW(path));
    EXPECT_EQ(E_INVALIDARG, SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, path));
    unsetenv("DTM_APPDATA_DIR");
}

TEST_F(FileTest, SystemFolderOnlyWhereTheEnvironmentNamesOne) {
    wchar_t path[MAX_PATH] = L"untouched";
    unsetenv("DTM_SYSTEM_DIR");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0u, GetSystemDirectoryW(path, MAX_PATH));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, GetLastError());

    std::string folder = m_native + "/system/";
    setenv("DTM_SYSTEM_DIR", folder.c_str(), 1);
    const std::wstring expected = Win("system");
    EXPECT_EQ(expected.size(), GetSystemDirectoryW(path, MAX_PATH));
    EXPECT_EQ(expected, path) << "no trailing separator";
    wchar_t small[4] = L"abc";
    EXPECT_EQ(expected.size() + 1, GetSystemDirectoryW(small, 4)) << "the size needed, terminator included";
    EXPECT_STREQ(L"abc", small);
    EXPECT_EQ(expected.size() + 1, GetSystemDirectoryW(nullptr, 0));
    unsetenv("DTM_SYSTEM_DIR");
}

TEST(Paths, FullPathNamesAndBufferSizes) {
    wchar_t buffer[MAX_PATH];
    LPWSTR filePart = nullptr;
    DWORD n = GetFullPathNameW(L"/a/./b/../c/file.xml", MAX_PATH, buffer, &filePart);
    EXPECT_EQ(std::wstring(L"\\a\\c\\file.xml"), buffer);
    EXPECT_EQ(n, std::wstring(buffer).size());
    ASSERT_NE(nullptr, filePart);
    EXPECT_EQ(std::wstring(L"file.xml"), filePart);
    GetFullPathNameW(L"\\x\\y\\", MAX_PATH, buffer, &filePart);
    EXPECT_EQ(std::wstring(L"\\x\\y\\"), buffer);
    EXPECT_EQ(nullptr, filePart);
    wchar_t cwd[MAX_PATH];
    DWORD len = GetCurrentDirectoryW(MAX_PATH, cwd);
    GetFullPathNameW(L"rel.txt", MAX_PATH, buffer, nullptr);
    EXPECT_EQ(std::wstring(cwd) + L"\\rel.txt", buffer);
    wchar_t tiny[2];
    EXPECT_EQ(len + 1, GetCurrentDirectoryW(2, tiny)); // the size needed, terminator included
    n = GetTempPathW(MAX_PATH, buffer);
    EXPECT_EQ(L'\\', buffer[n - 1]);
}

TEST(Module, ExecutableAndOwnModule) {
    HMODULE exe = GetModuleHandleW(nullptr);
    ASSERT_NE(nullptr, exe);
    EXPECT_EQ(exe, win32::ThisModule()); // this test is linked into the executable
    // The platform library is a module of its own.
    HMODULE platform = win32::ModuleOfAddress(reinterpret_cast<const void*>(&GetModuleHandleW));
    EXPECT_NE(exe, platform);
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(L'\\', path[0]);
    EXPECT_NE(std::wstring::npos, std::wstring(path).find(L"platform_win32_tests"));
    n = GetModuleFileNameW(platform, path, MAX_PATH);
    EXPECT_NE(std::wstring::npos, std::wstring(path).find(L"platform_win32"));
    wchar_t small[4];
    EXPECT_EQ(4u, GetModuleFileNameW(nullptr, small, 4));
    EXPECT_EQ(DWORD(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(3u, std::wstring(small).size());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"no-such-module.so"));
    EXPECT_EQ(DWORD(ERROR_MOD_NOT_FOUND), GetLastError());
}

TEST(DebugOutput, GoesToTheTestSink) {
    std::vector<std::wstring> captured;
    win32::SetDebugOutputSinkForTest([&](std::wstring_view s) { captured.emplace_back(s); });
    OutputDebugStringW(L"wide \u00e9");
    OutputDebugStringA("ansi \xe9");
    win32::SetDebugOutputSinkForTest({});
    EXPECT_EQ((std::vector<std::wstring>{L"wide \u00e9", L"ansi \u00e9"}), captured);
}

} // namespace
