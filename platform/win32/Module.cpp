#include "platform/win32/Module.h"

#include "platform/base/Text.h"
#include "platform/win32/Error.h"
#include "platform/win32/Path.h"
#include "platform/win32/HandleTable.h"
#include "platform/win32/ThreadState.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <sys/stat.h>
#include <link.h>
#include <mutex>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

struct CModuleInfo {
    ULONG_PTR base = 0;
    std::string path;
};

// The lowest loaded address of the object, which dladdr also reports as its base.
ULONG_PTR BaseOf(const dl_phdr_info* info) {
    ULONG_PTR lowest = ~ULONG_PTR{0};
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD)
            lowest = std::min<ULONG_PTR>(lowest, info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
    return lowest == ~ULONG_PTR{0} ? info->dlpi_addr : (lowest & ~ULONG_PTR{0xFFF});
}

std::string ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::vector<CModuleInfo> LoadedModules() {
    std::vector<CModuleInfo> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* out = static_cast<std::vector<CModuleInfo>*>(data);
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (out->empty() && name.empty())
                name = ExecutablePath();
            if (!name.empty()) {
                char real[PATH_MAX];
                if (::realpath(name.c_str(), real))
                    name = real;
                out->push_back(CModuleInfo{BaseOf(info), name});
            }
            return 0;
        },
        &modules);
    return modules;
}

// Libraries named for Windows ("name.dll") are the shared libraries of that base name here.
std::wstring SharedLibraryName(std::wstring name) {
    constexpr std::wstring_view dll = L".dll";
    if (name.size() > dll.size() &&
        text::EqualsNoCase(std::wstring_view(name).substr(name.size() - dll.size()), dll))
        name.replace(name.size() - dll.size(), dll.size(), L".so");
    return name;
}

// LoadLibraryW's dlopen handles by module address, for FreeLibrary and GetProcAddress.
struct CLoaded {
    std::mutex lock;
    std::unordered_multimap<ULONG_PTR, void*> handles;
};

CLoaded& Loaded() {
    static CLoaded* loaded = new CLoaded;
    return *loaded;
}

// Files opened as data, by their handles (odd values, never a module's address). lock guards it.
struct CDataModules {
    std::mutex lock;
    std::unordered_map<ULONG_PTR, std::shared_ptr<const std::vector<BYTE>>> files;
};

CDataModules& DataModules() {
    static CDataModules* modules = new CDataModules;
    return *modules;
}

constexpr size_t kMaxDataFile = size_t(256) << 20;

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The given path; for a bare name, beside the executable, then in the folders of LD_LIBRARY_PATH.
std::string FindDataFile(const std::string& name) {
    if (IsRegularFile(name) || name.find('/') != std::string::npos)
        return IsRegularFile(name) ? name : std::string();
    std::vector<std::string> folders;
    std::string exe = ExecutablePath();
    folders.push_back(exe.substr(0, exe.find_last_of('/')));
    if (const char* paths = std::getenv("LD_LIBRARY_PATH")) {
        std::string list = paths;
        for (size_t start = 0; start <= list.size();) {
            size_t colon = list.find(':', start);
            std::string folder =
                list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty())
                folders.push_back(folder);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    for (const auto& folder : folders)
        if (IsRegularFile(folder + "/" + name))
            return folder + "/" + name;
    return {};
}

HMODULE LoadDataFile(const std::string& name) {
    std::string path = FindDataFile(name);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || size_t(st.st_size) > kMaxDataFile) {
        SetLastError(path.empty() ? ERROR_MOD_NOT_FOUND : ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<BYTE>>(size_t(st.st_size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()))) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ULONG_PTR handle = win32::kernel::NewHandleValue() | 1;
    std::lock_guard<std::mutex> g(DataModules().lock);
    DataModules().files.emplace(handle, std::move(bytes));
    return reinterpret_cast<HMODULE>(handle);
}

} // namespace

