#include "platform/com/Bstr.h"

#include "platform/base/Text.h"
#include "platform/com/Stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

// Block layout: [pad][UINT byte count][characters...][one wchar_t zero]. The count sits right in
// front of the first character, as on Windows, and counts bytes so that byte-length strings keep
// their exact size.
namespace {
constexpr size_t kHeader = 8; // keeps the characters 8-byte aligned

UINT* countOf(BSTR s) {
    return reinterpret_cast<UINT*>(reinterpret_cast<char*>(s) - sizeof(UINT));
}
void* blockOf(BSTR s) {
    return reinterpret_cast<char*>(s) - kHeader;
}

// Allocates room for `bytes` bytes plus a terminating wide zero; the contents are zeroed.
BSTR allocBytes(size_t bytes) {
    if (bytes > std::numeric_limits<UINT>::max() - 2 * sizeof(wchar_t))
        return nullptr;
    // Round up to whole characters so the terminator is a properly aligned wchar_t.
    size_t padded = (bytes + sizeof(wchar_t) - 1) / sizeof(wchar_t) * sizeof(wchar_t);
    char* block = static_cast<char*>(std::calloc(1, kHeader + padded + sizeof(wchar_t)));
    if (!block)
        return nullptr;
    BSTR s = reinterpret_cast<BSTR>(block + kHeader);
    *countOf(s) = static_cast<UINT>(bytes);
    return s;
}
} // namespace

BSTR SysAllocString(const wchar_t* s) {
    if (!s)
        return nullptr;
    return SysAllocStringLen(s, static_cast<UINT>(std::wcslen(s)));
}

BSTR SysAllocStringLen(const wchar_t* s, UINT len) {
    BSTR r = allocBytes(static_cast<size_t>(len) * sizeof(wchar_t));
    if (r && s && len)
        std::memcpy(r, s, static_cast<size_t>(len) * sizeof(wchar_t));
    return r;
}

BSTR SysAllocStringByteLen(const char* s, UINT len) {
    BSTR r = allocBytes(len);
    if (r && s && len)
        std::memcpy(r, s, len);
    return r;
}

void SysFreeString(BSTR s) {
    if (s)
        std::free(blockOf(s));
}

UINT SysStringLen(BSTR s) {
    return s ? *countOf(s) / sizeof(wchar_t) : 0;
}

UINT SysStringByteLen(BSTR s) {
    return s ? *countOf(s) : 0;
}

int SysReAllocString(BSTR* s, const wchar_t* value) {
    if (!s)
        return FALSE;
    // value may point into the old string: allocate before freeing.
    BSTR n = SysAllocString(value);
    if (value && !n)
        return FALSE;
    SysFreeString(*s);
    *s = n;
    return TRUE;
}

int SysReAllocStringLen(BSTR* s, const wchar_t* value, UINT len) {
    if (!s)
        return FALSE;
    BSTR n = SysAllocStringLen(value, len);
    if (!n)
        return FALSE;
    SysFreeString(*s);
    *s = n;
    return TRUE;
}

namespace com {
BSTR AllocBstr(std::wstring_view s) {
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}
} // namespace com

CComBSTR& CComBSTR::operator=(const CComBSTR& o) {
    if (this != std::addressof(o)) {
        BSTR n = o.Copy();
        Empty();
        m_str = n;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(CComBSTR&& o) noexcept {
    if (this != std::addressof(o)) {
        Empty();
        m_str = o.Detach();
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(const wchar_t* s) {
    if (s != m_str) {
        BSTR n = SysAllocString(s);
        Empty();
        m_str = n;
    }
    return *this;
}

CComBSTR& CComBSTR::operator=(std::wstring_view s) {
    BSTR n = com::AllocBstr(s);
    Empty();
    m_str = n;
    return *this;
}

void CComBSTR::Empty() {
    SysFreeString(m_str);
    m_str = nullptr;
}

void CComBSTR::Attach(BSTR s) {
    if (s != m_str) {
        Empty();
        m_str = s;
    }
}

BSTR CComBSTR::Detach() {
    BSTR s = m_str;
    m_str = nullptr;
    return s;
}

BSTR CComBSTR::Copy() const {
    if (!m_str)
        return nullptr;
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_str), SysStringByteLen(m_str));
}

HRESULT CComBSTR::CopyTo(BSTR* out) const {
    if (!out)
        return E_POINTER;
    *out = Copy();
    if (m_str && !*out)
        return E_OUTOFMEMORY;
    return S_OK;
}

BSTR* CComBSTR::operator&() {
    Empty();
    return &m_str;
}

CComBSTR& CComBSTR::operator+=(std::wstring_view s) {
    if (s.empty() && m_str)
        return *this;
    std::wstring joined(view());
    joined.append(s);
    *this = std::wstring_view(joined);
    return *this;
}

HRESULT CComBSTR::WriteToStream(IStream* stream) const {
    if (!stream)
        return E_POINTER;
    std::string bytes;
    if (m_str) {
        bytes = text::ToUtf16LeBytes(view());
        bytes.append(2, '\0');
    }
    ULONG count = static_cast<ULONG>(bytes.size());
    BYTE prefix[4] = {BYTE(count), BYTE(count >> 8), BYTE(count >> 16), BYTE(count >> 24)};
    HRESULT hr = stream->Write(prefix, sizeof prefix, nullptr);
    if (FAILED(hr) || count == 0)
        return hr;
    return stream->Write(bytes.data(), count, nullptr);
}

HRESULT CComBSTR::ReadFromStream(IStream* stream) {
    if (!stream)
        return E_POINTER;
    Empty();
    BYTE prefix[4] = {};
    ULONG got = 0;
    HRESULT hr = stream->Read(prefix, sizeof prefix, &got);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK || got != sizeof prefix)
        return E_FAIL;
    ULONG count = ULONG(prefix[0]) | ULONG(prefix[1]) << 8 | ULONG(prefix[2]) << 16 | ULONG(prefix[3]) << 24;
    if (count == 0)
        return S_OK;
    // Read in pieces: the count comes from the stream and is not trusted for one allocation.
    std::string bytes;
    char chunk[4096];
    while (bytes.size() < count) {
        ULONG want = std::min<ULONG>(sizeof chunk, count - static_cast<ULONG>(bytes.size()));
        hr = stream->Read(chunk, want, &got);
        if (FAILED(hr))
            return hr;
        bytes.append(chunk, got);
        if (got < want)
            return E_FAIL;
    }
    if (bytes.size() >= 2 && bytes[bytes.size() - 1] == 0 && bytes[bytes.size() - 2] == 0)
        bytes.resize(bytes.size() - 2);
    m_str = com::AllocBstr(text::FromUtf16LeBytes(bytes));
    return m_str ? S_OK : E_OUTOFMEMORY;
}
