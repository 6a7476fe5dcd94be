#include "platform/com/Variant.h"
#include "platform/com/VariantStreamForm.h"

#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Stream.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace {

bool isScalarType(VARTYPE t) {
    switch (t) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// What a VARIANT may hold: a scalar, a byref to one (VT_VARIANT included), or an array of either.
bool isValidVariantType(VARTYPE vt) {
    VARTYPE base = vt & VT_TYPEMASK;
    if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF))
        return false;
    if (vt & (VT_ARRAY | VT_BYREF))
        return (isScalarType(base) && base != VT_EMPTY && base != VT_NULL) || base == VT_VARIANT;
    return isScalarType(base);
}

// ---- numbers ----

// A number read from a source: exact for integers, double otherwise.
struct Number {
    enum Kind { Signed, Unsigned, Real } kind = Signed;
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;

    static Number fromSigned(long long v) { return {Signed, v, 0, 0}; }
    static Number fromUnsigned(unsigned long long v) { return {Unsigned, 0, v, 0}; }
    static Number fromReal(double v) { return {Real, 0, 0, v}; }
    double asDouble() const { return kind == Signed ? double(i) : kind == Unsigned ? double(u) : d; }
    bool isZero() const { return kind == Signed ? i == 0 : kind == Unsigned ? u == 0 : d == 0; }
};

bool isSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// Text as the numeric parser of the variant conversions reads it: white space around, an optional
// sign, digits with an optional decimal point, an optional exponent. Nothing else.
std::optional<Number> parseNumber(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    s = s.substr(b, e - b);
    std::string ascii;
    size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == L'+' || s[pos] == L'-')) {
        negative = s[pos] == L'-';
        ++pos;
    }
    size_t digits = 0;
    bool integral = true;
    for (; pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9'; ++pos, ++digits)
        ascii += char(s[pos]);
    if (pos < s.size() && s[pos] == L'.') {
        integral = false;
        ascii += '.';
        for (++pos; pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9'; ++pos, ++digits)
            ascii += char(s[pos]);
    }
    if (digits == 0)
        return std::nullopt;
    if (pos < s.size() && (s[pos] == L'e' || s[pos] == L'E')) {
        integral = false;
        ascii += 'e';
        ++pos;
        if (pos < s.size() && (s[pos] == L'+' || s[pos] == L'-'))
            ascii += char(s[pos++]);
        size_t expDigits = 0;
        for (; pos < s.size() && s[pos] >= L'0' && s[pos] <= L'9'; ++pos, ++expDigits)
            ascii += char(s[pos]);
        if (expDigits == 0)
            return std::nullopt;
    }
    if (pos != s.size())
        return std::nullopt;

    if (integral) {
        unsigned long long v = 0;
        auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
        if (ec == std::errc() && end == ascii.data() + ascii.size()) {
            if (!negative)
                return Number::fromUnsigned(v);
            if (v <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ull)
                return Number::fromSigned(v == 0 ? 0 : static_cast<long long>(0 - v));
        }
        // Too large for 64 bits: fall through to floating point, which reports the overflow.
    }
    double d = 0;
    auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), d);
    if (ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only a too-large magnitude is an overflow.
        bool tiny = ascii.find("e-") != std::string::npos;
        d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return Number::fromReal(negative ? -d : d);
}

// Integer target of `bits` width: floating values round half to even, then must fit.
template <class T> HRESULT toInteger(const Number& n, T* out) {
    using L = std::numeric_limits<T>;
    if (n.kind == Number::Signed) {
        if constexpr (L::is_signed) {
            if (n.i < static_cast<long long>(L::min()) || n.i > static_cast<long long>(L::max()))
                return DISP_E_OVERFLOW;
        } else {
            if (n.i < 0 || static_cast<unsigned long long>(n.i) > static_cast<unsigned long long>(L::max()))
                return DISP_E_OVERFLOW;
        }
        *out = static_cast<T>(n.i);
        return S_OK;
    }
    if (n.kind == Number::Unsigned) {
        if (n.u > static_cast<unsigned long long>(L::max()))
            return DISP_E_OVERFLOW;
        *out = static_cast<T>(n.u);
        return S_OK;
    }
    double r = std::nearbyint(n.d); // the default rounding mode: to nearest, ties to even
    double lo = L::is_signed ? -std::ldexp(1.0, L::digits) : 0.0;
    double hiPlusOne = std::ldexp(1.0, L::digits);
    if (!(r >= lo && r < hiPlusOne))
        return DISP_E_OVERFLOW;
    *out = static_cast<T>(r);
    return S_OK;
}

