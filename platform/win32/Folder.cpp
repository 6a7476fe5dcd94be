#include "platform/win32/Folder.h"

#include "platform/win32/Error.h"
#include "platform/win32/Path.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/tmp";
}

std::string AppDataFolder() {
    if (const char* d = std::getenv("DTM_APPDATA_DIR"); d && *d)
        return d;
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d)
        return d;
    return Home() + "/.local/share";
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates every missing part of an absolute native path; the Windows result code.
int CreatePath(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
    size_t pos = 0;
    while ((pos = path.find('/', pos + 1)) != std::string::npos) {
        std::string part = path.substr(0, pos);
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return ERROR_PATH_NOT_FOUND;
            continue;
        }
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return errno == EACCES || errno == EPERM || errno == EROFS ? ERROR_ACCESS_DENIED
                                                                       : ERROR_PATH_NOT_FOUND;
    }
    if (::mkdir(path.c_str(), 0777) != 0) {
        if (errno == EEXIST)
            return IsFolder(path) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
        return static_cast<int>(win32::ErrorFromErrno(errno));
    }
    return ERROR_SUCCESS;
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
    if (!pszPath)
        return E_INVALIDARG;
    pszPath[0] = L'\0';
    std::string folder;
    switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        folder = AppDataFolder();
        break;
    case CSIDL_PERSONAL:
        folder = Home();
        break;
    default:
        return E_INVALIDARG;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if ((csidl & CSIDL_FLAG_CREATE) && !IsFolder(folder))
        CreatePath(folder);
    std::wstring path = win32::WindowsPath(folder);
    if (path.size() >= MAX_PATH)
        return E_FAIL;
    path.copy(pszPath, path.size());
    pszPath[path.size()] = L'\0';
    return S_OK;
}

int SHCreateDirectoryExW(HWND, LPCWSTR pszPath, const SECURITY_ATTRIBUTES*) {
    if (!pszPath || !*pszPath || !win32::IsAbsolutePath(pszPath)) {
        SetLastError(ERROR_BAD_PATHNAME);
        return ERROR_BAD_PATHNAME;
    }
    if (std::wstring_view(pszPath).size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return ERROR_FILENAME_EXCED_RANGE;
    }
    std::string path = win32::NativePath(pszPath);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    int result = CreatePath(path);
    SetLastError(static_cast<DWORD>(result));
    return result;
}

int SHCreateDirectory(HWND hwnd, LPCWSTR pszPath) {
    return SHCreateDirectoryExW(hwnd, pszPath, nullptr);
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
    const char* dir = std::getenv("DTM_SYSTEM_DIR");
    if (!dir || !*dir) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::wstring path = win32::WindowsPath(dir);
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    if (!lpBuffer || path.size() >= uSize)
        return static_cast<UINT>(path.size() + 1);
    path.copy(lpBuffer, path.size());
    lpBuffer[path.size()] = L'\0';
    return static_cast<UINT>(path.size());
}
