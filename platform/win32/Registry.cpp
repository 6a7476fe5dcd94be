#include "platform/win32/Registry.h"

#include "platform/base/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr DWORD kCharBytes = sizeof(wchar_t);
constexpr ULONG_PTR kRootBase = 0x80000000u;
constexpr const wchar_t* kRootNames[] = {
    L"HKEY_CLASSES_ROOT",  L"HKEY_CURRENT_USER", L"HKEY_LOCAL_MACHINE", L"HKEY_USERS", nullptr,
    L"HKEY_CURRENT_CONFIG"};
constexpr int kRootCount = 6;

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

struct Value {
    std::wstring name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// One key of the tree. Subkeys are found by their upper-case name, which also gives the
// case-insensitive enumeration order.
struct Key {
    std::wstring name;
    std::map<std::wstring, std::unique_ptr<Key>> subkeys;
    std::vector<Value> values;

    Key* find(std::wstring_view child) const {
        auto it = subkeys.find(text::ToUpper(child));
        return it == subkeys.end() ? nullptr : it->second.get();
    }
    Key* findOrAdd(const std::wstring& child, bool* created) {
        auto& slot = subkeys[text::ToUpper(child)];
        *created = !slot;
        if (!slot) {
            slot = std::make_unique<Key>();
            slot->name = child;
        }
        return slot.get();
    }
    Value* findValue(std::wstring_view valueName) {
        for (auto& v : values)
            if (text::EqualsNoCase(v.name, valueName))
                return &v;
        return nullptr;
    }
};

using Path = std::vector<std::wstring>;

Path SplitPath(const wchar_t* subKey) {
    Path path;
    if (!subKey)
        return path;
    std::wstring_view rest(subKey);
    while (!rest.empty()) {
        size_t cut = rest.find(L'\\');
        std::wstring_view part = rest.substr(0, cut);
        if (!part.empty())
            path.emplace_back(part);
        if (cut == std::wstring_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    return path;
}

struct Handle {
    int root = 0;
    Path path;
    REGSAM access = KEY_ALL_ACCESS;
};

// Identity of the file content last read or written, to notice other writers.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;

    static FileStamp Of(const struct stat& st) {
        return FileStamp{true, st.st_dev, st.st_ino, st.st_size,
                         static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
    }
    bool operator==(const FileStamp&) const = default;
};

// --- File format -------------------------------------------------------------------------------
// "DTMREG 1", then one "K" line per key (root and names, tab-separated, parents first) followed by
// its "V" lines (name, type, then "t" and text for string data or "x" and hex for anything else).

void AppendEscaped(std::string& out, std::wstring_view s) {
    for (char c : text::ToUtf8(s)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
}

std::wstring Unescape(std::string_view s) {
    std::string raw;
    raw.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            raw += s[i];
            continue;
        }
        switch (s[++i]) {
        case 't':
            raw += '\t';
            break;
        case 'n':
            raw += '\n';
            break;
        case 'r':
            raw += '\r';
            break;
        case '0':
            raw += '\0';
            break;
        default:
            raw += s[i];
        }
    }
    return text::FromUtf8(raw);
}

// Text form only when it converts back to the same units.
bool TextRepresentable(const Value& v) {
    if (!IsStringType(v.type) || v.data.size() % kCharBytes != 0)
        return false;
    for (size_t i = 0; i < v.data.size(); i += kCharBytes) {
        wchar_t c;
        std::memcpy(&c, &v.data[i], kCharBytes);
        auto u = static_cast<std::uint32_t>(c);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return false;
    }
    return true;
}

void WriteKey(std::string& out, const Key& key, std::vector<std::wstring_view>& names) {
    out += 'K';
    for (auto n : names) {
        out += '\t';
        AppendEscaped(out, n);
    }
    out += '\n';
    for (const auto& v : key.values) {
        out += "V\t";
        AppendEscaped(out, v.name);
        out += '\t';
        out += std::to_string(v.type);
        if (TextRepresentable(v)) {
            out += "\tt\t";
            AppendEscaped(out, std::wstring_view(reinterpret_cast<const wchar_t*>(v.data.data()),
                                                 v.data.size() / kCharBytes));
        } else {
            out += "\tx\t";
            static const char digits[] = "0123456789abcdef";
            for (BYTE b : v.data) {
                out += digits[b >> 4];
                out += digits[b & 15];
            }
        }
        out += '\n';
    }
    for (const auto& [upper, child] : key.subkeys) {
        names.push_back(child->name);
        WriteKey(out, *child, names);
        names.pop_back();
    }
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    while (true) {
        size_t cut = line.find('\t');
        fields.push_back(line.substr(0, cut));
        if (cut == std::string_view::npos)
            return fields;
        line.remove_prefix(cut + 1);
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int RootIndexByName(std::wstring_view name) {
    for (int i = 0; i < kRootCount; ++i)
        if (kRootNames[i] && name == kRootNames[i])
            return i;
    return -1;
}

// Damaged lines are skipped: a partly readable store is better than none.
void Parse(std::string_view content, Key (&roots)[kRootCount]) {
    Key* current = nullptr;
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        auto fields = SplitTabs(line);
        if (fields[0] == "K" && fields.size() >= 2) {
            int root = RootIndexByName(Unescape(fields[1]));
            current = root < 0 ? nullptr : &roots[root];
            for (size_t i = 2; current && i < fields.size(); ++i) {
                bool created;
                current = current->findOrAdd(Unescape(fields[i]), &created);
            }
        } else if (fields[0] == "V" && fields.size() == 5 && current) {
            Value v;
            v.name = Unescape(fields[1]);
            v.type = static_cast<DWORD>(std::strtoul(std::string(fields[2]).c_str(), nullptr, 10));
            if (fields[3] == "t") {
                std::wstring s = Unescape(fields[4]);
                v.data.resize(s.size() * kCharBytes);
                std::memcpy(v.data.data(), s.data(), v.data.size());
            } else if (fields[3] == "x" && fields[4].size() % 2 == 0) {
                bool ok = true;
                for (size_t i = 0; i < fields[4].size(); i += 2) {
                    int hi = HexDigit(fields[4][i]), lo = HexDigit(fields[4][i + 1]);
                    ok = ok && hi >= 0 && lo >= 0;
                    v.data.push_back(static_cast<BYTE>(hi * 16 + lo));
                }
                if (!ok)
                    continue;
            } else {
                continue;
            }
            if (Value* existing = current->findValue(v.name))
                *existing = std::move(v);
            else
                current->values.push_back(std::move(v));
        }
    }
}

// --- Folder --------------------------------------------------------------------------------------

std::string StoreFolder() {
    if (const char* dir = std::getenv("DTM_REGISTRY_DIR"); dir && *dir)
        return dir;
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/hartdtm/registry";
}

bool MakeFolders(const std::string& dir) {
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos != dir.size() && dir[pos] != '/')
            continue;
        std::string part = dir.substr(0, pos);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

LSTATUS FromErrno(int err) {
    return err == EACCES || err == EPERM || err == EROFS ? ERROR_ACCESS_DENIED : ERROR_CANTWRITE;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// --- The store -----------------------------------------------------------------------------------

// The process-wide registry: the tree in memory, the open handles and the file behind them.
// Any thread; m_mutex guards everything, and writers also hold the flock across processes.
class CRegistryStore {
public:
    static CRegistryStore& Instance() {
        static CRegistryStore store;
        return store;
    }

    std::mutex m_mutex;

    void ForgetForTest() {
        std::lock_guard lock(m_mutex);
        m_folder.reset();
        m_stamp.reset();
        for (auto& root : m_roots) {
            root.subkeys.clear();
            root.values.clear();
        }
    }

    // Re-reads the file when another writer replaced it. Caller holds m_mutex. False when the file
    // exists but cannot be read: the tree is then empty and must not be written back.
    bool Refresh() {
        if (!m_folder)
            m_folder = StoreFolder();
        std::string file = *m_folder + "/registry.txt";
        struct stat st {};
        FileStamp now = stat(file.c_str(), &st) == 0 ? FileStamp::Of(st) : FileStamp{};
        if (m_stamp && *m_stamp == now)
            return true;
        for (auto& root : m_roots) {
            root.subkeys.clear();
            root.values.clear();
        }
        m_stamp.reset();
        FileDescriptor fd(open(file.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0) {
            if (errno != ENOENT)
                return false;
            m_stamp = FileStamp{};
            return true;
        }
        std::string content;
        char buffer[65536];
        ssize_t n;
        while ((n = read(fd.get(), buffer, sizeof buffer)) != 0) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            content.append(buffer, static_cast<size_t>(n));
        }
        if (fstat(fd.get(), &st) != 0)
            return false;
        m_stamp = FileStamp::Of(st);
        Parse(content, m_roots);
        return true;
    }

    // Runs a change under the cross-process lock on an up-to-date tree and writes it through.
    // The change returns its result and whether it changed anything.
    template <class Change> LSTATUS Modify(Change&& change) {
        if (!m_folder)
            m_folder = StoreFolder();
        if (!MakeFolders(*m_folder))
            return FromErrno(errno);
        FileDescriptor lockFd(
            open((*m_folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        if (lockFd.get() < 0)
            return FromErrno(errno);
        while (flock(lockFd.get(), LOCK_EX) != 0)
            if (errno != EINTR)
                return FromErrno(errno);
        if (!Refresh())
            return FromErrno(errno);
        bool changed = false;
        LSTATUS result = change(changed);
        if (changed) {
            if (LSTATUS written = Persist(); written != ERROR_SUCCESS) {
                m_stamp.reset(); // the tree in memory is ahead of the file: read it back
                Refresh();
                return written;
            }
        }
        return result;
    }

    Key* Root(int index) { return &m_roots[index]; }

    // Handles.
    HKEY AddHandle(Handle h) {
        ULONG_PTR id = m_nextHandle;
        m_nextHandle += 4;
        m_handles.emplace(id, std::move(h));
        return reinterpret_cast<HKEY>(id);
    }
    bool CloseHandle(HKEY key) { return m_handles.erase(reinterpret_cast<ULONG_PTR>(key)) != 0; }
    // The handle behind an HKEY, or nullptr. Predefined roots answer a full-access handle.
    const Handle* Lookup(HKEY key) {
        auto v = reinterpret_cast<ULONG_PTR>(key);
        if (v >= kRootBase && v < kRootBase + kRootCount && kRootNames[v - kRootBase]) {
            m_rootHandle = Handle{static_cast<int>(v - kRootBase), {}, KEY_ALL_ACCESS};
            return &m_rootHandle;
        }
        auto it = m_handles.find(v);
        return it == m_handles.end() ? nullptr : &it->second;
    }

    Key* Find(int root, const Path& path) {
        Key* key = &m_roots[root];
        for (const auto& part : path)
            if (!(key = key->find(part)))
                return nullptr;
        return key;
    }

private:
    CRegistryStore() = default;

    LSTATUS Persist() {
        std::string out = "DTMREG 1\n";
        std::vector<std::wstring_view> names;
        for (int i = 0; i < kRootCount; ++i) {
            if (!kRootNames[i])
                continue;
            names.assign(1, kRootNames[i]);
            WriteKey(out, m_roots[i], names);
        }
        std::string file = *m_folder + "/registry.txt";
        std::string temp = file + ".new";
        struct stat st {};
        {
            FileDescriptor fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
            if (fd.get() < 0)
                return FromErrno(errno);
            if (!WriteAll(fd.get(), out) || fsync(fd.get()) != 0 || fstat(fd.get(), &st) != 0) {
                int err = errno;
                unlink(temp.c_str());
                return FromErrno(err);
            }
        }
        if (rename(temp.c_str(), file.c_str()) != 0) {
            int err = errno;
            unlink(temp.c_str());
            return FromErrno(err);
        }
        FileDescriptor dirFd(open(m_folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dirFd.get() >= 0)
            fsync(dirFd.get());
        m_stamp = FileStamp::Of(st);
        return ERROR_SUCCESS;
    }

    Key m_roots[kRootCount];
    std::optional<std::string> m_folder;
    std::optional<FileStamp> m_stamp; // empty: never read
    std::unordered_map<ULONG_PTR, Handle> m_handles;
    ULONG_PTR m_nextHandle = 0x1000;
    Handle m_rootHandle;
};

// Resolves hKey to its handle and live key under the store's lock.
struct Resolved {
    LSTATUS status = ERROR_SUCCESS;
    const Handle* handle = nullptr;
    Key* key = nullptr;
};

Resolved Resolve(CRegistryStore& store, HKEY hKey, REGSAM needed = 0) {
    Resolved r;
    r.handle = store.Lookup(hKey);
    if (!r.handle) {
        r.status = ERROR_INVALID_HANDLE;
        return r;
    }
    if ((r.handle->access & needed) != needed) {
        r.status = ERROR_ACCESS_DENIED;
        return r;
    }
    r.key = store.Find(r.handle->root, r.handle->path);
    if (!r.key)
        r.status = ERROR_KEY_DELETED;
    return r;
}

// Copies data with the registry's size protocol: a null buffer asks for the size.
LSTATUS CopyOut(const std::vector<BYTE>& data, BYTE* buffer, DWORD* size) {
    if (!size)
        return ERROR_SUCCESS;
    auto needed = static_cast<DWORD>(data.size());
    if (!buffer) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(buffer, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS CopyName(const std::wstring& name, wchar_t* buffer, DWORD* cch) {
    if (*cch < name.size() + 1)
        return ERROR_MORE_DATA;
    std::wmemcpy(buffer, name.c_str(), name.size() + 1);
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

std::vector<wchar_t> Units(const std::vector<BYTE>& data) {
    std::vector<wchar_t> units(data.size() / kCharBytes);
    if (!units.empty())
        std::memcpy(units.data(), data.data(), units.size() * kCharBytes);
    return units;
}

std::vector<BYTE> Bytes(const std::vector<wchar_t>& units) {
    std::vector<BYTE> data(units.size() * kCharBytes);
    if (!data.empty())
        std::memcpy(data.data(), units.data(), data.size());
    return data;
}

// %NAME% from the environment; unknown names stay as written.
std::vector<wchar_t> Expand(const std::vector<wchar_t>& in) {
    std::vector<wchar_t> out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == L'%') {
            size_t close = i + 1;
            while (close < in.size() && in[close] != L'%' && in[close] != L'\0')
                ++close;
            if (close < in.size() && in[close] == L'%' && close > i + 1) {
                std::wstring name(in.begin() + static_cast<long>(i) + 1,
                                  in.begin() + static_cast<long>(close));
                if (const char* value = std::getenv(text::ToUtf8(name).c_str())) {
                    std::wstring w = text::FromUtf8(value);
                    out.insert(out.end(), w.begin(), w.end());
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

DWORD TypeFlag(DWORD type) {
    switch (type) {
    case REG_NONE:
        return RRF_RT_REG_NONE;
    case REG_SZ:
        return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ:
        return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY:
        return RRF_RT_REG_BINARY;
    case REG_DWORD:
        return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ:
        return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD:
        return RRF_RT_REG_QWORD;
    default:
        return 0;
    }
}

LSTATUS OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, REGSAM samDesired, bool create, PHKEY phkResult,
                     DWORD* disposition) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    Path sub = SplitPath(lpSubKey);
    if (!create) {
        store.Refresh();
        Resolved r = Resolve(store, hKey);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        Path full = r.handle->path;
        full.insert(full.end(), sub.begin(), sub.end());
        if (!store.Find(r.handle->root, full))
            return ERROR_FILE_NOT_FOUND;
        *phkResult = store.AddHandle(Handle{r.handle->root, std::move(full), samDesired});
        return ERROR_SUCCESS;
    }
    Handle result;
    bool createdLast = false;
    LSTATUS status = store.Modify([&](bool& changed) -> LSTATUS {
        Resolved r = Resolve(store, hKey);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        Key* key = r.key;
        if (!sub.empty() && !key->find(sub.front()) && !(r.handle->access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        for (const auto& part : sub)
            if (part.size() > 255)
                return ERROR_INVALID_PARAMETER;
        for (const auto& part : sub) {
            key = key->findOrAdd(part, &createdLast);
            changed = changed || createdLast;
        }
        result.root = r.handle->root;
        result.path = r.handle->path;
        result.path.insert(result.path.end(), sub.begin(), sub.end());
        result.access = samDesired;
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    *phkResult = store.AddHandle(std::move(result));
    if (disposition)
        *disposition = createdLast ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, DWORD* lpdwDisposition) {
    if (Reserved != 0)
        return ERROR_INVALID_PARAMETER;
    return OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, KEY_ALL_ACCESS, true, phkResult, nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr);
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
    return OpenOrCreate(hKey, lpSubKey, KEY_ALL_ACCESS, false, phkResult, nullptr);
}

LSTATUS RegCloseKey(HKEY hKey) {
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    auto v = reinterpret_cast<ULONG_PTR>(hKey);
    if (v >= kRootBase && v < kRootBase + kRootCount)
        return ERROR_SUCCESS;
    return store.CloseHandle(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
    if (Reserved != 0 || (!lpData && cbData != 0))
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    std::wstring name = lpValueName ? lpValueName : L"";
    return store.Modify([&](bool& changed) -> LSTATUS {
        Resolved r = Resolve(store, hKey, KEY_SET_VALUE);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        Value* v = r.key->findValue(name);
        if (!v) {
            r.key->values.push_back(Value{name, REG_NONE, {}});
            v = &r.key->values.back();
        }
        v->type = dwType;
        v->data.assign(lpData, lpData + cbData);
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                         DWORD* lpcbData) {
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    store.Refresh();
    Resolved r = Resolve(store, hKey, KEY_QUERY_VALUE);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    const Value* v = r.key->findValue(lpValueName ? lpValueName : L"");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = v->type;
    return CopyOut(v->data, lpData, lpcbData);
}

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, DWORD* pdwType,
                     void* pvData, DWORD* pcbData) {
    if ((dwFlags & RRF_RT_ANY) == 0 || (pvData && !pcbData) ||
        ((dwFlags & RRF_RT_ANY) == RRF_RT_REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)))
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    store.Refresh();
    Resolved r = Resolve(store, hkey, KEY_QUERY_VALUE);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    Key* key = r.key;
    for (const auto& part : SplitPath(lpSubKey))
        if (!(key = key->find(part)))
            return ERROR_FILE_NOT_FOUND;
    const Value* v = key->findValue(lpValue ? lpValue : L"");
    if (!v)
        return ERROR_FILE_NOT_FOUND;
    DWORD type = v->type;
    std::vector<BYTE> data = v->data;
    if (IsStringType(type)) {
        std::vector<wchar_t> units = Units(data);
        if (type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) {
            units = Expand(units);
            type = REG_SZ;
        }
        size_t terminators = type == REG_MULTI_SZ ? 2 : 1;
        size_t present = 0;
        while (present < terminators && present < units.size() && units[units.size() - 1 - present] == L'\0')
            ++present;
        units.insert(units.end(), terminators - present, L'\0');
        data = Bytes(units);
    }
    if (!(TypeFlag(type) & dwFlags)) {
        if ((dwFlags & RRF_ZEROONFAILURE) && pvData && pcbData)
            std::memset(pvData, 0, *pcbData);
        return ERROR_UNSUPPORTED_TYPE;
    }
    if (pdwType)
        *pdwType = type;
    DWORD capacity = pcbData ? *pcbData : 0;
    LSTATUS status = CopyOut(data, static_cast<BYTE*>(pvData), pcbData);
    if (status != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData)
        std::memset(pvData, 0, capacity);
    return status;
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    std::wstring name = lpValueName ? lpValueName : L"";
    return store.Modify([&](bool& changed) -> LSTATUS {
        Resolved r = Resolve(store, hKey, KEY_SET_VALUE);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        auto& values = r.key->values;
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const Value& v) { return text::EqualsNoCase(v.name, name); });
        if (it == values.end())
            return ERROR_FILE_NOT_FOUND;
        values.erase(it);
        changed = true;
        return ERROR_SUCCESS;
    });
}

namespace {
// Deletes hKey\subKey; with `tree`, whatever lies below it, else only a key without subkeys.
LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey, bool tree) {
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    Path sub = SplitPath(lpSubKey);
    return store.Modify([&](bool& changed) -> LSTATUS {
        Resolved r = Resolve(store, hKey);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        Path full = r.handle->path;
        full.insert(full.end(), sub.begin(), sub.end());
        if (full.empty())
            return ERROR_ACCESS_DENIED;
        Path parentPath(full.begin(), full.end() - 1);
        Key* parent = store.Find(r.handle->root, parentPath);
        Key* target = parent ? parent->find(full.back()) : nullptr;
        if (!target)
            return ERROR_FILE_NOT_FOUND;
        if (!tree && !target->subkeys.empty())
            return ERROR_ACCESS_DENIED;
        parent->subkeys.erase(text::ToUpper(full.back()));
        changed = true;
        return ERROR_SUCCESS;
    });
}
} // namespace

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return DeleteKey(hKey, lpSubKey, false);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
    if (lpSubKey && *lpSubKey)
        return DeleteKey(hKey, lpSubKey, true);
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    return store.Modify([&](bool& changed) -> LSTATUS {
        Resolved r = Resolve(store, hKey);
        if (r.status != ERROR_SUCCESS)
            return r.status;
        changed = !r.key->subkeys.empty() || !r.key->values.empty();
        r.key->subkeys.clear();
        r.key->values.clear();
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                      LPWSTR lpClass, DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved)
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    store.Refresh();
    Resolved r = Resolve(store, hKey, KEY_ENUMERATE_SUB_KEYS);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    if (dwIndex >= r.key->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = std::next(r.key->subkeys.begin(), dwIndex);
    if (LSTATUS s = CopyName(it->second->name, lpName, lpcchName); s != ERROR_SUCCESS)
        return s;
    if (lpClass && lpcchClass && *lpcchClass > 0) {
        lpClass[0] = L'\0';
        *lpcchClass = 0;
    }
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cchName, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    store.Refresh();
    Resolved r = Resolve(store, hKey, KEY_QUERY_VALUE);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    if (dwIndex >= r.key->values.size())
        return ERROR_NO_MORE_ITEMS;
    const Value& v = r.key->values[dwIndex];
    if (LSTATUS s = CopyName(v.name, lpValueName, lpcchValueName); s != ERROR_SUCCESS)
        return s;
    if (lpType)
        *lpType = v.type;
    return CopyOut(v.data, lpData, lpcbData);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues,
                         DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor,
                         FILETIME* lpftLastWriteTime) {
    if (lpReserved)
        return ERROR_INVALID_PARAMETER;
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    store.Refresh();
    Resolved r = Resolve(store, hKey, KEY_QUERY_VALUE);
    if (r.status != ERROR_SUCCESS)
        return r.status;
    DWORD maxSubKey = 0, maxValueName = 0, maxValue = 0;
    for (const auto& [upper, child] : r.key->subkeys)
        maxSubKey = std::max(maxSubKey, static_cast<DWORD>(child->name.size()));
    for (const auto& v : r.key->values) {
        maxValueName = std::max(maxValueName, static_cast<DWORD>(v.name.size()));
        maxValue = std::max(maxValue, static_cast<DWORD>(v.data.size()));
    }
    if (lpClass && lpcchClass && *lpcchClass > 0)
        lpClass[0] = L'\0';
    if (lpcchClass)
        *lpcchClass = 0;
    if (lpcSubKeys)
        *lpcSubKeys = static_cast<DWORD>(r.key->subkeys.size());
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = maxSubKey;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = 0;
    if (lpcValues)
        *lpcValues = static_cast<DWORD>(r.key->values.size());
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = maxValueName;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = maxValue;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LSTATUS RegFlushKey(HKEY hKey) {
    auto& store = CRegistryStore::Instance();
    std::lock_guard lock(store.m_mutex);
    return store.Lookup(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

namespace win32 {
void ReloadRegistryForTest() {
    CRegistryStore::Instance().ForgetForTest();
}
} // namespace win32
