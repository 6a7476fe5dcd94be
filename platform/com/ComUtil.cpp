#include "platform/com/ComUtil.h"

#include "platform/base/Text.h"

#include <cstring>

// ---- _bstr_t ----

_bstr_t::Data_t::~Data_t() {
    SysFreeString(m_wstr);
    delete[] m_str.load();
}

_bstr_t::_bstr_t(const _bstr_t& s) noexcept : m_Data(s.m_Data) {
    if (m_Data)
        ++m_Data->m_RefCount;
}

_bstr_t::_bstr_t(const char* s) {
    if (s)
        m_Data = new Data_t(com::AllocBstr(text::FromAnsi(s)));
}

_bstr_t::_bstr_t(const wchar_t* s) {
    if (s)
        m_Data = new Data_t(SysAllocString(s));
}

_bstr_t::_bstr_t(std::wstring_view s) : m_Data(new Data_t(com::AllocBstr(s))) {}

_bstr_t::_bstr_t(BSTR bstr, bool fCopy) {
    if (fCopy) {
        if (bstr)
            m_Data = new Data_t(
                SysAllocStringByteLen(reinterpret_cast<const char*>(bstr), SysStringByteLen(bstr)));
    } else {
        m_Data = new Data_t(bstr);
    }
}

void _bstr_t::release() noexcept {
    if (m_Data && --m_Data->m_RefCount == 0)
        delete m_Data;
    m_Data = nullptr;
}

