// Known folders and creating folder paths, as the shell offers them.
//
// CSIDL_APPDATA, CSIDL_LOCAL_APPDATA and CSIDL_COMMON_APPDATA are all the application-data folder:
// the folder named by the environment variable DTM_APPDATA_DIR (for tests), else $XDG_DATA_HOME,
// else ~/.local/share. CSIDL_PERSONAL is the home folder.
#pragma once

#include "platform/base/HResult.h"
#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// The folder in the Windows form, without a trailing "\", into a buffer of MAX_PATH characters.
// S_OK; E_INVALIDARG for another folder id or a null buffer; E_FAIL when the path does not fit.
// CSIDL_FLAG_CREATE creates the folder when it is missing.
HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
// Creates the folder and every missing parent. ERROR_SUCCESS only when the folder was created now;
// ERROR_ALREADY_EXISTS when it existed (ERROR_FILE_EXISTS when a file has the name);
// ERROR_BAD_PATHNAME for a relative, empty or null path; ERROR_PATH_NOT_FOUND when a parent part is
// a file; ERROR_ACCESS_DENIED; ERROR_FILENAME_EXCED_RANGE for a path of MAX_PATH or more.
int SHCreateDirectoryExW(HWND hwnd, LPCWSTR pszPath, const SECURITY_ATTRIBUTES* psa);
int SHCreateDirectory(HWND hwnd, LPCWSTR pszPath);

// The system folder: the folder named by the environment variable DTM_SYSTEM_DIR, in the Windows
// form without a trailing "\". There is none by default: 0 with ERROR_FILE_NOT_FOUND. Otherwise the
// length without the terminator; a null or too small buffer gets nothing and the result is the size
// needed, terminator included.
UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize);

inline UINT GetSystemDirectory(LPWSTR buffer, UINT size) {
    return GetSystemDirectoryW(buffer, size);
}
inline HRESULT SHGetFolderPath(HWND hwnd, int csidl, HANDLE token, DWORD flags, LPWSTR path) {
    return SHGetFolderPathW(hwnd, csidl, token, flags, path);
}
inline int SHCreateDirectoryEx(HWND hwnd, LPCWSTR path, const SECURITY_ATTRIBUTES* psa) {
    return SHCreateDirectoryExW(hwnd, path, psa);
}
