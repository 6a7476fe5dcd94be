// The registry: keys and typed values under the predefined roots, kept in a file store.
//
// Storage. All roots live in one text file, "registry.txt", in the folder named by the
// environment variable DTM_REGISTRY_DIR, else $XDG_CONFIG_HOME/hartdtm/registry, else
// ~/.config/hartdtm/registry. Every change is written through at once (new file, fsync, rename)
// under an flock on "registry.lock" beside it, so several processes may share one store; before
// each call the file is re-read when another writer has replaced it. HKEY_CLASSES_ROOT is a root
// of its own, not a view of HKLM\Software\Classes.
//
// Sizes. Value data sizes are in bytes. String data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) is
// wchar_t text, so its byte counts are in units of sizeof(wchar_t) (4 here) and include the
// terminator(s), exactly as callers pass sizeof of their wchar_t buffers. Name lengths
// (RegEnumKeyExW, RegEnumValueW) are in characters.
//
// Key names are case-insensitive and keep the case they were created with; "\" separates them.
// Subkeys enumerate in case-insensitive alphabetical order, values in the order they were first set.
// A handle stays valid after a reload; it names its key by path, so calls on a handle whose key has
// been deleted answer ERROR_KEY_DELETED (until a key of that path is made again). All functions may be called
// from any thread.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Error.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;

// The predefined roots, with their documented handle values.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003u)))
#define HKEY_CURRENT_CONFIG (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000005u)))

// Results are Windows error numbers (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA ...).

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyExW options and dispositions.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// RegGetValueW type filter and flags.
constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
constexpr DWORD RRF_RT_DWORD = RRF_RT_REG_BINARY | RRF_RT_REG_DWORD;
constexpr DWORD RRF_RT_QWORD = RRF_RT_REG_BINARY | RRF_RT_REG_QWORD;
constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
constexpr DWORD RRF_NOEXPAND = 0x10000000;
constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;

struct SECURITY_ATTRIBUTES;

// A null or empty subkey opens a new handle to hKey's own key. Intermediate keys are created as
// needed; the disposition tells whether the last one was new.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        DWORD* lpdwDisposition);
LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// ERROR_FILE_NOT_FOUND (and a null *phkResult) when the key does not exist.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// Closing a predefined root is allowed and does nothing.
LSTATUS RegCloseKey(HKEY hKey);

// A null or empty name is the key's default value. Needs KEY_SET_VALUE.
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData);
// lpData null with lpcbData set asks for the size. A buffer too small gives ERROR_MORE_DATA with the
// needed size in *lpcbData. Data come back exactly as stored (a string stored without its
// terminator comes back without one). Needs KEY_QUERY_VALUE.
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                         DWORD* lpcbData);
// Reads a value of an optional subkey, filtered by type (RRF_RT_*). Strings always come back
// terminated; REG_EXPAND_SZ is expanded (%NAME% from the environment) and reported as REG_SZ unless
// RRF_NOEXPAND is given. A type outside the filter gives ERROR_UNSUPPORTED_TYPE.
LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, DWORD* pdwType,
                     void* pvData, DWORD* pcbData);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);

// Fails with ERROR_ACCESS_DENIED for a key that has subkeys and for a predefined root.
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the subkey with everything below it; a null subkey empties hKey's own key (its values and
// subkeys) and keeps the key.
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// *lpcchName is the buffer size in characters with the terminator; on success the name's length
// without it. A buffer too small gives ERROR_MORE_DATA. Past the last subkey: ERROR_NO_MORE_ITEMS.
// The class comes back empty, the time as zero.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                      LPWSTR lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
// The name as RegEnumKeyExW, the data as RegQueryValueExW.
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
// Counts and maxima: name lengths in characters without the terminator, data length in bytes.
LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                         DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime);
// Changes are written through at once; this only exists because callers expect it.
LSTATUS RegFlushKey(HKEY hKey);

namespace win32 {
// Forgets the store held in memory and the folder it came from: the next call reads the file again,
// from the folder the environment names now. Open handles stay usable.
void ReloadRegistryForTest();
} // namespace win32
