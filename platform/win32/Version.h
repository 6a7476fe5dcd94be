// The operating system's version as the system reports it. This platform counts as major
// version 10; the environment variable DTM_OS_MAJOR_VERSION (a decimal number) names another, so
// that code which differs by version can be run both ways.
#pragma once

#include "platform/base/Types.h"

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    wchar_t szCSDVersion[128];
};
using LPOSVERSIONINFOW = OSVERSIONINFOW*;
using OSVERSIONINFO = OSVERSIONINFOW;

// FALSE with ERROR_INVALID_PARAMETER for a null pointer or a size other than the structure's.
// Minor version and build number are 0, the service-pack text empty. A variable that is no
// decimal number from 0 to 255 is ignored.
BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation);
inline BOOL GetVersionEx(LPOSVERSIONINFOW info) {
    return GetVersionExW(info);
}
