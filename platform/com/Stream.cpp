#include "platform/com/Stream.h"

#include "platform/com/Activation.h"
#include "platform/com/Memory.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kWin32FileNotFound = 2;
constexpr DWORD kWin32PathNotFound = 3;
constexpr DWORD kWin32AccessDenied = 5;
constexpr DWORD kWin32TooManyOpenFiles = 4;
constexpr DWORD kWin32DiskFull = 112;
constexpr DWORD kWin32InvalidName = 123;

HRESULT hresultFromErrno(int e) {
    switch (e) {
    case ENOENT:
        return HRESULT_FROM_WIN32(kWin32FileNotFound);
    case ENOTDIR:
        return HRESULT_FROM_WIN32(kWin32PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return HRESULT_FROM_WIN32(kWin32AccessDenied);
    case EMFILE:
    case ENFILE:
        return HRESULT_FROM_WIN32(kWin32TooManyOpenFiles);
    case ENOSPC:
        return HRESULT_FROM_WIN32(kWin32DiskFull);
    case ENAMETOOLONG:
        return HRESULT_FROM_WIN32(kWin32InvalidName);
    case ENOMEM:
        return E_OUTOFMEMORY;
    default:
        return E_FAIL;
    }
}

// The new position for a seek, or STG_E_INVALIDFUNCTION when it would fall before the start.
HRESULT seekTarget(ULONGLONG current, ULONGLONG size, LARGE_INTEGER move, DWORD origin, ULONGLONG* target) {
    long long base;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<long long>(current);
        break;
    case STREAM_SEEK_END:
        base = static_cast<long long>(size);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    long long result;
    if (__builtin_add_overflow(base, move.QuadPart, &result) || result < 0)
        return STG_E_INVALIDFUNCTION;
    *target = static_cast<ULONGLONG>(result);
    return S_OK;
}

// CopyTo over Read and Write, for any pair of streams.
HRESULT copyStream(IStream* from, IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) {
    if (!to)
        return STG_E_INVALIDPOINTER;
    ULONGLONG readTotal = 0, writtenTotal = 0;
    HRESULT hr = S_OK;
    std::vector<BYTE> buffer(64 * 1024);
    while (readTotal < cb.QuadPart) {
        ULONG want = static_cast<ULONG>(std::min<ULONGLONG>(buffer.size(), cb.QuadPart - readTotal));
        ULONG got = 0;
        hr = from->Read(buffer.data(), want, &got);
        readTotal += got;
        if (FAILED(hr))
            break;
        ULONG put = 0;
        if (got) {
            hr = to->Write(buffer.data(), got, &put);
            writtenTotal += put;
            if (FAILED(hr))
                break;
        }
        if (got < want) {
            hr = S_OK;
            break;
        }
    }
    if (pcbRead)
        pcbRead->QuadPart = readTotal;
    if (pcbWritten)
        pcbWritten->QuadPart = writtenTotal;
    return FAILED(hr) ? hr : S_OK;
}

void clearStat(STATSTG* s) {
    std::memset(s, 0, sizeof *s);
    s->type = STGTY_STREAM;
}

// ---- memory ----

struct MemoryBlock {
    std::mutex mutex;
    std::vector<BYTE> bytes;
};

// A stream over a block shared with its clones. Any thread.
class CMemoryStream : public CComObjectBase<CMemoryStream, IStream> {
public:
    explicit CMemoryStream(std::shared_ptr<MemoryBlock> block, ULONGLONG position = 0)
        : m_block(std::move(block)), m_position(position) {}

    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_ISequentialStream ? static_cast<ISequentialStream*>(this) : nullptr;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(m_block->mutex);
        ULONGLONG size = m_block->bytes.size();
        ULONG n = m_position >= size ? 0 : static_cast<ULONG>(std::min<ULONGLONG>(cb, size - m_position));
        if (n)
            std::memcpy(pv, m_block->bytes.data() + m_position, n);
        m_position += n;
        if (pcbRead)
            *pcbRead = n;
        return n < cb ? S_FALSE : S_OK;
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (cb == 0)
            return S_OK;
        std::lock_guard lock(m_block->mutex);
        ULONGLONG end = m_position + cb;
        if (end > m_block->bytes.max_size())
            return STG_E_MEDIUMFULL;
        try {
            if (end > m_block->bytes.size())
                m_block->bytes.resize(static_cast<size_t>(end));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        std::memcpy(m_block->bytes.data() + m_position, pv, cb);
        m_position = end;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        std::lock_guard lock(m_block->mutex);
        ULONGLONG target;
        HRESULT hr = seekTarget(m_position, m_block->bytes.size(), move, origin, &target);
        if (FAILED(hr))
            return hr;
        m_position = target;
        if (newPosition)
            newPosition->QuadPart = target;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override {
        std::lock_guard lock(m_block->mutex);
        if (size.QuadPart > m_block->bytes.max_size())
            return STG_E_MEDIUMFULL;
        try {
            m_block->bytes.resize(static_cast<size_t>(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    HRESULT CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) override {
        return copyStream(this, to, cb, pcbRead, pcbWritten);
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        clearStat(stat);
        std::lock_guard lock(m_block->mutex);
        stat->cbSize.QuadPart = m_block->bytes.size();
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }

    HRESULT Clone(IStream** out) override {
        if (!out)
            return STG_E_INVALIDPOINTER;
        ULONGLONG position;
        {
            std::lock_guard lock(m_block->mutex);
            position = m_position;
        }
        *out = Create(m_block, position).Detach();
        return S_OK;
    }

private:
    std::shared_ptr<MemoryBlock> m_block;
    ULONGLONG m_position; // guarded by m_block->mutex
};

// ---- file ----

// A stream on an open file descriptor, closed with the stream. Any thread.
class CFileStream : public CComObjectBase<CFileStream, IStream> {
public:
    CFileStream(int fd, bool writable, std::wstring name)
        : m_fd(fd), m_writable(writable), m_name(std::move(name)) {}
    ~CFileStream() override { ::close(m_fd); }

    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_ISequentialStream ? static_cast<ISequentialStream*>(this) : nullptr;
    }

    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
        if (pcbRead)
            *pcbRead = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(m_mutex);
        ULONG total = 0;
        while (total < cb) {
            ssize_t n =
                ::pread(m_fd, static_cast<char*>(pv) + total, cb - total, static_cast<off_t>(m_position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return pcbReadDone(pcbRead, total, STG_E_READFAULT);
            if (n == 0)
                break;
            total += static_cast<ULONG>(n);
            m_position += static_cast<ULONGLONG>(n);
        }
        return pcbReadDone(pcbRead, total, total < cb ? S_FALSE : S_OK);
    }

    HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
        if (pcbWritten)
            *pcbWritten = 0;
        if (!pv && cb)
            return STG_E_INVALIDPOINTER;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        std::lock_guard lock(m_mutex);
        ULONG total = 0;
        HRESULT hr = S_OK;
        while (total < cb) {
            ssize_t n = ::pwrite(m_fd, static_cast<const char*>(pv) + total, cb - total,
                                 static_cast<off_t>(m_position));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                hr = (n < 0 && errno == ENOSPC) ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
                break;
            }
            total += static_cast<ULONG>(n);
            m_position += static_cast<ULONGLONG>(n);
        }
        if (pcbWritten)
            *pcbWritten = total;
        return hr;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        std::lock_guard lock(m_mutex);
        ULONGLONG size = 0;
        if (origin == STREAM_SEEK_END) {
            struct stat st;
            if (::fstat(m_fd, &st) != 0)
                return hresultFromErrno(errno);
            size = static_cast<ULONGLONG>(st.st_size);
        }
        ULONGLONG target;
        HRESULT hr = seekTarget(m_position, size, move, origin, &target);
        if (FAILED(hr))
            return hr;
        m_position = target;
        if (newPosition)
            newPosition->QuadPart = target;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        std::lock_guard lock(m_mutex);
        if (::ftruncate(m_fd, static_cast<off_t>(size.QuadPart)) != 0)
            return errno == EFBIG || errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
        return S_OK;
    }

    HRESULT CopyTo(IStream* to, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                   ULARGE_INTEGER* pcbWritten) override {
        return copyStream(this, to, cb, pcbRead, pcbWritten);
    }
    HRESULT Commit(DWORD) override {
        if (m_writable && ::fdatasync(m_fd) != 0 && errno != EINVAL)
            return STG_E_WRITEFAULT;
        return S_OK;
    }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }

    HRESULT Stat(STATSTG* stat, DWORD flags) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        clearStat(stat);
        struct stat st;
        if (::fstat(m_fd, &st) != 0)
            return hresultFromErrno(errno);
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(st.st_size);
        stat->mtime = fileTime(st.st_mtim);
        stat->ctime = fileTime(st.st_ctim);
        stat->atime = fileTime(st.st_atim);
        stat->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        if (!(flags & STATFLAG_NONAME)) {
            size_t bytes = (m_name.size() + 1) * sizeof(wchar_t);
            stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
            if (!stat->pwcsName)
                return E_OUTOFMEMORY;
            std::memcpy(stat->pwcsName, m_name.c_str(), bytes);
        }
        return S_OK;
    }

    HRESULT Clone(IStream** out) override {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }

private:
    static HRESULT pcbReadDone(ULONG* pcbRead, ULONG total, HRESULT hr) {
        if (pcbRead)
            *pcbRead = total;
        return hr;
    }
    // 100-nanosecond intervals since 1 January 1601.
    static FILETIME fileTime(const timespec& t) {
        constexpr ULONGLONG kEpochDelta = 116444736000000000ull;
        ULONGLONG v = kEpochDelta + static_cast<ULONGLONG>(t.tv_sec) * 10000000ull +
                      static_cast<ULONGLONG>(t.tv_nsec) / 100;
        return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
    }

    std::mutex m_mutex;
    int m_fd;
    bool m_writable;
    std::wstring m_name;
    ULONGLONG m_position = 0; // guarded by m_mutex
};

// The last path element, as the stream's name.
std::wstring leafName(std::wstring_view path) {
    size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

} // namespace

HRESULT CreateMemoryStream(IStream** ppstm) {
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = CMemoryStream::Create(std::make_shared<MemoryBlock>()).Detach();
    return S_OK;
}

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, LPSTREAM* ppstm) {
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    if (hGlobal)
        return E_INVALIDARG;
    return CreateMemoryStream(ppstm);
}