// DATE is days since 30 December 1899; the representable range is the years 100 to 9999.
constexpr double kDateMin = -657434.0;
constexpr double kDateMax = 2958465.99999999;

// ---- text ----

std::wstring widen(const char* b, const char* e) {
    return std::wstring(b, e);
}

// Up to `precision` significant digits, exponent form outside 1E-5 .. 1E+precision, as %G prints.
std::wstring formatReal(double d, int precision) {
    if (d == 0)
        return L"0"; // also for -0
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, precision);
    if (ec != std::errc())
        return L"0";
    for (char* p = buf; p != end; ++p)
        if (*p == 'e')
            *p = 'E';
    return widen(buf, end);
}

// ---- reading a source ----

struct Source {
    VARTYPE vt;    // without VT_BYREF
    const void* p; // the value's storage
};

template <class T> T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::optional<Number> numberOf(const Source& s, HRESULT* hr) {
    *hr = S_OK;
    switch (s.vt) {
    case VT_EMPTY:
        return Number::fromSigned(0);
    case VT_I1:
        return Number::fromSigned(static_cast<signed char>(load<CHAR>(s.p)));
    case VT_UI1:
        return Number::fromUnsigned(load<BYTE>(s.p));
    case VT_I2:
        return Number::fromSigned(load<SHORT>(s.p));
    case VT_BOOL:
        return Number::fromSigned(load<VARIANT_BOOL>(s.p));
    case VT_UI2:
        return Number::fromUnsigned(load<USHORT>(s.p));
    case VT_I4:
        return Number::fromSigned(load<LONG>(s.p));
    case VT_INT:
        return Number::fromSigned(load<INT>(s.p));
    case VT_UI4:
        return Number::fromUnsigned(load<ULONG>(s.p));
    case VT_UINT:
        return Number::fromUnsigned(load<UINT>(s.p));
    case VT_I8:
        return Number::fromSigned(load<LONGLONG>(s.p));
    case VT_UI8:
        return Number::fromUnsigned(load<ULONGLONG>(s.p));
    case VT_R4:
        return Number::fromReal(load<FLOAT>(s.p));
    case VT_R8:
    case VT_DATE:
        return Number::fromReal(load<DOUBLE>(s.p));
    case VT_BSTR: {
        auto n = parseNumber(com::BstrView(load<BSTR>(s.p)));
        if (!n)
            *hr = DISP_E_TYPEMISMATCH;
        return n;
    }
    default:
        *hr = DISP_E_TYPEMISMATCH;
        return std::nullopt;
    }
}

