// VARIANT and SAFEARRAY with the Windows layout of the fields the system uses, and the Variant*
// and SafeArray* functions with their documented results.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

#include <string>

using VARTYPE = USHORT;
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
using LPSAFEARRAYBOUND = SAFEARRAYBOUND*;

// One-dimensional arrays only (cDims is 1); pvData holds cElements * cbElements bytes.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
    VARTYPE vt; // element type (VT_UI1, VT_I4, VT_BSTR, VT_VARIANT, VT_UNKNOWN ...)
};
using LPSAFEARRAY = SAFEARRAY*;

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        tagVARIANT* pvarVal;
        void* byref;
    };
};
using VARIANT = tagVARIANT;
using VARIANTARG = tagVARIANT;
using LPVARIANT = VARIANT*;

#define V_VT(v) ((v)->vt)
#define V_BSTR(v) ((v)->bstrVal)
#define V_I4(v) ((v)->lVal)
#define V_I2(v) ((v)->iVal)
#define V_UI1(v) ((v)->bVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Flags accepted and ignored except VARIANT_ALPHABOOL (bool to text as "True"/"False" instead of "-1"/"0").
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;
// Conversions between text, numbers and bool with the documented results: VT_NULL to anything but
// VT_NULL/VT_EMPTY fails with DISP_E_TYPEMISMATCH, a number out of the target's range with
// DISP_E_OVERFLOW, unparsable text with DISP_E_TYPEMISMATCH. Numbers to text use the C locale;
// text to VT_DATE reads com::ParseDateText's forms.
// dest may equal src.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);

// DATE (days since 30 December 1899, the fraction the time of day, also after midnight for days
// before it) to and from SYSTEMTIME, to the second; FALSE outside the years 100 to 9999.
INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime);
INT SystemTimeToVariantTime(SYSTEMTIME* lpSystemTime, DOUBLE* pvtime);
namespace com {
// Text to DATE as VariantChangeType reads it: "yyyy-mm-dd" (optionally " hh:mm[:ss]" or
// "Thh:mm[:ss]") or the user's short date; false for anything else or an impossible date.
bool ParseDateText(std::wstring_view text, DATE* out);
} // namespace com

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* psa);
UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lbound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* ubound);
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* index, void* value);
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* index, void* value);
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
// Lock count as AccessData keeps it, without handing out the data; Unlock of an unlocked array is
// E_UNEXPECTED.
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa);
// Address of one element inside the data (no copy, no lock).
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* index, void** element);

// fFeatures flags the array functions set.
constexpr USHORT FADF_AUTO = 0x0001;
constexpr USHORT FADF_STATIC = 0x0002;
constexpr USHORT FADF_EMBEDDED = 0x0004;
constexpr USHORT FADF_FIXEDSIZE = 0x0010;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
constexpr USHORT FADF_BSTR = 0x0100;
constexpr USHORT FADF_UNKNOWN = 0x0200;
constexpr USHORT FADF_DISPATCH = 0x0400;
constexpr USHORT FADF_VARIANT = 0x0800;

// Owner of one VARIANT (cleared on destruction), with typed constructors.
class CComVariant : public tagVARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v);
    CComVariant(const CComVariant& v);
    CComVariant(CComVariant&& v) noexcept;
    CComVariant(const wchar_t* s);
    CComVariant(std::wstring_view s);
    CComVariant(const std::wstring& s) : CComVariant(std::wstring_view(s)) {}
    CComVariant(bool b);
    CComVariant(int v, VARTYPE type = VT_I4);
    CComVariant(long v, VARTYPE type = VT_I4);
    CComVariant(unsigned int v, VARTYPE type = VT_UI4);
    CComVariant(unsigned long v, VARTYPE type = VT_UI4);
    CComVariant(long long v);
    CComVariant(unsigned long long v);
    CComVariant(short v);
    CComVariant(unsigned short v);
    CComVariant(unsigned char v);
    CComVariant(signed char v);
    CComVariant(float v);
    CComVariant(double v, VARTYPE type = VT_R8);
    CComVariant(IUnknown* p);
    CComVariant(IDispatch* p);
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v);
    CComVariant& operator=(CComVariant&& v) noexcept;
    CComVariant& operator=(const VARIANT& v);

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    HRESULT CopyTo(VARIANT* dest) const;
    HRESULT Attach(VARIANT* src); // takes the value, leaves src VT_EMPTY
    HRESULT Detach(VARIANT* dest);
    HRESULT ChangeType(VARTYPE vt, const VARIANT* src = nullptr);
    bool operator==(const CComVariant& o) const;
    // Stream form: the VARTYPE (16-bit little-endian), then 1, 2, 4 or 8 value bytes for the
    // fixed-size types, an object through OleSaveToStream (a null class id for a null object or
    // one without IPersistStream/IPersistStreamInit) for VT_UNKNOWN/VT_DISPATCH, and for every
    // other type the value as text in the CComBSTR stream form. Reading converts text back to the
    // VARTYPE read; an object of an unregistered class reads as null without error.
    HRESULT WriteToStream(IStream* stream) const;
    HRESULT ReadFromStream(IStream* stream, VARTYPE expected = VT_EMPTY);
};

// The value as text (VariantChangeType to VT_BSTR); throws _com_error on failure.
std::wstring VariantToText(const VARIANT& v);
