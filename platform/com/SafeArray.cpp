#include "platform/com/Variant.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Bytes per element; 0 for a type an array cannot hold.
ULONG elementSize(VARTYPE vt) {
    switch (vt) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
        return 8;
    case VT_DECIMAL:
        return 16;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

USHORT featuresOf(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return FADF_HAVEVARTYPE | FADF_BSTR;
    case VT_UNKNOWN:
        return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH:
        return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_VARIANT:
        return FADF_HAVEVARTYPE | FADF_VARIANT;
    default:
        return FADF_HAVEVARTYPE;
    }
}

char* elementAt(SAFEARRAY* psa, ULONG offset) {
    return static_cast<char*>(psa->pvData) + size_t(offset) * psa->cbElements;
}

HRESULT offsetOf(SAFEARRAY* psa, const LONG* index, ULONG* offset) {
    long long i = static_cast<long long>(index[0]) - psa->rgsabound[0].lLbound;
    if (i < 0 || i >= static_cast<long long>(psa->rgsabound[0].cElements))
        return DISP_E_BADINDEX;
    *offset = static_cast<ULONG>(i);
    return S_OK;
}

// Frees what the elements own and leaves them zeroed.
void clearElements(SAFEARRAY* psa) {
    ULONG n = psa->rgsabound[0].cElements;
    for (ULONG i = 0; i < n; ++i) {
        char* e = elementAt(psa, i);
        switch (psa->vt) {
        case VT_BSTR:
            SysFreeString(*reinterpret_cast<BSTR*>(e));
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (IUnknown* p = *reinterpret_cast<IUnknown**>(e))
                p->Release();
            break;
        case VT_VARIANT:
            VariantClear(reinterpret_cast<VARIANT*>(e));
            break;
        default:
            return;
        }
    }
    std::memset(psa->pvData, 0, size_t(n) * psa->cbElements);
}

SAFEARRAY* create(VARTYPE vt, LONG lowerBound, ULONG elements) {
    ULONG size = elementSize(vt);
    if (size == 0)
        return nullptr;
    if (elements > std::numeric_limits<size_t>::max() / 2 / size)
        return nullptr;
    auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (!psa)
        return nullptr;
    // Zeroed storage is a valid initial state for every element type: null BSTRs and pointers, VT_EMPTY
    // variants.
    psa->pvData = std::calloc(elements ? elements : 1, size);
    if (!psa->pvData) {
        std::free(psa);
        return nullptr;
    }
    psa->cDims = 1;
    psa->fFeatures = featuresOf(vt);
    psa->cbElements = size;
    psa->cLocks = 0;
    psa->rgsabound[0].cElements = elements;
    psa->rgsabound[0].lLbound = lowerBound;
    psa->vt = vt;
    return psa;
}

