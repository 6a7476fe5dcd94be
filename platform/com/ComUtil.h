// The COM support classes the system's code throws and catches by name: _bstr_t (shared BSTR
// text) and _com_error (an HRESULT with its optional error object), and the helpers that throw.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Unknown.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// Reference-counted BSTR text: copies share one string; a null _bstr_t reads as empty in every
// comparison. Not synchronised beyond the count: share copies across threads, not one object.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& s) noexcept;
    _bstr_t(_bstr_t&& s) noexcept : m_Data(std::exchange(s.m_Data, nullptr)) {}
    _bstr_t(const char* s);    // ANSI (Windows-1252)
    _bstr_t(const wchar_t* s); // copied; null gives a null string
    _bstr_t(std::wstring_view s);
    _bstr_t(const std::wstring& s) : _bstr_t(std::wstring_view(s)) {}
    _bstr_t(BSTR bstr, bool fCopy); // fCopy false takes ownership of bstr
    ~_bstr_t() { release(); }

    _bstr_t& operator=(const _bstr_t& s) noexcept;
    _bstr_t& operator=(_bstr_t&& s) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const wchar_t* s);

    _bstr_t& operator+=(const _bstr_t& s);
    _bstr_t operator+(const _bstr_t& s) const;
    friend _bstr_t operator+(const char* a, const _bstr_t& b);
    friend _bstr_t operator+(const wchar_t* a, const _bstr_t& b);

    // Null when the string is null.
    operator const wchar_t*() const noexcept;
    operator wchar_t*() const noexcept;
    // ANSI form, made on first use and kept with the shared string.
    operator const char*() const;

    bool operator!() const noexcept { return !m_Data || !m_Data->m_wstr; }
    bool operator==(const _bstr_t& s) const noexcept { return compare(s) == 0; }
    bool operator!=(const _bstr_t& s) const noexcept { return compare(s) != 0; }
    bool operator<(const _bstr_t& s) const noexcept { return compare(s) < 0; }
    bool operator>(const _bstr_t& s) const noexcept { return compare(s) > 0; }
    bool operator<=(const _bstr_t& s) const noexcept { return compare(s) <= 0; }
    bool operator>=(const _bstr_t& s) const noexcept { return compare(s) >= 0; }
    bool operator==(const wchar_t* s) const noexcept { return view() == std::wstring_view(s ? s : L""); }
    bool operator!=(const wchar_t* s) const noexcept { return !(*this == s); }
    // A BSTR is a wchar_t*: without these a comparison with one is ambiguous with the built-in one.
    bool operator==(wchar_t* s) const noexcept { return *this == static_cast<const wchar_t*>(s); }
    bool operator!=(wchar_t* s) const noexcept { return !(*this == s); }
    bool operator==(std::nullptr_t) const noexcept { return length() == 0; }
    bool operator!=(std::nullptr_t) const noexcept { return length() != 0; }

    // Characters, without the terminator.
    unsigned int length() const noexcept;
    // A new BSTR for the caller to free (fCopy true), or the shared one itself (fCopy false).
    BSTR copy(bool fCopy = true) const;
    // Takes ownership of s; the previous string is released.
    void Attach(BSTR s);
    // Gives up the string: the caller owns the result. A string shared with other copies is copied.
    BSTR Detach();
    // The held BSTR by reference, for in/out use; a null string gets its own slot first.
    BSTR& GetBSTR();
    // Releases the string and hands out the slot for an out argument.
    BSTR* GetAddress();
    void Assign(BSTR s);

    std::wstring_view view() const noexcept;
    std::wstring str() const { return std::wstring(view()); }

private:
    struct Data_t {
        explicit Data_t(BSTR s) : m_wstr(s) {}
        ~Data_t();
        BSTR m_wstr;
        std::atomic<char*> m_str{nullptr};
        std::atomic<long> m_RefCount{1};
    };
    int compare(const _bstr_t& s) const noexcept;
    void release() noexcept;
    // Makes this object the only owner of its data (allocating empty data when there is none).
    Data_t& unique();

    Data_t* m_Data = nullptr;
};

// An HRESULT failure with the error object that explains it (may be null). Copies share the object.
class _com_error {
public:
    // perrinfo is taken over without AddRef unless fAddRef is true.
    explicit _com_error(HRESULT hr, IErrorInfo* perrinfo = nullptr, bool fAddRef = false) noexcept;
    _com_error(const _com_error& that) noexcept;
    _com_error& operator=(const _com_error& that) noexcept;
    virtual ~_com_error();

    HRESULT Error() const noexcept { return m_hresult; }
    WORD WCode() const noexcept { return HRESULTToWCode(m_hresult); }
    // The platform's message text for the HRESULT (HResultMessage); valid while this object lives.
    const wchar_t* ErrorMessage() const;
    // AddRef'ed for the caller, null when there is none.
    IErrorInfo* ErrorInfo() const noexcept;
    // From the error object; empty when there is none.
    _bstr_t Description() const;
    _bstr_t Source() const;
    _bstr_t HelpFile() const;
    DWORD HelpContext() const;
    ::GUID GUID() const;

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept;
    static WORD HRESULTToWCode(HRESULT hr) noexcept;

private:
    HRESULT m_hresult;
    IErrorInfo* m_perrinfo;
    mutable std::wstring m_message;
};

[[noreturn]] void _com_issue_error(HRESULT hr);
// Throws hr with the thread's error object when punk says (ISupportErrorInfo) that it sets one
// for riid; otherwise without one.
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

namespace com {
// Throws _com_error for a failed HRESULT; returns success codes (S_FALSE included) unchanged.
inline HRESULT ThrowIfFailed(HRESULT hr) {
    if (FAILED(hr))
        _com_issue_error(hr);
    return hr;
}
} // namespace com
