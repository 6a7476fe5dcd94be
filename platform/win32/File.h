// Plain files and folders: open, read, write, seek, attributes, enumeration, delete, move, copy.
//
// Paths are in the Windows form and are translated by win32::NativePath; a path starting with "/" or
// "\" is absolute. Sharing is checked between the handles of this process only: an open that the
// share mode of an existing handle does not allow (or whose own share mode does not allow an
// existing handle's access) fails with ERROR_SHARING_VIOLATION. Errors are the Windows numbers
// (GetLastError). All functions may be called from any thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr DWORD DELETE = 0x00010000;

constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x00000004;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using WIN32_FIND_DATA = WIN32_FIND_DATAW;
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };
struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// INVALID_HANDLE_VALUE on failure. CREATE_ALWAYS and OPEN_ALWAYS set ERROR_ALREADY_EXISTS when the
// file existed (and clear the last error otherwise). A folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS (ERROR_ACCESS_DENIED otherwise). Overlapped I/O is not supported.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads up to the count; at the end of the file TRUE with *lpNumberOfBytesRead 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
// Returns the new position's low part (its high part into *lpDistanceToMoveHigh); the last error is
// cleared on success, since INVALID_SET_FILE_POINTER may be a valid low part.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod);
BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize);
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE hFile);
BOOL FlushFileBuffers(HANDLE hFile);

// READONLY (no write permission for the owner), HIDDEN (a name starting with "."), DIRECTORY, and
// NORMAL when none of these apply.
DWORD GetFileAttributesW(LPCWSTR lpFileName);
BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId, LPVOID lpFileInformation);
// Only READONLY has an effect.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

// "folder\*", "folder\*.ext", "folder\name?" (case-insensitive) or an exact name. Entries come
// sorted, "." and ".." first where the pattern matches them. ERROR_FILE_NOT_FOUND when nothing
// matches, ERROR_PATH_NOT_FOUND when the folder does not exist; FindNextFileW ends with
// ERROR_NO_MORE_FILES. The listing is taken at FindFirstFileW.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// ERROR_ACCESS_DENIED for a folder or a read-only file; ERROR_SHARING_VIOLATION while a handle
// without FILE_SHARE_DELETE is open on it.
BOOL DeleteFileW(LPCWSTR lpFileName);
// ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND when the parent does not exist.
BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryW(LPCWSTR lpPathName);
// Without MOVEFILE_REPLACE_EXISTING an existing target gives ERROR_ALREADY_EXISTS. Across file
// systems only with MOVEFILE_COPY_ALLOWED (files only).
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags);
BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName);
// ERROR_FILE_EXISTS when bFailIfExists and the target exists.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists);

// The buffer-size convention of these three: the length without the terminator on success; when
// the buffer is too small, the size needed including the terminator (and nothing copied). Paths come
// back in the Windows form ("\" separators); a folder path ends with "\" only for GetTempPathW.
DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer);
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName);
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);
// Makes the path absolute against the current folder and removes "." and ".." parts; "/" becomes
// "\". *lpFilePart (when given) points to the last part in the buffer, null when the path ends with
// a separator.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart);

inline HANDLE CreateFile(LPCWSTR n, DWORD a, DWORD s, LPSECURITY_ATTRIBUTES sa, DWORD d, DWORD f, HANDLE t) {
    return CreateFileW(n, a, s, sa, d, f, t);
}
inline DWORD GetFileAttributes(LPCWSTR n) {
    return GetFileAttributesW(n);
}
inline HANDLE FindFirstFile(LPCWSTR n, LPWIN32_FIND_DATAW d) {
    return FindFirstFileW(n, d);
}
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAW d) {
    return FindNextFileW(h, d);
}
inline BOOL DeleteFile(LPCWSTR n) {
    return DeleteFileW(n);
}
inline BOOL CreateDirectory(LPCWSTR n, LPSECURITY_ATTRIBUTES sa) {
    return CreateDirectoryW(n, sa);
}
inline BOOL RemoveDirectory(LPCWSTR n) {
    return RemoveDirectoryW(n);
}
inline BOOL MoveFileEx(LPCWSTR a, LPCWSTR b, DWORD f) {
    return MoveFileExW(a, b, f);
}
inline BOOL MoveFile(LPCWSTR a, LPCWSTR b) {
    return MoveFileW(a, b);
}
inline BOOL CopyFile(LPCWSTR a, LPCWSTR b, BOOL f) {
    return CopyFileW(a, b, f);
}
inline DWORD GetFullPathName(LPCWSTR n, DWORD c, LPWSTR b, LPWSTR* f) {
    return GetFullPathNameW(n, c, b, f);
}
inline DWORD GetCurrentDirectory(DWORD c, LPWSTR b) {
    return GetCurrentDirectoryW(c, b);
}
inline DWORD GetTempPath(DWORD c, LPWSTR b) {
    return GetTempPathW(c, b);
}
