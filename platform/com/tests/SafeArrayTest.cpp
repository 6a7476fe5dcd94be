#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

class CPlain : public CComObjectBase<CPlain, IUnknown> {};

struct ArrayDeleter {
    void operator()(SAFEARRAY* psa) const { EXPECT_EQ(SafeArrayDestroy(psa), S_OK); }
};
using ArrayPtr = std::unique_ptr<SAFEARRAY, ArrayDeleter>;

} // namespace

TEST(SafeArray, ShapeAndBounds) {
    SAFEARRAYBOUND bound{4, -2};
    ArrayPtr a(SafeArrayCreate(VT_I4, 1, &bound));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SafeArrayGetDim(a.get()), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(a.get()), 4u);
    LONG lo = 0, hi = 0;
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 1, &lo), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 1, &hi), S_OK);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 0, &lo), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetUBound(a.get(), 2, &hi), DISP_E_BADINDEX);
    EXPECT_EQ(SafeArrayGetLBound(nullptr, 1, &lo), E_INVALIDARG);
    VARTYPE vt = VT_EMPTY;
    EXPECT_EQ(SafeArrayGetVartype(a.get(), &vt), S_OK);
    EXPECT_EQ(vt, VT_I4);
}

TEST(SafeArray, ElementSizesAndRejectedTypes) {
    struct Case {
        VARTYPE vt;
        UINT size;
    } cases[] = {{VT_UI1, 1},
                 {VT_I1, 1},
                 {VT_I2, 2},
                 {VT_BOOL, 2},
                 {VT_I4, 4},
                 {VT_R4, 4},
                 {VT_ERROR, 4},
                 {VT_R8, 8},
                 {VT_I8, 8},
                 {VT_DATE, 8},
                 {VT_BSTR, sizeof(BSTR)},
                 {VT_UNKNOWN, sizeof(void*)},
                 {VT_VARIANT, sizeof(VARIANT)}};
    for (const Case& c : cases) {
        ArrayPtr a(SafeArrayCreateVector(c.vt, 0, 3));
        ASSERT_NE(a, nullptr) << c.vt;
        EXPECT_EQ(SafeArrayGetElemsize(a.get()), c.size) << c.vt;
    }
    EXPECT_EQ(SafeArrayCreateVector(VT_EMPTY, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I4, 2, bounds), nullptr);
    EXPECT_EQ(SafeArrayCreate(VT_I4, 0, bounds), nullptr);
}

TEST(SafeArray, EmptyArray) {
    ArrayPtr a(SafeArrayCreateVector(VT_UI1, 5, 0));
    ASSERT_NE(a, nullptr);
    LONG lo = 0, hi = 0;
    SafeArrayGetLBound(a.get(), 1, &lo);
    SafeArrayGetUBound(a.get(), 1, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 4);
    LONG i = 5;
    BYTE b = 0;
    EXPECT_EQ(SafeArrayGetElement(a.get(), &i, &b), DISP_E_BADINDEX);
    void* data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(a.get(), &data), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a.get()), S_OK);
}

TEST(SafeArray, LocksBlockDestroy) {
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, 3);
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a, &first), S_OK);
    ASSERT_EQ(SafeArrayAccessData(a, &second), S_OK);
    EXPECT_EQ(first, second);
    EXPECT_EQ(a->cLocks, 2u);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(SafeArrayUnaccessData(a), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(a), E_UNEXPECTED);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
}

TEST(SafeArray, ElementsByIndexFromTheLowerBound) {
    ArrayPtr a(SafeArrayCreateVector(VT_I4, 1, 3));
    for (LONG i = 1; i <= 3; ++i) {
        LONG value = i * 10;
        ASSERT_EQ(SafeArrayPutElement(a.get(), &i, &value), S_OK);
    }
    for (LONG bad : {0, 4, -1}) {
        LONG value = 0;
        EXPECT_EQ(SafeArrayGetElement(a.get(), &bad, &value), DISP_E_BADINDEX) << bad;
        EXPECT_EQ(SafeArrayPutElement(a.get(), &bad, &value), DISP_E_BADINDEX) << bad;
    }
    LONG* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(a.get(), reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 10);
    EXPECT_EQ(data[2], 30);
    SafeArrayUnaccessData(a.get());
    LONG i = 2, value = 0;
    ASSERT_EQ(SafeArrayGetElement(a.get(), &i, &value), S_OK);
    EXPECT_EQ(value, 20);
}

