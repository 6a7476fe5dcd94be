#include "platform/win32/Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Points the store at a fresh temporary folder for each test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/dtm-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        setenv("DTM_REGISTRY_DIR", m_dir.c_str(), 1);
        win32::ReloadRegistryForTest();
    }
    void TearDown() override {
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
        std::filesystem::remove_all(m_dir);
    }

    static HKEY Create(HKEY parent, const wchar_t* path, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    static void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static std::vector<BYTE> Query(HKEY key, const wchar_t* name, DWORD* type = nullptr) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
        return data;
    }
    static std::vector<std::wstring> SubkeyNames(HKEY key) {
        std::vector<std::wstring> names;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            DWORD cch = 256;
            LSTATUS s = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
            if (s == ERROR_NO_MORE_ITEMS)
                return names;
            EXPECT_EQ(s, ERROR_SUCCESS);
            EXPECT_EQ(cch, std::wcslen(name));
            names.emplace_back(name);
        }
    }

    std::string m_dir;
};

std::vector<BYTE> WideBytes(std::wstring_view units) {
    std::vector<BYTE> b(units.size() * sizeof(wchar_t));
    std::memcpy(b.data(), units.data(), b.size());
    return b;
}

TEST_F(RegistryTest, ValuesOfEachTypeSurviveAReload) {
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    DWORD dword = 0xDEADBEEF;
    const Case cases[] = {
        {L"", REG_SZ, WideBytes(std::wstring_view(L"default\0", 8))},
        {L"Text", REG_SZ, WideBytes(std::wstring(L"tab\there\nback\\slash \u00e9\u20ac\U0001F600") + L'\0')},
        {L"Unterminated", REG_SZ, WideBytes(L"abc")},
        {L"Odd", REG_SZ, {1, 2, 3, 4, 5, 6}},
        {L"Path", REG_EXPAND_SZ, WideBytes(std::wstring_view(L"%HOME%\\x\0", 9))},
        {L"Count", REG_DWORD,
         std::vector<BYTE>(reinterpret_cast<BYTE*>(&dword), reinterpret_cast<BYTE*>(&dword) + 4)},
        {L"Blob", REG_BINARY, {0, 0xFF, '\n', '\t', '\\', 0x80}},
        {L"Empty", REG_BINARY, {}},
        {L"List", REG_MULTI_SZ, WideBytes(std::wstring_view(L"one\0two\0\0", 9))},
        {L"name with\ttab", REG_DWORD, {1, 0, 0, 0}},
    };
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Values");
    for (const auto& c : cases)
        ASSERT_EQ(RegSetValueExW(key, c.name, 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
                  ERROR_SUCCESS)
            << c.name;
    RegCloseKey(Create(HKEY_CURRENT_USER, L"Empty\\Key"));
    RegCloseKey(key);

    win32::ReloadRegistryForTest();

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Test\\Values", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const auto& c : cases) {
        DWORD type = 0;
        EXPECT_EQ(Query(key, c.name, &type), c.data) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
    }
    RegCloseKey(key);
    HKEY empty = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Empty\\Key", 0, KEY_READ, &empty), ERROR_SUCCESS);
    RegCloseKey(empty);
}

