#include "platform/win32/Error.h"
#include "platform/win32/Version.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

DWORD Major() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    EXPECT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(VER_PLATFORM_WIN32_NT, info.dwPlatformId);
    return info.dwMajorVersion;
}

} // namespace

TEST(Version, MajorVersionIsTenUnlessTheVariableNamesAnother) {
    struct Case {
        const char* variable;
        DWORD major;
    };
    for (const Case& c : {Case{nullptr, 10}, Case{"", 10}, Case{"5", 5}, Case{"6", 6}, Case{"abc", 10},
                          Case{"-1", 10}, Case{"300", 10}}) {
        if (c.variable)
            setenv("DTM_OS_MAJOR_VERSION", c.variable, 1);
        else
            unsetenv("DTM_OS_MAJOR_VERSION");
        EXPECT_EQ(c.major, Major()) << (c.variable ? c.variable : "<unset>");
    }
    unsetenv("DTM_OS_MAJOR_VERSION");
}

TEST(Version, WrongStructureSizeIsRefused) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info) - 1;
    SetLastError(0);
    EXPECT_FALSE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(GetVersionExW(nullptr));
}