TEST(SafeArray, BstrAndVariantElementsAreCopiedAndOwned) {
    ArrayPtr strings(SafeArrayCreateVector(VT_BSTR, 0, 2));
    LONG i = 0;
    {
        CComBSTR s(L"first");
        ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, s.m_str), S_OK); // the BSTR itself, copied
        ASSERT_EQ(SafeArrayPutElement(strings.get(), &i, s.m_str), S_OK); // replacing frees the old copy
    }
    CComBSTR got;
    ASSERT_EQ(SafeArrayGetElement(strings.get(), &i, &got), S_OK);
    EXPECT_EQ(got.str(), L"first");
    LONG j = 1;
    CComBSTR unset;
    ASSERT_EQ(SafeArrayGetElement(strings.get(), &j, &unset), S_OK);
    EXPECT_EQ(unset.m_str, nullptr);

    ArrayPtr variants(SafeArrayCreateVector(VT_VARIANT, 0, 2));
    CComVariant v(L"in a variant");
    ASSERT_EQ(SafeArrayPutElement(variants.get(), &i, &v), S_OK);
    VARIANT out; // taken as uninitialised
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(SafeArrayGetElement(variants.get(), &i, &out), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_NE(out.bstrVal, v.bstrVal);
    EXPECT_EQ(com::BstrView(out.bstrVal), L"in a variant");
    VariantClear(&out);
    ASSERT_EQ(SafeArrayGetElement(variants.get(), &j, &out), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

TEST(SafeArray, InterfaceElementsHoldReferences) {
    CComPtr<CPlain> object = CPlain::Create();
    SAFEARRAY* a = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    LONG i = 0;
    ASSERT_EQ(SafeArrayPutElement(a, &i, static_cast<IUnknown*>(object)), S_OK);
    EXPECT_EQ(object->RefCountForTest(), 2);
    {
        CComPtr<IUnknown> got;
        ASSERT_EQ(SafeArrayGetElement(a, &i, &got), S_OK);
        EXPECT_EQ(got.p, static_cast<IUnknown*>(object));
        EXPECT_EQ(object->RefCountForTest(), 3);
    }
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(a, &copy), S_OK);
    EXPECT_EQ(object->RefCountForTest(), 3);
    ASSERT_EQ(SafeArrayDestroy(a), S_OK);
    ASSERT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(object->RefCountForTest(), 1);
}

TEST(SafeArray, CopyIsDeep) {
    ArrayPtr bytes(SafeArrayCreateVector(VT_UI1, 3, 4));
    BYTE* data = nullptr;
    SafeArrayAccessData(bytes.get(), reinterpret_cast<void**>(&data));
    std::memcpy(data, "\x01\x02\x03\x04", 4);
    SafeArrayUnaccessData(bytes.get());
    SAFEARRAY* raw = nullptr;
    ASSERT_EQ(SafeArrayCopy(bytes.get(), &raw), S_OK);
    ArrayPtr copy(raw);
    EXPECT_NE(copy->pvData, bytes->pvData);
    EXPECT_EQ(std::memcmp(copy->pvData, "\x01\x02\x03\x04", 4), 0);
    LONG lo = 0;
    SafeArrayGetLBound(copy.get(), 1, &lo);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(copy->cLocks, 0u);

    ArrayPtr strings(SafeArrayCreateVector(VT_BSTR, 0, 1));
    LONG i = 0;
    CComBSTR s(L"copied");
    SafeArrayPutElement(strings.get(), &i, s.m_str);
    ASSERT_EQ(SafeArrayCopy(strings.get(), &raw), S_OK);
    ArrayPtr stringsCopy(raw);
    BSTR a = static_cast<BSTR*>(strings->pvData)[0];
    BSTR b = static_cast<BSTR*>(stringsCopy->pvData)[0];
    EXPECT_NE(a, b);
    EXPECT_EQ(com::BstrView(b), L"copied");

    SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(SafeArrayCopy(nullptr, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST(SafeArray, OnlyOneDimension) {
    ArrayPtr a(SafeArrayCreateVector(VT_I4, 0, 2));
    a->cDims = 2; // a descriptor this platform cannot make
    LONG lo = 0, i = 0, v = 0;
    void* data = nullptr;
    VARTYPE vt;
    EXPECT_EQ(SafeArrayGetLBound(a.get(), 1, &lo), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetElement(a.get(), &i, &v), E_INVALIDARG);
    EXPECT_EQ(SafeArrayAccessData(a.get(), &data), E_INVALIDARG);
    EXPECT_EQ(SafeArrayGetVartype(a.get(), &vt), E_INVALIDARG);
    EXPECT_EQ(SafeArrayDestroy(a.get()), E_INVALIDARG);
    a->cDims = 1;
}