HRESULT toText(const Source& s, USHORT flags, BSTR* out) {
    std::wstring t;
    switch (s.vt) {
    case VT_EMPTY:
        break;
    case VT_BOOL: {
        bool b = load<VARIANT_BOOL>(s.p) != VARIANT_FALSE;
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            t = b ? L"True" : L"False";
        else
            t = b ? L"-1" : L"0";
        break;
    }
    case VT_R4:
        t = formatReal(load<FLOAT>(s.p), 7);
        break;
    case VT_R8:
        t = formatReal(load<DOUBLE>(s.p), 15);
        break;
    case VT_BSTR: {
        BSTR b = load<BSTR>(s.p);
        *out = b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b))
                 : SysAllocString(L"");
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
    case VT_UI8: {
        HRESULT hr;
        Number n = *numberOf(s, &hr);
        t = n.kind == Number::Signed ? std::to_wstring(n.i) : std::to_wstring(n.u);
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    *out = com::AllocBstr(t);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT toBool(const Source& s, VARIANT_BOOL* out) {
    if (s.vt == VT_BSTR) {
        std::wstring_view t = com::BstrView(load<BSTR>(s.p));
        if (text::EqualsNoCase(t, L"True")) {
            *out = VARIANT_TRUE;
            return S_OK;
        }
        if (text::EqualsNoCase(t, L"False")) {
            *out = VARIANT_FALSE;
            return S_OK;
        }
    }
    HRESULT hr;
    auto n = numberOf(s, &hr);
    if (!n)
        return hr;
    *out = n->isZero() ? VARIANT_FALSE : VARIANT_TRUE;
    return S_OK;
}

// Converts s into a fresh variant r (VT_EMPTY on entry). r owns what it gets.
HRESULT convert(const Source& s, USHORT flags, VARTYPE vt, VARIANT* r) {
    if (s.vt == VT_NULL && vt != VT_NULL && vt != VT_EMPTY)
        return DISP_E_TYPEMISMATCH;
    if (vt == VT_EMPTY) {
        r->vt = VT_EMPTY;
        return S_OK;
    }
    if (vt == VT_NULL) {
        if (s.vt != VT_NULL && s.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        r->vt = VT_NULL;
        return S_OK;
    }
    if ((s.vt & VT_ARRAY) || (vt & VT_ARRAY)) {
        if (s.vt != vt)
            return DISP_E_TYPEMISMATCH;
        HRESULT hr = SafeArrayCopy(load<SAFEARRAY*>(s.p), &r->parray);
        if (SUCCEEDED(hr))
            r->vt = vt;
        return hr;
    }
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (s.vt != VT_UNKNOWN && s.vt != VT_DISPATCH)
            return DISP_E_TYPEMISMATCH;
        IUnknown* p = load<IUnknown*>(s.p);
        if (!p) {
            r->punkVal = nullptr;
        } else if (s.vt == vt) {
            p->AddRef();
            r->punkVal = p;
        } else {
            void* q = nullptr;
            HRESULT hr = p->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &q);
            if (FAILED(hr))
                return hr;
            if (vt == VT_UNKNOWN)
                r->punkVal = static_cast<IUnknown*>(q);
            else
                r->pdispVal = static_cast<IDispatch*>(q);
        }
        r->vt = vt;
        return S_OK;
    }
    if (vt == VT_BSTR) {
        HRESULT hr = toText(s, flags, &r->bstrVal);
        if (SUCCEEDED(hr))
            r->vt = VT_BSTR;
        return hr;
    }
    if (vt == VT_BOOL) {
        HRESULT hr = toBool(s, &r->boolVal);
        if (SUCCEEDED(hr))
            r->vt = VT_BOOL;
        return hr;
    }
    if (s.vt == vt && (vt == VT_ERROR || vt == VT_CY || vt == VT_DECIMAL)) {
        // Carried over as they are; they take no part in conversions here.
        std::memcpy(&r->llVal, s.p, vt == VT_ERROR ? sizeof(HRESULT) : sizeof(LONGLONG));
        r->vt = vt;
        return S_OK;
    }

    if (vt == VT_DATE && s.vt == VT_BSTR) {
        // Date text, not a number of days.
        if (!com::ParseDateText(com::BstrView(load<BSTR>(s.p)), &r->date))
            return DISP_E_TYPEMISMATCH;
        r->vt = VT_DATE;
        return S_OK;
    }

    HRESULT hr;
    auto n = numberOf(s, &hr);
    if (!n)
        return hr;
    switch (vt) {
    case VT_I1: {
        signed char c = 0;
        hr = toInteger(*n, &c);
        r->cVal = static_cast<CHAR>(c);
        break;
    }
    case VT_UI1:
        hr = toInteger(*n, &r->bVal);
        break;
    case VT_I2:
        hr = toInteger(*n, &r->iVal);
        break;
    case VT_UI2:
        hr = toInteger(*n, &r->uiVal);
        break;
    case VT_I4:
        hr = toInteger(*n, &r->lVal);
        break;
    case VT_UI4:
        hr = toInteger(*n, &r->ulVal);
        break;
    case VT_INT:
        hr = toInteger(*n, &r->intVal);
        break;
    case VT_UINT:
        hr = toInteger(*n, &r->uintVal);
        break;
    case VT_I8:
        hr = toInteger(*n, &r->llVal);
        break;
    case VT_UI8:
        hr = toInteger(*n, &r->ullVal);
        break;
    case VT_R4: {
        double d = n->asDouble();
        if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
            return DISP_E_OVERFLOW;
        if (std::isinf(d) && n->kind == Number::Real && s.vt == VT_BSTR)
            return DISP_E_OVERFLOW;
        r->fltVal = static_cast<float>(d);
        break;
    }
    case VT_R8: {
        double d = n->asDouble();
        if (std::isinf(d) && s.vt == VT_BSTR)
            return DISP_E_OVERFLOW;
        r->dblVal = d;
        break;
    }
    case VT_DATE: {
        double d = n->asDouble();
        if (!(d >= kDateMin && d <= kDateMax))
            return DISP_E_OVERFLOW;
        r->date = d;
        break;
    }
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (SUCCEEDED(hr))
        r->vt = vt;
    return hr;
}

} // namespace

void VariantInit(VARIANT* v) {
    if (!v)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v)
        return E_INVALIDARG;
    if (!isValidVariantType(v->vt))
        return DISP_E_BADVARTYPE;
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr;
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (v->punkVal)
                v->punkVal->Release();
        }
    }
    v->vt = VT_EMPTY;
    v->llVal = 0;
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    if (!isValidVariantType(src->vt))
        return DISP_E_BADVARTYPE;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    if (src->vt & VT_BYREF) {
        *dest = *src;
        return S_OK;
    }
    if (src->vt & VT_ARRAY) {
        hr = SafeArrayCopy(src->parray, &dest->parray);
        if (FAILED(hr))
            return hr;
        dest->vt = src->vt;
        return S_OK;
    }
    if (src->vt == VT_BSTR) {
        BSTR b = src->bstrVal;
        dest->bstrVal =
            b ? SysAllocStringByteLen(reinterpret_cast<const char*>(b), SysStringByteLen(b)) : nullptr;
        if (b && !dest->bstrVal)
            return E_OUTOFMEMORY;
        dest->vt = VT_BSTR;
        return S_OK;
    }
    *dest = *src;
    if ((src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) && src->punkVal)
        src->punkVal->AddRef();
    return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, USHORT flags, VARTYPE vt) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!isValidVariantType(src->vt) || (vt & VT_BYREF) || !isValidVariantType(vt) || vt == VT_VARIANT)
        return DISP_E_BADVARTYPE;
    if (src->vt == (VT_BYREF | VT_VARIANT)) {
        if (!src->pvarVal)
            return E_INVALIDARG;
        if (src->pvarVal->vt == (VT_BYREF | VT_VARIANT))
            return DISP_E_BADVARTYPE; // one level of indirection only
        return VariantChangeTypeEx(dest, src->pvarVal, 0, flags, vt);
    }
    Source s{static_cast<VARTYPE>(src->vt & ~VT_BYREF), (src->vt & VT_BYREF)
                                                            ? static_cast<const void*>(src->byref)
                                                            : static_cast<const void*>(&src->llVal)};
    if ((src->vt & VT_BYREF) && !src->byref)
        return E_INVALIDARG;
    VARIANT r;
    VariantInit(&r);
    HRESULT hr;
    if (s.vt == vt && !(src->vt & VT_BYREF)) {
        hr = VariantCopy(&r, src);
    } else {
        hr = convert(s, flags, vt, &r);
    }
    if (FAILED(hr)) {
        VariantClear(&r);
        return hr;
    }
    // Only now may the source go: dest may be src.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&r);
        return hr;
    }
    *dest = r;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt) {
    return VariantChangeTypeEx(dest, src, 0, flags, vt);
}

