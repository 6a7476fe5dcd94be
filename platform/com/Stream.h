// Byte streams (ISequentialStream, IStream), the persistence interfaces that use them (IPersist,
// IPersistStream, IPersistStreamInit), with their documented IIDs, and the two streams the
// platform makes: in memory and on a file.
//
// Read reports a short read: *pcbRead (when given) gets the bytes read, and the result is S_FALSE
// when that is fewer than asked, S_OK when all came. A stream object may be used from any thread;
// each call is atomic, but a sequence of calls is not.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/Unknown.h"

using HGLOBAL = void*;

enum STREAM_SEEK : DWORD {
    STREAM_SEEK_SET = 0,
    STREAM_SEEK_CUR = 1,
    STREAM_SEEK_END = 2,
};

enum STATFLAG : DWORD {
    STATFLAG_DEFAULT = 0, // Stat allocates pwcsName with CoTaskMemAlloc (null for memory streams)
    STATFLAG_NONAME = 1,
    STATFLAG_NOOPEN = 2,
};

enum STGTY : DWORD {
    STGTY_STORAGE = 1,
    STGTY_STREAM = 2,
    STGTY_LOCKBYTES = 3,
    STGTY_PROPERTY = 4,
};

enum STGC : DWORD {
    STGC_DEFAULT = 0,
    STGC_OVERWRITE = 1,
    STGC_ONLYIFCURRENT = 2,
    STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4,
    STGC_CONSOLIDATE = 8,
};

enum LOCKTYPE : DWORD {
    LOCK_WRITE = 1,
    LOCK_EXCLUSIVE = 2,
    LOCK_ONLYONCE = 4,
};

constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_CREATE = 0x00001000;

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type; // STGTY
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};
DTM_INTERFACE_IID(ISequentialStream, "{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");

struct IStream : ISequentialStream {
    // A position before the start is STG_E_INVALIDFUNCTION; past the end is allowed (a write there
    // fills the gap with zeros).
    virtual HRESULT Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                           ULARGE_INTEGER* pcbWritten) = 0;
    virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};
DTM_INTERFACE_IID(IStream, "{0000000C-0000-0000-C000-000000000046}");
using LPSTREAM = IStream*;

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};
DTM_INTERFACE_IID(IPersist, "{0000010C-0000-0000-C000-000000000046}");

struct IPersistStream : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;

protected:
    ~IPersistStream() = default;
};
DTM_INTERFACE_IID(IPersistStream, "{00000109-0000-0000-C000-000000000046}");

struct IPersistStreamInit : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};
DTM_INTERFACE_IID(IPersistStreamInit, "{7FD52380-4E07-101B-AE2D-08002B2EC713}");
using LPPERSISTSTREAMINIT = IPersistStreamInit*;

// An empty growable stream in memory, positioned at 0. Clones share the bytes and have their own
// position; the bytes go with the last of them.
HRESULT CreateMemoryStream(IStream** ppstm);
// Memory streams only: hGlobal must be null (a new block) and the block always goes with the
// stream whatever fDeleteOnRelease says. A non-null hGlobal is E_INVALIDARG.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// A stream on a file given by its Windows-form path. write: created or truncated, readable and
// writable; otherwise it must exist and is read-only (Write gives STG_E_ACCESSDENIED). Failures are
// the file system's error as an HRESULT (HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
// ERROR_PATH_NOT_FOUND, E_ACCESSDENIED ...). Clone is not supported (E_NOTIMPL).
HRESULT CreateFileStream(const wchar_t* windowsPath, bool write, IStream** ppstm);

// The class id as its 16 bytes in memory order. ReadClassStm: STG_E_READFAULT on a short read.
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);
// The object's class id, then what its Save writes; a null object writes CLSID_NULL only.
HRESULT OleSaveToStream(IPersistStream* pPStm, IStream* pStm);
HRESULT OleSaveToStream(IPersistStreamInit* pPStm, IStream* pStm);
// Reads a class id, creates the class (in-process) and lets it Load the rest, through IPersistStream
// or, failing that, IPersistStreamInit. CLSID_NULL and unregistered classes give
// REGDB_E_CLASSNOTREG with the class id consumed.
HRESULT OleLoadFromStream(IStream* pStm, REFIID iidInterface, void** ppvObj);
