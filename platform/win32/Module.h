// Modules: the executable and the shared libraries loaded into the process, by handle and file name.
//
// A module handle is the address the module is loaded at, as on Windows, so the handle of the code
// that is running can be found from any address inside it.
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

#include <memory>
#include <vector>

using FARPROC = void (*)();

// Null: the executable. Otherwise a loaded module whose file name matches (case-insensitive, with
// or without its extension). Null with ERROR_MOD_NOT_FOUND.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName);
// The module's full path in the Windows form ("\" separators); null: the executable. A buffer too
// small gets nSize - 1 characters and a terminator, the result is nSize and the last error
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE = 0x00000040;

// dlopen underneath; the handle is the module's address. A name ending in ".dll" (any case) loads
// the ".so" library of that base name. Null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR lpLibFileName);
// With LOAD_LIBRARY_AS_DATAFILE (or AS_IMAGE_RESOURCE) the file is read, not loaded: none of its
// code runs, and its resources are reached through the handle (odd, as on Windows). It is looked
// for at the given path, else, for a bare name, beside the executable and in the folders of
// LD_LIBRARY_PATH. Other flags are ignored.
HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
BOOL FreeLibrary(HMODULE hLibModule);
// Null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName);

inline HMODULE GetModuleHandle(LPCWSTR name) {
    return GetModuleHandleW(name);
}
inline DWORD GetModuleFileName(HMODULE m, LPWSTR b, DWORD n) {
    return GetModuleFileNameW(m, b, n);
}
inline HMODULE LoadLibrary(LPCWSTR name) {
    return LoadLibraryW(name);
}

namespace win32 {
// The bytes of a file LoadLibraryExW opened as data, null for any other handle.
std::shared_ptr<const std::vector<BYTE>> DataModuleBytes(HMODULE module);

// The module that contains this address (code or data), null when none does.
HMODULE ModuleOfAddress(const void* address);

namespace module_detail {
// One per module that includes this header: hidden visibility keeps every shared library's own copy.
__attribute__((visibility("hidden"))) inline const char anchor = 0;
} // namespace module_detail

// The module the calling code is linked into (the shared library or the executable).
__attribute__((visibility("hidden"))) inline HMODULE ThisModule() {
    return ModuleOfAddress(&module_detail::anchor);
}
} // namespace win32