HRESULT CreateFileStream(const wchar_t* windowsPath, bool write, IStream** ppstm) {
    if (!ppstm)
        return E_INVALIDARG;
    *ppstm = nullptr;
    if (!windowsPath || !*windowsPath)
        return E_INVALIDARG;
    std::string native = win32::NativePath(windowsPath);
    int flags = write ? (O_RDWR | O_CREAT | O_TRUNC) : O_RDONLY;
    int fd;
    do {
        fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int e = errno;
        // Windows tells a missing folder from a missing file.
        if (e == ENOENT) {
            size_t slash = native.find_last_of('/');
            struct stat parent;
            if (slash != std::string::npos && slash > 0 &&
                ::stat(native.substr(0, slash).c_str(), &parent) != 0)
                return HRESULT_FROM_WIN32(kWin32PathNotFound);
        }
        return hresultFromErrno(e);
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return HRESULT_FROM_WIN32(kWin32AccessDenied);
    }
    *ppstm = CFileStream::Create(fd, write, leafName(windowsPath)).Detach();
    return S_OK;
}

HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid) {
    if (!pStm)
        return E_INVALIDARG;
    BYTE bytes[16];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(rclsid.Data1 >> (8 * i));
    bytes[4] = static_cast<BYTE>(rclsid.Data2);
    bytes[5] = static_cast<BYTE>(rclsid.Data2 >> 8);
    bytes[6] = static_cast<BYTE>(rclsid.Data3);
    bytes[7] = static_cast<BYTE>(rclsid.Data3 >> 8);
    std::memcpy(bytes + 8, rclsid.Data4, 8);
    return pStm->Write(bytes, sizeof bytes, nullptr);
}

HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid) {
    if (!pStm || !pclsid)
        return E_INVALIDARG;
    BYTE bytes[16];
    ULONG got = 0;
    HRESULT hr = pStm->Read(bytes, sizeof bytes, &got);
    if (FAILED(hr))
        return hr;
    if (got != sizeof bytes)
        return STG_E_READFAULT;
    CLSID c{};
    for (int i = 0; i < 4; ++i)
        c.Data1 |= static_cast<DWORD>(bytes[i]) << (8 * i);
    c.Data2 = static_cast<WORD>(bytes[4] | bytes[5] << 8);
    c.Data3 = static_cast<WORD>(bytes[6] | bytes[7] << 8);
    std::memcpy(c.Data4, bytes + 8, 8);
    *pclsid = c;
    return S_OK;
}

namespace {
template <class Persist> HRESULT saveToStream(Persist* persist, IStream* pStm) {
    if (!pStm)
        return E_INVALIDARG;
    if (!persist)
        return WriteClassStm(pStm, CLSID_NULL);
    CLSID clsid;
    HRESULT hr = persist->GetClassID(&clsid);
    if (FAILED(hr))
        return hr;
    hr = WriteClassStm(pStm, clsid);
    if (FAILED(hr))
        return hr;
    return persist->Save(pStm, TRUE);
}
} // namespace

HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm) {
    return saveToStream(pPStm, pStm);
}
HRESULT OleSaveToStream(IPersistStreamInit* pPStm, IStream* pStm) {
    return saveToStream(pPStm, pStm);
}

HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj) {
    if (!ppvObj)
        return E_INVALIDARG;
    *ppvObj = nullptr;
    if (!pStm)
        return E_INVALIDARG;
    CLSID clsid;
    HRESULT hr = ReadClassStm(pStm, &clsid);
    if (FAILED(hr))
        return hr;
    if (clsid == CLSID_NULL)
        return REGDB_E_CLASSNOTREG;
    CComPtr<IUnknown> object;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        return hr;
    CComPtr<IPersistStream> persist;
    CComPtr<IPersistStreamInit> persistInit;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))))
        hr = persist->Load(pStm);
    else if (SUCCEEDED(
                 object->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persistInit))))
        hr = persistInit->Load(pStm);
    else
        hr = E_NOINTERFACE;
    if (FAILED(hr))
        return hr;
    return object->QueryInterface(iidInterface, ppvObj);
}
