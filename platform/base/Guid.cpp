#include "platform/base/Guid.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

size_t GuidHash::operator()(const GUID& g) const noexcept {
    // FNV-1a over the 16 bytes in field order, so equal GUIDs hash equal whatever the padding.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(g.Data1, 4);
    mix(g.Data2, 2);
    mix(g.Data3, 2);
    for (BYTE b : g.Data4)
        mix(b, 1);
    return static_cast<size_t>(h);
}

std::wstring GuidToString(const GUID& g, bool upperCase, bool braces) {
    wchar_t buffer[40];
    const wchar_t* fmt = upperCase ? L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                                   : L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";
    std::swprintf(buffer, 40, fmt, static_cast<unsigned>(g.Data1), static_cast<unsigned>(g.Data2),
                  static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return braces ? L"{" + std::wstring(buffer) + L"}" : std::wstring(buffer);
}

namespace {

std::optional<GUID> ParseBare(std::wstring_view s) {
    if (s.size() != 36 || s[8] != L'-' || s[13] != L'-' || s[18] != L'-' || s[23] != L'-')
        return std::nullopt;
    bool ok = true;
    auto hex = [&](size_t pos, size_t n) {
        std::uint32_t v = 0;
        for (size_t i = 0; i < n; ++i) {
            wchar_t c = s[pos + i];
            int h = (c >= 0 && c < 0x80) ? guid_detail::hexValue(static_cast<char>(c)) : -1;
            if (h < 0)
                ok = false;
            v = v * 16 + static_cast<std::uint32_t>(h < 0 ? 0 : h);
        }
        return v;
    };
    GUID g{};
    g.Data1 = hex(0, 8);
    g.Data2 = static_cast<WORD>(hex(9, 4));
    g.Data3 = static_cast<WORD>(hex(14, 4));
    g.Data4[0] = static_cast<BYTE>(hex(19, 2));
    g.Data4[1] = static_cast<BYTE>(hex(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<BYTE>(hex(24 + 2 * i, 2));
    if (!ok)
        return std::nullopt;
    return g;
}

std::optional<GUID> ParseBraced(std::wstring_view s) {
    if (s.size() != 38 || s.front() != L'{' || s.back() != L'}')
        return std::nullopt;
    return ParseBare(s.substr(1, 36));
}

void FillRandom(void* out, size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        ssize_t got = getrandom(p, n, 0);
        if (got > 0) {
            p += got;
            n -= static_cast<size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (n == 0)
        return;
    // Kernels without getrandom still have the device.
    int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && n > 0) {
        ssize_t got = read(fd, p, n);
        if (got > 0) {
            p += got;
            n -= static_cast<size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
    if (fd >= 0)
        close(fd);
}

} // namespace

std::optional<GUID> GuidFromString(std::wstring_view text) {
    if (!text.empty() && text.front() == L'{')
        return ParseBraced(text);
    return ParseBare(text);
}

GUID NewGuid() {
    // One draw for all sixteen bytes: every invoke id of a transaction is a new GUID.
    unsigned char bytes[sizeof(GUID)];
    FillRandom(bytes, sizeof bytes);
    GUID g{};
    std::memcpy(&g, bytes, sizeof g);
    g.Data3 = static_cast<WORD>((g.Data3 & 0x0FFF) | 0x4000);
    g.Data4[0] = static_cast<BYTE>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

HRESULT CoCreateGuid(GUID* pguid) {
    if (!pguid)
        return E_INVALIDARG;
    *pguid = NewGuid();
    return S_OK;
}

RPC_STATUS UuidCreate(UUID* uuid) {
    if (!uuid)
        return RPC_S_INVALID_ARG;
    *uuid = NewGuid();
    return RPC_S_OK;
}

RPC_STATUS UuidToStringW(const UUID* uuid, wchar_t** stringUuid) {
    if (!stringUuid)
        return RPC_S_INVALID_ARG;
    std::wstring s = GuidToString(uuid ? *uuid : GUID_NULL, false, false);
    auto* out = new (std::nothrow) wchar_t[s.size() + 1];
    if (!out)
        return RPC_S_OUT_OF_MEMORY;
    std::wmemcpy(out, s.c_str(), s.size() + 1);
    *stringUuid = out;
    return RPC_S_OK;
}

RPC_STATUS RpcStringFreeW(wchar_t** stringUuid) {
    if (!stringUuid)
        return RPC_S_INVALID_ARG;
    delete[] * stringUuid;
    *stringUuid = nullptr;
    return RPC_S_OK;
}

RPC_STATUS UuidFromStringW(const wchar_t* stringUuid, UUID* uuid) {
    if (!uuid)
        return RPC_S_INVALID_ARG;
    if (!stringUuid) {
        *uuid = GUID_NULL;
        return RPC_S_OK;
    }
    // RPC's string form has no braces.
    auto g = ParseBare(stringUuid);
    if (!g)
        return RPC_S_INVALID_STRING_UUID;
    *uuid = *g;
    return RPC_S_OK;
}

int StringFromGUID2(REFGUID guid, wchar_t* buffer, int cchMax) {
    std::wstring s = GuidToString(guid, true, true);
    if (!buffer || cchMax < static_cast<int>(s.size() + 1))
        return 0;
    std::wmemcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size() + 1);
}

HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid) {
    if (!clsid)
        return E_INVALIDARG;
    if (!text) {
        *clsid = CLSID_NULL;
        return S_OK;
    }
    auto g = ParseBraced(text);
    if (!g) {
        *clsid = CLSID_NULL;
        return CO_E_CLASSSTRING;
    }
    *clsid = *g;
    return S_OK;
}

HRESULT IIDFromString(const wchar_t* text, IID* iid) {
    if (!iid)
        return E_INVALIDARG;
    if (!text) {
        *iid = IID_NULL;
        return S_OK;
    }
    auto g = ParseBraced(text);
    if (!g) {
        *iid = IID_NULL;
        return E_INVALIDARG;
    }
    *iid = *g;
    return S_OK;
}
