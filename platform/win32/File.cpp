#include "platform/win32/File.h"

#include "platform/base/Text.h"
#include "platform/win32/Error.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32::kernel;

namespace {

// An open file. The descriptor closes with the last reference (CloseHandle drops the table's).
class CFileObject : public CObject {
public:
    ~CFileObject() override {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_deleteOnClose)
            ::unlink(m_path.c_str());
    }
    int m_fd = -1;
    DWORD m_access = 0;
    DWORD m_share = 0;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    std::string m_path;
    bool m_deleteOnClose = false;
    bool m_directory = false;
};

// A listing taken by FindFirstFileW.
class CFindObject : public CObject {
public:
    std::mutex m_lock; // guards m_next
    std::vector<WIN32_FIND_DATAW> m_entries;
    size_t m_next = 0;
};

// Serialises the share checks with the opens, deletes and moves they protect.
std::mutex& FileLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

std::string Parent(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// ENOENT means "file not found" when the folder exists and "path not found" when it does not.
DWORD ErrorForPath(int err, const std::string& path) {
    if (err == ENOENT) {
        struct stat st {};
        std::string parent = Parent(path);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return ERROR_PATH_NOT_FOUND;
        return ERROR_FILE_NOT_FOUND;
    }
    return win32::ErrorFromErrno(err);
}

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

DWORD Rights(DWORD access) {
    DWORD r = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA))
        r |= FILE_SHARE_READ;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA))
        r |= FILE_SHARE_WRITE;
    if (access & (DELETE | GENERIC_ALL))
        r |= FILE_SHARE_DELETE;
    return r;
}

// True when an open with these rights and share mode is compatible with every open handle of the
// file.
bool SharingAllows(dev_t dev, ino_t ino, DWORD rights, DWORD share) {
    bool allowed = true;
    Handles().ForEach([&](const CObject& object) {
        auto* f = dynamic_cast<const CFileObject*>(&object);
        if (!f || f->m_dev != dev || f->m_ino != ino)
            return;
        DWORD theirs = Rights(f->m_access);
        if ((rights & ~f->m_share) != 0 || (theirs & ~share) != 0)
            allowed = false;
    });
    return allowed;
}