// ---- CComVariant ----

namespace {
void copyOrError(VARIANT* self, const VARIANT& src) {
    HRESULT hr = VariantCopy(self, &src);
    if (FAILED(hr)) {
        self->vt = VT_ERROR;
        self->scode = hr;
    }
}
} // namespace

CComVariant::CComVariant(const VARIANT& v) {
    VariantInit(this);
    copyOrError(this, v);
}

CComVariant::CComVariant(const CComVariant& v) : tagVARIANT() {
    VariantInit(this);
    copyOrError(this, v);
}

CComVariant::CComVariant(CComVariant&& v) noexcept : tagVARIANT(v) {
    VariantInit(&v);
}

CComVariant::CComVariant(const wchar_t* s) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = SysAllocString(s);
}

CComVariant::CComVariant(std::wstring_view s) {
    VariantInit(this);
    vt = VT_BSTR;
    bstrVal = com::AllocBstr(s);
}

CComVariant::CComVariant(bool b) {
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

CComVariant::CComVariant(int v, VARTYPE type) {
    VariantInit(this);
    vt = type == VT_INT ? VT_INT : VT_I4;
    if (vt == VT_INT)
        intVal = v;
    else
        lVal = v;
}

CComVariant::CComVariant(long v, VARTYPE type) {
    VariantInit(this);
    if (type == VT_ERROR) {
        vt = VT_ERROR;
        scode = static_cast<HRESULT>(v);
    } else {
        vt = VT_I4;
        lVal = static_cast<LONG>(v);
    }
}

CComVariant::CComVariant(unsigned int v, VARTYPE type) {
    VariantInit(this);
    vt = type == VT_UINT ? VT_UINT : VT_UI4;
    if (vt == VT_UINT)
        uintVal = v;
    else
        ulVal = v;
}

CComVariant::CComVariant(unsigned long v, VARTYPE type) {
    VariantInit(this);
    vt = type == VT_UINT ? VT_UINT : VT_UI4;
    if (vt == VT_UINT)
        uintVal = static_cast<UINT>(v);
    else
        ulVal = static_cast<ULONG>(v);
}

CComVariant::CComVariant(long long v) {
    VariantInit(this);
    vt = VT_I8;
    llVal = v;
}

CComVariant::CComVariant(unsigned long long v) {
    VariantInit(this);
    vt = VT_UI8;
    ullVal = v;
}

CComVariant::CComVariant(short v) {
    VariantInit(this);
    vt = VT_I2;
    iVal = v;
}

CComVariant::CComVariant(unsigned short v) {
    VariantInit(this);
    vt = VT_UI2;
    uiVal = v;
}

CComVariant::CComVariant(unsigned char v) {
    VariantInit(this);
    vt = VT_UI1;
    bVal = v;
}

CComVariant::CComVariant(signed char v) {
    VariantInit(this);
    vt = VT_I1;
    cVal = static_cast<CHAR>(v);
}

CComVariant::CComVariant(float v) {
    VariantInit(this);
    vt = VT_R4;
    fltVal = v;
}

CComVariant::CComVariant(double v, VARTYPE type) {
    VariantInit(this);
    vt = type == VT_DATE ? VT_DATE : VT_R8;
    dblVal = v;
}

CComVariant::CComVariant(IUnknown* p) {
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = p;
    if (p)
        p->AddRef();
}

CComVariant::CComVariant(IDispatch* p) {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = p;
    if (p)
        p->AddRef();
}

CComVariant& CComVariant::operator=(const CComVariant& v) {
    if (this != &v)
        copyOrError(this, v);
    return *this;
}

CComVariant& CComVariant::operator=(CComVariant&& v) noexcept {
    if (this != &v) {
        VariantClear(this);
        static_cast<tagVARIANT&>(*this) = v;
        VariantInit(&v);
    }
    return *this;
}

CComVariant& CComVariant::operator=(const VARIANT& v) {
    if (this != &v)
        copyOrError(this, v);
    return *this;
}

HRESULT CComVariant::CopyTo(VARIANT* dest) const {
    if (!dest)
        return E_POINTER;
    return VariantCopy(dest, this);
}

HRESULT CComVariant::Attach(VARIANT* src) {
    if (!src)
        return E_INVALIDARG;
    if (src == this)
        return S_OK;
    HRESULT hr = VariantClear(this);
    if (FAILED(hr))
        return hr;
    static_cast<tagVARIANT&>(*this) = *src;
    src->vt = VT_EMPTY;
    return S_OK;
}

HRESULT CComVariant::Detach(VARIANT* dest) {
    if (!dest)
        return E_POINTER;
    if (dest == this)
        return S_OK;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    *dest = *this;
    vt = VT_EMPTY;
    return S_OK;
}

HRESULT CComVariant::ChangeType(VARTYPE type, const VARIANT* src) {
    return VariantChangeType(this, src ? src : this, 0, type);
}

bool CComVariant::operator==(const CComVariant& o) const {
    if (vt != o.vt)
        return false;
    if (vt & (VT_BYREF | VT_ARRAY))
        return byref == o.byref;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return com::BstrView(bstrVal) == com::BstrView(o.bstrVal);
    case VT_I1:
    case VT_UI1:
        return bVal == o.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return uiVal == o.uiVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
        return ulVal == o.ulVal;
    case VT_R4:
        return fltVal == o.fltVal;
    case VT_R8:
    case VT_DATE:
        return dblVal == o.dblVal;
    default:
        return ullVal == o.ullVal;
    }
}