bool valid(SAFEARRAY* psa) {
    return psa && psa->cDims == 1;
}

} // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds) {
    if (dims != 1 || !bounds)
        return nullptr;
    return create(vt, bounds[0].lLbound, bounds[0].cElements);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    return create(vt, lowerBound, elements);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa)
        return S_OK;
    if (psa->cDims != 1)
        return E_INVALIDARG;
    if (psa->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    clearElements(psa);
    std::free(psa->pvData);
    std::free(psa);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) {
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa) {
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lbound) {
    if (!valid(psa) || !lbound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *lbound = psa->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* ubound) {
    if (!valid(psa) || !ubound)
        return E_INVALIDARG;
    if (dim != 1)
        return DISP_E_BADINDEX;
    *ubound = static_cast<LONG>(static_cast<long long>(psa->rgsabound[0].lLbound) +
                                psa->rgsabound[0].cElements - 1);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!valid(psa))
        return E_INVALIDARG;
    if (psa->cLocks == 0xFFFF)
        return E_UNEXPECTED; // the count is 16-bit on Windows
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!valid(psa))
        return E_INVALIDARG;
    if (psa->cLocks == 0)
        return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
    if (!valid(psa) || !data)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    *data = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    return SafeArrayUnlock(psa);
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* index, void** element) {
    if (!valid(psa) || !index || !element)
        return E_INVALIDARG;
    ULONG offset;
    HRESULT hr = offsetOf(psa, index, &offset);
    if (FAILED(hr))
        return hr;
    *element = elementAt(psa, offset);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* index, void* value) {
    if (!valid(psa) || !index || !value)
        return E_INVALIDARG;
    ULONG offset;
    HRESULT hr = offsetOf(psa, index, &offset);
    if (FAILED(hr))
        return hr;
    const char* e = elementAt(psa, offset);
    switch (psa->vt) {
    case VT_BSTR: {
        BSTR s = *reinterpret_cast<const BSTR*>(e);
        BSTR copy =
            s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(value) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* p = *reinterpret_cast<IUnknown* const*>(e);
        if (p)
            p->AddRef();
        *static_cast<IUnknown**>(value) = p;
        return S_OK;
    }
    case VT_VARIANT: {
        // The destination is taken as uninitialised, as Windows does: its old value is not cleared.
        auto* dest = static_cast<VARIANT*>(value);
        VariantInit(dest);
        return VariantCopy(dest, reinterpret_cast<const VARIANT*>(e));
    }
    default:
        std::memcpy(value, e, psa->cbElements);
        return S_OK;
    }
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* index, void* value) {
    if (!valid(psa) || !index)
        return E_INVALIDARG;
    ULONG offset;
    HRESULT hr = offsetOf(psa, index, &offset);
    if (FAILED(hr))
        return hr;
    char* e = elementAt(psa, offset);
    switch (psa->vt) {
    case VT_BSTR: {
        // The BSTR itself is passed, not its address.
        BSTR s = static_cast<BSTR>(value);
        BSTR copy =
            s ? SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s)) : nullptr;
        if (s && !copy)
            return E_OUTOFMEMORY;
        SysFreeString(*reinterpret_cast<BSTR*>(e));
        *reinterpret_cast<BSTR*>(e) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        auto* p = static_cast<IUnknown*>(value);
        if (p)
            p->AddRef();
        if (IUnknown* old = *reinterpret_cast<IUnknown**>(e))
            old->Release();
        *reinterpret_cast<IUnknown**>(e) = p;
        return S_OK;
    }
    case VT_VARIANT:
        if (!value)
            return E_INVALIDARG;
        return VariantCopy(reinterpret_cast<VARIANT*>(e), static_cast<const VARIANT*>(value));
    default:
        if (!value)
            return E_INVALIDARG;
        std::memcpy(e, value, psa->cbElements);
        return S_OK;
    }
}

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    if (!psa)
        return S_OK;
    if (psa->cDims != 1)
        return E_INVALIDARG;
    SAFEARRAY* copy = create(psa->vt, psa->rgsabound[0].lLbound, psa->rgsabound[0].cElements);
    if (!copy)
        return E_OUTOFMEMORY;
    ULONG n = psa->rgsabound[0].cElements;
    for (ULONG i = 0; i < n; ++i) {
        const char* from = elementAt(psa, i);
        char* to = elementAt(copy, i);
        switch (psa->vt) {
        case VT_BSTR: {
            BSTR s = *reinterpret_cast<const BSTR*>(from);
            if (s) {
                BSTR c = SysAllocStringByteLen(reinterpret_cast<const char*>(s), SysStringByteLen(s));
                if (!c) {
                    SafeArrayDestroy(copy);
                    return E_OUTOFMEMORY;
                }
                *reinterpret_cast<BSTR*>(to) = c;
            }
            break;
        }
        case VT_UNKNOWN:
        case VT_DISPATCH: {
            IUnknown* p = *reinterpret_cast<IUnknown* const*>(from);
            if (p)
                p->AddRef();
            *reinterpret_cast<IUnknown**>(to) = p;
            break;
        }
        case VT_VARIANT: {
            HRESULT hr = VariantCopy(reinterpret_cast<VARIANT*>(to), reinterpret_cast<const VARIANT*>(from));
            if (FAILED(hr)) {
                SafeArrayDestroy(copy);
                return hr;
            }
            break;
        }
        default:
            std::memcpy(to, from, size_t(n) * psa->cbElements);
            i = n;
            break;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
    if (!valid(psa) || !vt)
        return E_INVALIDARG;
    *vt = psa->vt;
    return S_OK;
}