namespace win32 {

std::shared_ptr<const std::vector<BYTE>> DataModuleBytes(HMODULE module) {
    std::lock_guard<std::mutex> g(DataModules().lock);
    auto it = DataModules().files.find(reinterpret_cast<ULONG_PTR>(module));
    return it == DataModules().files.end() ? nullptr : it->second;
}

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return nullptr;
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

} // namespace win32

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    auto modules = LoadedModules();
    if (!lpModuleName) {
        if (modules.empty())
            return nullptr;
        return reinterpret_cast<HMODULE>(modules.front().base);
    }
    std::wstring wanted = lpModuleName;
    auto sep = wanted.find_last_of(L"\\/");
    if (sep != std::wstring::npos)
        wanted = wanted.substr(sep + 1);
    for (const auto& m : modules) {
        std::wstring file = text::FromUtf8(m.path.substr(m.path.find_last_of('/') + 1));
        std::wstring stem = file.substr(0, file.find(L'.'));
        if (text::EqualsNoCase(file, wanted) || text::EqualsNoCase(stem, wanted))
            return reinterpret_cast<HMODULE>(m.base);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::string path;
    if (!hModule) {
        path = ExecutablePath();
    } else {
        for (const auto& m : LoadedModules())
            if (m.base == reinterpret_cast<ULONG_PTR>(hModule))
                path = m.path;
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::wstring w = win32::WindowsPath(path);
    if (w.size() >= nSize) {
        w.copy(lpFilename, nSize - 1);
        lpFilename[nSize - 1] = L'\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    w.copy(lpFilename, w.size());
    lpFilename[w.size()] = L'\0';
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(w.size());
}

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE, DWORD dwFlags) {
    if (!lpLibFileName || !*lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string path = win32::NativePath(SharedLibraryName(lpLibFileName));
    if (dwFlags &
        (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE))
        return LoadDataFile(path);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    link_map* map = nullptr;
    HMODULE module = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map) {
        for (const auto& m : LoadedModules()) {
            char real[PATH_MAX];
            std::string name = map->l_name && ::realpath(map->l_name, real) ? real : "";
            if (!name.empty() && m.path == name)
                module = reinterpret_cast<HMODULE>(m.base);
        }
    }
    if (!module) {
        dlclose(handle);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(Loaded().lock);
    Loaded().handles.emplace(reinterpret_cast<ULONG_PTR>(module), handle);
    return module;
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) {
    return LoadLibraryExW(lpLibFileName, nullptr, 0);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    {
        std::lock_guard<std::mutex> g(DataModules().lock);
        if (DataModules().files.erase(reinterpret_cast<ULONG_PTR>(hLibModule)))
            return TRUE;
    }
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> g(Loaded().lock);
        auto it = Loaded().handles.find(reinterpret_cast<ULONG_PTR>(hLibModule));
        if (it == Loaded().handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        handle = it->second;
        Loaded().handles.erase(it);
    }
    if (dlclose(handle) != 0)
        return FALSE;
    auto modules = LoadedModules();
    bool unloaded = std::none_of(modules.begin(), modules.end(), [&](const CModuleInfo& m) {
        return m.base == reinterpret_cast<ULONG_PTR>(hLibModule);
    });
    // Its window procedures are gone with it.
    if (unloaded)
        win32::kernel::RemoveModuleClasses(hLibModule);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    if (!lpProcName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* handle = nullptr;
    {
        std::lock_guard<std::mutex> g(Loaded().lock);
        auto it = Loaded().handles.find(reinterpret_cast<ULONG_PTR>(hModule));
        if (it != Loaded().handles.end())
            handle = it->second;
    }
    void* symbol = nullptr;
    if (handle) {
        symbol = dlsym(handle, lpProcName);
    } else {
        // A module not loaded through LoadLibraryW: look the symbol up and keep it only if it lies
        // inside that module.
        symbol = dlsym(RTLD_DEFAULT, lpProcName);
        if (symbol && win32::ModuleOfAddress(symbol) != hModule)
            symbol = nullptr;
    }
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}
