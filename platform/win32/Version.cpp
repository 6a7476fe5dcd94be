#include "platform/win32/Version.h"

#include "platform/win32/Error.h"

#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kMajorVersion = 10;

DWORD MajorVersion() {
    const char* text = std::getenv("DTM_OS_MAJOR_VERSION");
    if (!text || !*text)
        return kMajorVersion;
    DWORD value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return kMajorVersion;
        value = value * 10 + static_cast<DWORD>(*c - '0');
        if (value > 255)
            return kMajorVersion;
    }
    return value;
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwMajorVersion = MajorVersion();
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = L'\0';
    return TRUE;
}