// Whether something could delete or rename the file now (every handle shares delete).
bool DeleteAllowed(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return true;
    return SharingAllows(st.st_dev, st.st_ino, FILE_SHARE_DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

std::shared_ptr<CFileObject> FindFile(HANDLE h) {
    auto f = Handles().Find<CFileObject>(h);
    if (!f)
        SetLastError(ERROR_INVALID_HANDLE);
    return f;
}

FILETIME ToFileTime(const timespec& ts) {
    ULONGLONG v = (static_cast<ULONGLONG>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                  static_cast<ULONGLONG>(ts.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)};
}

DWORD AttributesOf(const struct stat& st, const std::string& name) {
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!(st.st_mode & S_IWUSR))
        a |= FILE_ATTRIBUTE_READONLY;
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

std::string BaseName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "*" and "?" against a name, case-insensitively; "*.*" matches every name, as on Windows.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name) {
    if (pattern == L"*.*")
        pattern = L"*";
    size_t p = 0, n = 0, star = std::wstring_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == L'?' || text::ToUpper(pattern[p]) == text::ToUpper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            mark = n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

bool CopyContents(const std::string& from, const std::string& to, bool failIfExists) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Fail(ErrorForPath(errno, from));
    struct stat st {};
    ::fstat(in, &st);
    if (S_ISDIR(st.st_mode)) {
        ::close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = ::open(to.c_str(), flags, st.st_mode & 07777);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(err, to));
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                int err = errno;
                ::close(in);
                ::close(out);
                return Fail(win32::ErrorFromErrno(err));
            }
            done += w;
        }
    }
    ::fchmod(out, st.st_mode & 07777);
    ::close(in);
    ::close(out);
    return true;
}

} // namespace

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName || !*lpFileName || dwCreationDisposition < CREATE_NEW ||
        dwCreationDisposition > TRUNCATE_EXISTING) {
        SetLastError(lpFileName && *lpFileName ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string path = win32::NativePath(lpFileName);
    DWORD rights = Rights(dwDesiredAccess);
    bool wantsWrite = (rights & FILE_SHARE_WRITE) != 0;
    if (dwCreationDisposition == TRUNCATE_EXISTING && !wantsWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC;
    if ((rights & FILE_SHARE_READ) && wantsWrite)
        flags |= O_RDWR;
    else if (wantsWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if ((dwDesiredAccess & FILE_APPEND_DATA) &&
        !(dwDesiredAccess & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL)))
        flags |= O_APPEND;
    switch (dwCreationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        break;
    }
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    std::lock_guard<std::mutex> fileGuard(FileLock());
    struct stat st {};
    bool existed = ::stat(path.c_str(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode)) {
            if (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantsWrite) {
                SetLastError(dwCreationDisposition == CREATE_NEW ? ERROR_FILE_EXISTS : ERROR_ACCESS_DENIED);
                return INVALID_HANDLE_VALUE;
            }
            flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        } else {
            if (dwCreationDisposition == CREATE_NEW) {
                SetLastError(ERROR_FILE_EXISTS);
                return INVALID_HANDLE_VALUE;
            }
            DWORD effective = rights;
            if (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == TRUNCATE_EXISTING)
                effective |= FILE_SHARE_WRITE;
            if (!SharingAllows(st.st_dev, st.st_ino, effective, dwShareMode)) {
                SetLastError(ERROR_SHARING_VIOLATION);
                return INVALID_HANDLE_VALUE;
            }
        }
    }
    int fd = ::open(path.c_str(), flags, mode);
    if (fd < 0) {
        int err = errno;
        SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(err, path));
        return INVALID_HANDLE_VALUE;
    }
    ::fstat(fd, &st);
    auto file = std::make_shared<CFileObject>();
    file->m_fd = fd;
    file->m_access = dwDesiredAccess;
    file->m_share = dwShareMode;
    file->m_dev = st.st_dev;
    file->m_ino = st.st_ino;
    file->m_path = path;
    file->m_directory = S_ISDIR(st.st_mode);
    file->m_deleteOnClose = (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    HANDLE h = Handles().Add(file);
    bool reportsExisting = dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!(Rights(f->m_access) & FILE_SHARE_READ) || f->m_directory)
        return Fail(ERROR_ACCESS_DENIED);
    DWORD total = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (total < nNumberOfBytesToRead) {
        ssize_t n = ::read(f->m_fd, out + total, nNumberOfBytesToRead - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Fail(win32::ErrorFromErrno(errno));
        if (n == 0)
            break;
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = total;
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!(Rights(f->m_access) & FILE_SHARE_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    DWORD total = 0;
    const auto* in = static_cast<const char*>(lpBuffer);
    while (total < nNumberOfBytesToWrite) {
        ssize_t n = ::write(f->m_fd, in + total, nNumberOfBytesToWrite - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = total;
            return Fail(win32::ErrorFromErrno(errno));
        }
        total += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = total;
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod) {
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    int whence = dwMoveMethod == FILE_BEGIN ? SEEK_SET : dwMoveMethod == FILE_CURRENT ? SEEK_CUR : SEEK_END;
    if (dwMoveMethod > FILE_END)
        return Fail(ERROR_INVALID_PARAMETER);
    off_t base = whence == SEEK_SET ? 0 : ::lseek(f->m_fd, 0, whence);
    if (base + liDistanceToMove.QuadPart < 0)
        return Fail(131); // ERROR_NEGATIVE_SEEK
    off_t pos = ::lseek(f->m_fd, base + liDistanceToMove.QuadPart, SEEK_SET);
    if (pos < 0)
        return Fail(win32::ErrorFromErrno(errno));
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = pos;
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    LARGE_INTEGER distance;
    if (lpDistanceToMoveHigh)
        distance.QuadPart =
            static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                  static_cast<DWORD>(lDistanceToMove));
    else
        distance.QuadPart = lDistanceToMove;
    LARGE_INTEGER pos{};
    if (!SetFilePointerEx(hFile, distance, &pos, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = static_cast<LONG>(pos.QuadPart >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(pos.QuadPart);
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    struct stat st {};
    if (!lpFileSize || ::fstat(f->m_fd, &st) != 0)
        return Fail(ERROR_INVALID_PARAMETER);
    lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size.QuadPart);
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    if (!(Rights(f->m_access) & FILE_SHARE_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    off_t pos = ::lseek(f->m_fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->m_fd, pos) != 0)
        return Fail(win32::ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto f = FindFile(hFile);
    if (!f)
        return FALSE;
    if (!(Rights(f->m_access) & FILE_SHARE_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    if (::fsync(f->m_fd) != 0)
        return Fail(win32::ErrorFromErrno(errno));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = win32::NativePath(lpFileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetLastError(ErrorForPath(errno, path));
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st, BaseName(path));
}

BOOL GetFileAttributesExW(LPCWSTR lpFileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (level != GetFileExInfoStandard || !info || !lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path = win32::NativePath(lpFileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, path));
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    data->dwFileAttributes = AttributesOf(st, BaseName(path));
    data->ftCreationTime = ToFileTime(st.st_ctim);
    data->ftLastAccessTime = ToFileTime(st.st_atim);
    data->ftLastWriteTime = ToFileTime(st.st_mtim);
    ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path = win32::NativePath(lpFileName);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, path));
    if (S_ISDIR(st.st_mode))
        return TRUE;
    mode_t mode = st.st_mode & 07777;
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    if (::chmod(path.c_str(), mode) != 0)
        return Fail(win32::ErrorFromErrno(errno));
    return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
    if (!lpFileName || !*lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::wstring pattern = lpFileName;
    auto sep = pattern.find_last_of(L"\\/");
    std::wstring folder = sep == std::wstring::npos ? L"." : pattern.substr(0, sep == 0 ? 1 : sep);
    std::wstring mask = sep == std::wstring::npos ? pattern : pattern.substr(sep + 1);
    std::string nativeFolder = win32::NativePath(folder);
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(nativeFolder.c_str());
    if (!dir) {
        int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<CFindObject>();
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        std::wstring wide = text::FromUtf8(name);
        if (!WildcardMatch(mask, wide))
            continue;
        struct stat st {};
        if (::stat((nativeFolder + "/" + name).c_str(), &st) != 0)
            continue;
        WIN32_FIND_DATAW data{};
        data.dwFileAttributes = AttributesOf(st, name);
        data.ftCreationTime = ToFileTime(st.st_ctim);
        data.ftLastAccessTime = ToFileTime(st.st_atim);
        data.ftLastWriteTime = ToFileTime(st.st_mtim);
        ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
        if (wide.size() >= MAX_PATH)
            continue;
        std::copy(wide.begin(), wide.end(), data.cFileName);
        find->m_entries.push_back(data);
    }
    ::closedir(dir);
    auto rank = [](const WIN32_FIND_DATAW& d) {
        std::wstring_view n = d.cFileName;
        return n == L"." ? 0 : n == L".." ? 1 : 2;
    };
    std::sort(find->m_entries.begin(), find->m_entries.end(), [&](const auto& a, const auto& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        int c = text::CompareNoCase(a.cFileName, b.cFileName);
        return c != 0 ? c < 0 : std::wstring_view(a.cFileName) < std::wstring_view(b.cFileName);
    });
    if (find->m_entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->m_entries[0];
    find->m_next = 1;
    return Handles().Add(find);
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
    auto find = Handles().Find<CFindObject>(hFindFile);
    if (!find || !lpFindFileData)
        return Fail(find ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> g(find->m_lock);
    if (find->m_next >= find->m_entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->m_entries[find->m_next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!Handles().Remove(hFindFile,
                          [](const CObject& o) { return dynamic_cast<const CFindObject*>(&o) != nullptr; }))
        return Fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (!lpFileName || !*lpFileName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = win32::NativePath(lpFileName);
    std::lock_guard<std::mutex> fileGuard(FileLock());
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return Fail(ErrorForPath(errno, path));
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))
        return Fail(ERROR_ACCESS_DENIED);
    if (!DeleteAllowed(path))
        return Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(path.c_str()) != 0)
        return Fail(ErrorForPath(errno, path));
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = win32::NativePath(lpPathName);
    if (::mkdir(path.c_str(), 0777) != 0) {
        int err = errno;
        return Fail(err == ENOENT ? ERROR_PATH_NOT_FOUND : win32::ErrorFromErrno(err));
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName || !*lpPathName)
        return Fail(ERROR_PATH_NOT_FOUND);
    std::string path = win32::NativePath(lpPathName);
    if (::rmdir(path.c_str()) != 0) {
        int err = errno;
        return Fail(err == ENOTDIR ? ERROR_DIRECTORY : ErrorForPath(err, path));
    }
    return TRUE;
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from = win32::NativePath(lpExistingFileName);
    std::string to = win32::NativePath(lpNewFileName);
    std::lock_guard<std::mutex> fileGuard(FileLock());
    struct stat src {};
    if (::stat(from.c_str(), &src) != 0)
        return Fail(ErrorForPath(errno, from));
    struct stat dst {};
    bool targetExists = ::stat(to.c_str(), &dst) == 0;
    bool sameFile = targetExists && src.st_dev == dst.st_dev && src.st_ino == dst.st_ino;
    if (targetExists && !sameFile) {
        if (!(dwFlags & MOVEFILE_REPLACE_EXISTING))
            return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || !DeleteAllowed(to))
            return Fail(S_ISDIR(dst.st_mode) ? ERROR_ACCESS_DENIED : ERROR_SHARING_VIOLATION);
    }
    if (!DeleteAllowed(from))
        return Fail(ERROR_SHARING_VIOLATION);
    if (::rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    int err = errno;
    if (err == EXDEV && (dwFlags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(src.st_mode)) {
        if (!CopyContents(from, to, false))
            return FALSE;
        ::unlink(from.c_str());
        return TRUE;
    }
    return Fail(ErrorForPath(err, to));
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
    return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from = win32::NativePath(lpExistingFileName);
    std::string to = win32::NativePath(lpNewFileName);
    struct stat dst {};
    if (::stat(to.c_str(), &dst) == 0) {
        if (bFailIfExists)
            return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(dst.st_mode) || !(dst.st_mode & S_IWUSR))
            return Fail(ERROR_ACCESS_DENIED);
    }
    return CopyContents(from, to, bFailIfExists != FALSE) ? TRUE : FALSE;
}

// --- folders and full paths ---------------------------------------------------------------------

namespace {

DWORD CopyOut(const std::wstring& value, DWORD size, LPWSTR buffer) {
    if (!buffer || size <= value.size())
        return static_cast<DWORD>(value.size() + 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = L'\0';
    return static_cast<DWORD>(value.size());
}

std::wstring CurrentFolder() {
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return L"\\";
    return win32::WindowsPath(buffer);
}

} // namespace

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
    return CopyOut(CurrentFolder(), nBufferLength, lpBuffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
    if (!lpPathName)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path = win32::NativePath(lpPathName);
    if (::chdir(path.c_str()) != 0)
        return Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : win32::ErrorFromErrno(errno));
    return TRUE;
}

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
    const char* tmp = std::getenv("TMPDIR");
    std::wstring path = win32::WindowsPath(tmp && *tmp ? tmp : "/tmp");
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return CopyOut(path, nBufferLength, lpBuffer);
}

DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::wstring input = lpFileName;
    std::replace(input.begin(), input.end(), L'/', L'\\');
    std::wstring prefix;
    std::wstring rest;
    if (input.size() >= 2 && input[1] == L':') {
        prefix = input.substr(0, 2);
        rest = input.substr(2);
    } else if (input[0] == L'\\') {
        rest = input;
    } else {
        rest = CurrentFolder() + L"\\" + input;
    }
    bool trailing = !rest.empty() && rest.back() == L'\\';
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find(L'\\', start);
        if (end == std::wstring::npos)
            end = rest.size();
        std::wstring part = rest.substr(start, end - start);
        if (part == L"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != L".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::wstring full = prefix;
    for (const auto& p : parts)
        full += L"\\" + p;
    if (full.empty() || full == prefix || trailing)
        full += L"\\";
    DWORD r = CopyOut(full, nBufferLength, lpBuffer);
    if (lpFilePart) {
        *lpFilePart = nullptr;
        if (r < nBufferLength && full.back() != L'\\')
            *lpFilePart = lpBuffer + full.find_last_of(L'\\') + 1;
    }
    return r;
}