TEST_F(RegistryTest, RootsAreSeparate) {
    RegCloseKey(Create(HKEY_CLASSES_ROOT, L"OnlyHere"));
    HKEY key = nullptr;
    for (HKEY other : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, HKEY_USERS}) {
        EXPECT_EQ(RegOpenKeyExW(other, L"OnlyHere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(key, nullptr);
    }
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"OnlyHere", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, QueryReportsSizesInBytesOfWideCharacters) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Sizes");
    SetString(key, L"Version", L"6.0");
    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));

    wchar_t small[2] = {L'x', L'x'};
    size = sizeof small;
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 4 * sizeof(wchar_t));

    wchar_t exact[4];
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(exact, L"6.0");

    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND)
        << "an unset default value does not exist";
    EXPECT_EQ(RegQueryValueExW(key, L"Version", nullptr, nullptr, reinterpret_cast<BYTE*>(exact), nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, GetValueTerminatesFiltersAndExpands) {
    HKEY key = Create(HKEY_CURRENT_USER, L"Get\\Sub");
    EXPECT_EQ(
        RegSetValueExW(key, L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"abc"), 3 * sizeof(wchar_t)),
        ERROR_SUCCESS);
    std::wstring expandable = L"%DTM_REG_TEST%\\x;%UNSET_DTM_NAME%";
    EXPECT_EQ(RegSetValueExW(key, L"Expand", 0, REG_EXPAND_SZ,
                             reinterpret_cast<const BYTE*>(expandable.c_str()),
                             static_cast<DWORD>((expandable.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    DWORD number = 7;
    EXPECT_EQ(RegSetValueExW(key, L"Number", 0, REG_DWORD, reinterpret_cast<BYTE*>(&number), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    setenv("DTM_REG_TEST", "/opt", 1);

    wchar_t buffer[64];
    DWORD size = sizeof buffer, type = 0;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get\\Sub", L"Raw", RRF_RT_REG_SZ, &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(size, 4 * sizeof(wchar_t)) << "the added terminator is counted";

    size = sizeof buffer;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get\\Sub", L"Expand", RRF_RT_REG_SZ, &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, L"/opt\\x;%UNSET_DTM_NAME%");
    EXPECT_EQ(type, REG_SZ);

    size = sizeof buffer;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get\\Sub", L"Expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                           &type, buffer, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(buffer, expandable);
    EXPECT_EQ(type, REG_EXPAND_SZ);

    size = sizeof buffer;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get\\Sub", L"Number", RRF_RT_REG_SZ, &type, buffer, &size),
              ERROR_UNSUPPORTED_TYPE);
    DWORD out = 0;
    size = sizeof out;
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Get\\Sub", L"Number", RRF_RT_DWORD, nullptr, &out, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, L"Get\\Missing", L"Number", RRF_RT_ANY, nullptr, nullptr, &size),
        ERROR_FILE_NOT_FOUND);
    unsetenv("DTM_REG_TEST");
}

TEST_F(RegistryTest, EnumeratesSubkeysAlphabeticallyAndValuesInOrder) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Enum");
    for (const wchar_t* name : {L"delta", L"Alpha", L"charlie", L"Bravo"})
        RegCloseKey(Create(key, name));
    SetString(key, L"Zulu", L"1");
    SetString(key, L"alpha", L"22");
    SetString(key, nullptr, L"default");

    EXPECT_THAT(SubkeyNames(key), ::testing::ElementsAre(L"Alpha", L"Bravo", L"charlie", L"delta"));

    wchar_t name[8];
    DWORD cch = 5; // "Alpha" needs 6 with the terminator
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    std::vector<std::wstring> values;
    for (DWORD i = 0;; ++i) {
        cch = 8;
        DWORD type = 0, size = 0;
        LSTATUS s = RegEnumValueW(key, i, name, &cch, nullptr, &type, nullptr, &size);
        if (s == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(s, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        values.emplace_back(name);
    }
    EXPECT_THAT(values, ::testing::ElementsAre(L"Zulu", L"alpha", L""));

    BYTE tiny[4];
    DWORD size = sizeof tiny;
    cch = 8;
    EXPECT_EQ(RegEnumValueW(key, 1, name, &cch, nullptr, nullptr, tiny, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3 * sizeof(wchar_t));

    DWORD subkeys = 0, maxSubkey = 0, count = 0, maxName = 0, maxData = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, &maxSubkey, nullptr, &count,
                               &maxName, &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    EXPECT_EQ(maxSubkey, 7u); // "charlie"
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(maxName, 5u); // "alpha"
    EXPECT_EQ(maxData, 8 * sizeof(wchar_t));
    RegCloseKey(key);
}

TEST_F(RegistryTest, NamesAreCaseInsensitiveAndKeepTheirCase) {
    DWORD disposition = 0;
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Software\\Vendor", &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    SetString(key, L"Version", L"1");
    SetString(key, L"VERSION", L"2");
    RegCloseKey(key);

    key = Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\vendor", &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"software\\VENDOR", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Query(key, L"version"), WideBytes(std::wstring_view(L"2\0", 2)));
    wchar_t name[16];
    DWORD cch = 16;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, L"Version");
    RegCloseKey(key);

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    EXPECT_THAT(SubkeyNames(software), ::testing::ElementsAre(L"Vendor"));
    RegCloseKey(software);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeys) {
    HKEY parent = Create(HKEY_CLASSES_ROOT, L"CLSID\\{X}");
    RegCloseKey(Create(parent, L"InprocServer32"));
    SetString(parent, nullptr, L"class");

    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(parent, L"inprocserver32"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(parent, L"InprocServer32"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L"CLSID\\{X}"), ERROR_SUCCESS) << "values do not prevent it";

    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(parent, nullptr, nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(parent, L"x", 0, REG_BINARY, nullptr, 0), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L""), ERROR_ACCESS_DENIED) << "a root cannot be deleted";
    EXPECT_EQ(RegDeleteValueW(HKEY_CLASSES_ROOT, L"nothing"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow) {
    HKEY key = Create(HKEY_CLASSES_ROOT, L"Tree\\A\\B\\C");
    SetString(key, L"v", L"1");
    RegCloseKey(key);
    HKEY tree = Create(HKEY_CLASSES_ROOT, L"Tree");
    SetString(tree, L"kept?", L"no");

    EXPECT_EQ(RegDeleteTreeW(tree, nullptr), ERROR_SUCCESS);
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyW(tree, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(subkeys, 0u);
    EXPECT_EQ(values, 0u);
    RegCloseKey(tree);

    RegCloseKey(Create(HKEY_CLASSES_ROOT, L"Tree\\A\\B"));
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Tree"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, L"Tree"), ERROR_FILE_NOT_FOUND);
    win32::ReloadRegistryForTest();
    EXPECT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, L"Tree", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, HandlesAreCheckedForValidityAndAccess) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Access");
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Access", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key, L"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExW(key, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Access", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST_F(RegistryTest, ThreadsWritingAtOnceLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            HKEY key = Create(HKEY_CURRENT_USER, L"Threads");
            for (DWORD i = 0; i < 25; ++i) {
                std::wstring name = std::to_wstring(t) + L"-" + std::to_wstring(i);
                RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4);
            }
            RegCloseKey(key);
        });
    for (auto& th : threads)
        th.join();
    win32::ReloadRegistryForTest();
    HKEY key = Create(HKEY_CURRENT_USER, L"Threads");
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(count, 100u);
    RegCloseKey(key);
}

// Each child process adds its own values to the same key while the others do; every write must
// re-read what the others wrote before it, or their values would be lost.
TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothingAndSeeEachOther) {
    HKEY key = Create(HKEY_LOCAL_MACHINE, L"Shared");
    SetString(key, L"before", L"parent");
    constexpr int kChildren = 3, kValues = 20;
    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (DWORD i = 0; i < kValues; ++i) {
                std::wstring name = L"child" + std::to_wstring(c) + L"-" + std::to_wstring(i);
                failures += RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), 4) !=
                            ERROR_SUCCESS;
            }
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // No reload: the parent must notice the file that the children replaced.
    DWORD count = 0;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                     nullptr, nullptr);
    EXPECT_EQ(count, 1u + kChildren * kValues);
    DWORD value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"child2-19", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 19u);
    RegCloseKey(key);
}

} // namespace