std::wstring VariantToText(const VARIANT& v) {
    VARIANT t;
    VariantInit(&t);
    HRESULT hr = VariantChangeType(&t, &v, 0, VT_BSTR);
    if (FAILED(hr))
        _com_issue_error(hr);
    std::wstring result(com::BstrView(t.bstrVal));
    VariantClear(&t);
    return result;
}

// ---- stream form ----

ULONG com::VariantStreamValueSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return 2;
    case VT_I4:
    case VT_R4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_I8:
    case VT_UI8:
        return 8;
    default:
        return 0;
    }
}

HRESULT CComVariant::WriteToStream(IStream* stream) const {
    if (!stream)
        return E_POINTER;
    BYTE type[2] = {BYTE(vt), BYTE(vt >> 8)};
    HRESULT hr = stream->Write(type, sizeof type, nullptr);
    if (FAILED(hr))
        return hr;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (punkVal) {
            CComPtr<IPersistStream> persist;
            if (SUCCEEDED(punkVal->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))))
                return OleSaveToStream(persist, stream);
            CComPtr<IPersistStreamInit> persistInit;
            if (SUCCEEDED(
                    punkVal->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persistInit))))
                return OleSaveToStream(persistInit, stream);
        }
        return WriteClassStm(stream, CLSID_NULL);
    }
    if (ULONG size = com::VariantStreamValueSize(vt))
        return stream->Write(&llVal, size, nullptr);
    CComBSTR text;
    if (vt == VT_BSTR) {
        text.m_str = bstrVal; // borrowed for the write only
        hr = text.WriteToStream(stream);
        text.m_str = nullptr;
        return hr;
    }
    CComVariant asText;
    hr = VariantChangeType(&asText, this, VARIANT_NOVALUEPROP, VT_BSTR);
    if (FAILED(hr))
        return hr;
    text.m_str = asText.bstrVal;
    hr = text.WriteToStream(stream);
    text.m_str = nullptr;
    return hr;
}

