// GUID, CLSID and IID: value type with ordering, hashing, text forms and random creation.
#pragma once

#include "platform/base/HResult.h"
#include "platform/base/Types.h"

#include <compare>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];

    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
    friend constexpr std::strong_ordering operator<=>(const GUID& a, const GUID& b) {
        if (auto c = a.Data1 <=> b.Data1; c != 0)
            return c;
        if (auto c = a.Data2 <=> b.Data2; c != 0)
            return c;
        if (auto c = a.Data3 <=> b.Data3; c != 0)
            return c;
        for (int i = 0; i < 8; ++i)
            if (auto c = a.Data4[i] <=> b.Data4[i]; c != 0)
                return c;
        return std::strong_ordering::equal;
    }
};
using CLSID = GUID;
using IID = GUID;
using UUID = GUID;
using REFGUID = const GUID&;
using REFCLSID = const GUID&;
using REFIID = const GUID&;
using LPCLSID = CLSID*;

constexpr GUID GUID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
#define IID_NULL GUID_NULL
#define CLSID_NULL GUID_NULL
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
inline bool IsEqualIID(REFIID a, REFIID b) {
    return a == b;
}
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) {
    return a == b;
}

namespace guid_detail {
constexpr int hexValue(char c) {
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : -1;
}
// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" with optional braces; for compile-time constants.
constexpr GUID parseConstant(std::string_view s) {
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        throw "malformed GUID literal";
    auto hex = [&](size_t pos, size_t n) {
        unsigned long long v = 0;
        for (size_t i = 0; i < n; ++i) {
            int h = hexValue(s[pos + i]);
            if (h < 0)
                throw "malformed GUID literal";
            v = v * 16 + static_cast<unsigned>(h);
        }
        return v;
    };
    GUID g{};
    g.Data1 = static_cast<DWORD>(hex(0, 8));
    g.Data2 = static_cast<WORD>(hex(9, 4));
    g.Data3 = static_cast<WORD>(hex(14, 4));
    g.Data4[0] = static_cast<BYTE>(hex(19, 2));
    g.Data4[1] = static_cast<BYTE>(hex(21, 2));
    for (int i = 0; i < 6; ++i)
        g.Data4[2 + i] = static_cast<BYTE>(hex(24 + 2 * i, 2));
    return g;
}
} // namespace guid_detail

// A GUID constant from its text, checked at compile time: DTM_GUID("{F5078F32-...}").
#define DTM_GUID(text) (::guid_detail::parseConstant(text))

struct GuidHash {
    size_t operator()(const GUID& g) const noexcept;
};

// Text forms. Braced upper case is the registry's form ("{F5078F32-C551-11D3-89B9-0000F81FE221}").
std::wstring GuidToString(const GUID& g, bool upperCase = true, bool braces = true);
// Accepts "{...}" and bare forms in any case; surrounding white space is not accepted.
std::optional<GUID> GuidFromString(std::wstring_view text);

// Random version-4 GUID.
GUID NewGuid();

// Windows-compatible entry points.
HRESULT CoCreateGuid(GUID* pguid);
using RPC_STATUS = LONG;
constexpr RPC_STATUS RPC_S_OK = 0;
constexpr RPC_STATUS RPC_S_INVALID_STRING_UUID = 1705;
constexpr RPC_STATUS RPC_S_OUT_OF_MEMORY = 14;
constexpr RPC_STATUS RPC_S_INVALID_ARG = 87;
RPC_STATUS UuidCreate(UUID* uuid);
// Lower case without braces, as RPC writes it; the caller frees with RpcStringFreeW.
RPC_STATUS UuidToStringW(const UUID* uuid, wchar_t** stringUuid);
RPC_STATUS RpcStringFreeW(wchar_t** stringUuid);
RPC_STATUS UuidFromStringW(const wchar_t* stringUuid, UUID* uuid);
// Braced upper case into a caller buffer; returns the characters written with the terminator, 0 if too small.
int StringFromGUID2(REFGUID guid, wchar_t* buffer, int cchMax);
// Braced form only: CO_E_CLASSSTRING (CLSID) or E_INVALIDARG (IID) for other text; NULL gives GUID_NULL.
// ProgIDs are not looked up here; CLSIDFromProgID does that.
HRESULT CLSIDFromString(const wchar_t* text, CLSID* clsid);
HRESULT IIDFromString(const wchar_t* text, IID* iid);
