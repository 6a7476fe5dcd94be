// BSTR: nullable, length-prefixed wide text. A BSTR points at the first character; the length
// (in characters) is stored in front of it and a terminator after it. A null BSTR reads as empty.
#pragma once

#include "platform/base/HResult.h"
#include "platform/base/Types.h"

#include <string>
#include <string_view>

using BSTR = wchar_t*;
using LPBSTR = BSTR*;
struct IStream;

BSTR SysAllocString(const wchar_t* s);
BSTR SysAllocStringLen(const wchar_t* s, UINT len); // s may be null: len characters of zero
BSTR SysAllocStringByteLen(const char* s, UINT len);
void SysFreeString(BSTR s);
UINT SysStringLen(BSTR s);
UINT SysStringByteLen(BSTR s);
int SysReAllocString(BSTR* s, const wchar_t* value);
int SysReAllocStringLen(BSTR* s, const wchar_t* value, UINT len);

namespace com {
BSTR AllocBstr(std::wstring_view s);
inline std::wstring_view BstrView(BSTR s) {
    return s ? std::wstring_view(s, SysStringLen(s)) : std::wstring_view();
}
inline std::wstring BstrText(BSTR s) {
    return std::wstring(BstrView(s));
}
// A wide C string that may be null, as text. Not for a BSTR: its length prefix is not read, so the
// text ends at the first null character.
inline std::wstring WideText(const wchar_t* s) {
    return s ? std::wstring(s) : std::wstring();
}
} // namespace com

// Owner of one BSTR; `&b` gives the slot for out arguments (freeing what it held).
class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(const wchar_t* s) : m_str(s ? SysAllocString(s) : nullptr) {}
    CComBSTR(std::wstring_view s) : m_str(com::AllocBstr(s)) {}
    CComBSTR(const std::wstring& s) : m_str(com::AllocBstr(s)) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(o.Detach()) {}
    ~CComBSTR() { Empty(); }
    CComBSTR& operator=(const CComBSTR& o);
    CComBSTR& operator=(CComBSTR&& o) noexcept;
    CComBSTR& operator=(const wchar_t* s);
    CComBSTR& operator=(std::wstring_view s);

    void Empty();
    void Attach(BSTR s);
    BSTR Detach();
    BSTR Copy() const;
    HRESULT CopyTo(BSTR* out) const;
    UINT Length() const { return SysStringLen(m_str); }
    std::wstring_view view() const { return com::BstrView(m_str); }
    std::wstring str() const { return std::wstring(view()); }
    operator BSTR() const { return m_str; }
    BSTR* operator&();
    CComBSTR& operator+=(std::wstring_view s);
    bool operator==(const CComBSTR& o) const { return view() == o.view(); }
    bool operator==(const wchar_t* s) const { return view() == std::wstring_view(s ? s : L""); }
    bool operator!() const { return m_str == nullptr; }
    // Stream form: unsigned 32-bit byte count including a 2-byte terminator (0 for a null string),
    // then the UTF-16LE code units and the terminator. A short read is E_FAIL.
    HRESULT WriteToStream(IStream* stream) const;
    HRESULT ReadFromStream(IStream* stream);

    BSTR m_str = nullptr;
};