HRESULT CComVariant::ReadFromStream(IStream* stream, VARTYPE expected) {
    if (!stream)
        return E_POINTER;
    HRESULT hr = VariantClear(this);
    if (FAILED(hr))
        return hr;
    BYTE type[2] = {};
    ULONG got = 0;
    hr = stream->Read(type, sizeof type, &got);
    if (FAILED(hr))
        return hr;
    if (hr != S_OK || got != sizeof type)
        return E_FAIL;
    VARTYPE read = static_cast<VARTYPE>(type[0] | type[1] << 8);
    if (expected != VT_EMPTY && read != expected)
        return E_FAIL;
    if (read == VT_UNKNOWN || read == VT_DISPATCH) {
        IUnknown* object = nullptr;
        hr = OleLoadFromStream(stream, read == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch,
                               reinterpret_cast<void**>(&object));
        if (hr == REGDB_E_CLASSNOTREG)
            hr = S_OK;
        if (FAILED(hr))
            return hr;
        vt = read;
        punkVal = object;
        return S_OK;
    }
    if (ULONG size = com::VariantStreamValueSize(read)) {
        LONGLONG value = 0;
        hr = stream->Read(&value, size, &got);
        if (FAILED(hr))
            return hr;
        if (hr != S_OK || got != size)
            return E_FAIL;
        vt = read;
        llVal = value;
        return S_OK;
    }
    CComBSTR text;
    hr = text.ReadFromStream(stream);
    if (FAILED(hr))
        return hr;
    vt = VT_BSTR;
    bstrVal = text.Detach();
    if (read != VT_BSTR) {
        hr = ChangeType(read);
        if (FAILED(hr)) {
            VariantClear(this);
            return hr;
        }
    }
    return S_OK;
}