_bstr_t& _bstr_t::operator=(const _bstr_t& s) noexcept {
    if (m_Data != s.m_Data) {
        if (s.m_Data)
            ++s.m_Data->m_RefCount;
        release();
        m_Data = s.m_Data;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& s) noexcept {
    if (this != &s) {
        release();
        m_Data = std::exchange(s.m_Data, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* s) {
    return *this = _bstr_t(s);
}

_bstr_t& _bstr_t::operator=(const wchar_t* s) {
    // s may be our own text: build the new string before letting go of the old one.
    return *this = _bstr_t(s);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& s) {
    return *this = *this + s;
}

_bstr_t _bstr_t::operator+(const _bstr_t& s) const {
    if (!*this && !s)
        return _bstr_t();
    std::wstring joined(view());
    joined.append(s.view());
    return _bstr_t(std::wstring_view(joined));
}

_bstr_t operator+(const char* a, const _bstr_t& b) {
    return _bstr_t(a) + b;
}
_bstr_t operator+(const wchar_t* a, const _bstr_t& b) {
    return _bstr_t(a) + b;
}

_bstr_t::operator const wchar_t*() const noexcept {
    return m_Data ? m_Data->m_wstr : nullptr;
}
_bstr_t::operator wchar_t*() const noexcept {
    return m_Data ? m_Data->m_wstr : nullptr;
}

_bstr_t::operator const char*() const {
    if (!m_Data || !m_Data->m_wstr)
        return nullptr;
    if (char* cached = m_Data->m_str.load(std::memory_order_acquire))
        return cached;
    std::string ansi = text::ToAnsi(view());
    char* made = new char[ansi.size() + 1];
    std::memcpy(made, ansi.c_str(), ansi.size() + 1);
    char* expected = nullptr;
    // Two threads may race to fill the cache; the loser's copy goes.
    if (!m_Data->m_str.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
        delete[] made;
        return expected;
    }
    return made;
}

unsigned int _bstr_t::length() const noexcept {
    return m_Data ? SysStringLen(m_Data->m_wstr) : 0;
}

std::wstring_view _bstr_t::view() const noexcept {
    return m_Data ? com::BstrView(m_Data->m_wstr) : std::wstring_view();
}

int _bstr_t::compare(const _bstr_t& s) const noexcept {
    int c = view().compare(s.view());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

BSTR _bstr_t::copy(bool fCopy) const {
    if (!m_Data || !m_Data->m_wstr)
        return nullptr;
    if (!fCopy)
        return m_Data->m_wstr;
    return SysAllocStringByteLen(reinterpret_cast<const char*>(m_Data->m_wstr),
                                 SysStringByteLen(m_Data->m_wstr));
}

void _bstr_t::Attach(BSTR s) {
    release();
    m_Data = new Data_t(s);
}

BSTR _bstr_t::Detach() {
    if (!m_Data)
        return nullptr;
    if (m_Data->m_RefCount.load() != 1) {
        BSTR c = copy();
        release();
        return c;
    }
    BSTR s = std::exchange(m_Data->m_wstr, nullptr);
    release();
    return s;
}

_bstr_t::Data_t& _bstr_t::unique() {
    if (!m_Data) {
        m_Data = new Data_t(nullptr);
    } else if (m_Data->m_RefCount.load() != 1) {
        Data_t* own = new Data_t(copy());
        release();
        m_Data = own;
    }
    // The caller may change the text: the ANSI form would go stale.
    delete[] m_Data->m_str.exchange(nullptr);
    return *m_Data;
}

BSTR& _bstr_t::GetBSTR() {
    return unique().m_wstr;
}

BSTR* _bstr_t::GetAddress() {
    release();
    m_Data = new Data_t(nullptr);
    return &m_Data->m_wstr;
}

void _bstr_t::Assign(BSTR s) {
    *this = _bstr_t(s, true);
}

// ---- _com_error ----

_com_error::_com_error(HRESULT hr, IErrorInfo* perrinfo, bool fAddRef) noexcept
    : m_hresult(hr), m_perrinfo(perrinfo) {
    if (m_perrinfo && fAddRef)
        m_perrinfo->AddRef();
}

_com_error::_com_error(const _com_error& that) noexcept
    : m_hresult(that.m_hresult), m_perrinfo(that.m_perrinfo) {
    if (m_perrinfo)
        m_perrinfo->AddRef();
}

_com_error& _com_error::operator=(const _com_error& that) noexcept {
    if (this != &that) {
        if (that.m_perrinfo)
            that.m_perrinfo->AddRef();
        if (m_perrinfo)
            m_perrinfo->Release();
        m_hresult = that.m_hresult;
        m_perrinfo = that.m_perrinfo;
        m_message.clear();
    }
    return *this;
}

_com_error::~_com_error() {
    if (m_perrinfo)
        m_perrinfo->Release();
}

const wchar_t* _com_error::ErrorMessage() const {
    if (m_message.empty())
        m_message = HResultMessage(m_hresult);
    return m_message.c_str();
}

IErrorInfo* _com_error::ErrorInfo() const noexcept {
    if (m_perrinfo)
        m_perrinfo->AddRef();
    return m_perrinfo;
}

namespace {
_bstr_t infoText(IErrorInfo* info, HRESULT (IErrorInfo::*get)(BSTR*)) {
    BSTR s = nullptr;
    if (!info || FAILED((info->*get)(&s)))
        return _bstr_t();
    return _bstr_t(s, false);
}
} // namespace

_bstr_t _com_error::Description() const {
    return infoText(m_perrinfo, &IErrorInfo::GetDescription);
}
_bstr_t _com_error::Source() const {
    return infoText(m_perrinfo, &IErrorInfo::GetSource);
}
_bstr_t _com_error::HelpFile() const {
    return infoText(m_perrinfo, &IErrorInfo::GetHelpFile);
}

DWORD _com_error::HelpContext() const {
    DWORD context = 0;
    if (m_perrinfo)
        m_perrinfo->GetHelpContext(&context);
    return context;
}

::GUID _com_error::GUID() const {
    ::GUID guid = GUID_NULL;
    if (m_perrinfo)
        m_perrinfo->GetGUID(&guid);
    return guid;
}

// WCodes are the FACILITY_ITF codes from 0x200 up, numbered from 0.
HRESULT _com_error::WCodeToHRESULT(WORD wCode) noexcept {
    return wCode >= 0xFE00 ? static_cast<HRESULT>(0x8004FFFFu) : static_cast<HRESULT>(0x80040200u + wCode);
}

WORD _com_error::HRESULTToWCode(HRESULT hr) noexcept {
    ULONG u = static_cast<ULONG>(hr);
    return (u >= 0x80040200u && u <= 0x8004FFFFu) ? static_cast<WORD>(u - 0x80040200u) : 0;
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid) {
    IErrorInfo* info = nullptr;
    if (punk) {
        CComPtr<ISupportErrorInfo> support;
        if (SUCCEEDED(punk->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support))) &&
            support && support->InterfaceSupportsErrorInfo(riid) == S_OK) {
            if (GetErrorInfo(0, &info) != S_OK)
                info = nullptr;
        }
    }
    throw _com_error(hr, info);
}
