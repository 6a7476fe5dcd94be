#include "platform/com/ComUtil.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

class CPlain : public CComObjectBase<CPlain, IUnknown> {};
class CDispatchable : public CComObjectBase<CDispatchable, IDispatch> {};

CComVariant text(const wchar_t* s) {
    return CComVariant(s);
}

std::wstring asText(const VARIANT& v, USHORT flags = 0) {
    CComVariant out;
    HRESULT hr = VariantChangeType(&out, &v, flags, VT_BSTR);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    return SUCCEEDED(hr) ? std::wstring(com::BstrView(out.bstrVal)) : L"<failed>";
}

} // namespace

TEST(Variant, RealsToTextUseTheShortestWindowsForm) {
    struct Case {
        double value;
        const wchar_t* expected;
    } cases[] = {
        {0.1, L"0.1"},
        {1e20, L"1E+20"},
        {-2.5, L"-2.5"},
        {0.0, L"0"},
        {-0.0, L"0"},
        {100.0, L"100"},
        {1.0 / 3, L"0.333333333333333"},
        {123456789012345.0, L"123456789012345"},
        {1234567890123456.0, L"1.23456789012346E+15"},
        {0.0001, L"0.0001"},
        {0.00001, L"1E-05"},
        {1.5e-300, L"1.5E-300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(asText(CComVariant(c.value)), c.expected);
    }
    EXPECT_EQ(asText(CComVariant(0.1f)), L"0.1");
    EXPECT_EQ(asText(CComVariant(1.0f / 3)), L"0.3333333");
    EXPECT_EQ(asText(CComVariant(16777216.0f)), L"1.677722E+07");
}

TEST(Variant, IntegersAndBoolsToText) {
    EXPECT_EQ(asText(CComVariant(-42)), L"-42");
    EXPECT_EQ(asText(CComVariant(4294967295u)), L"4294967295");
    EXPECT_EQ(asText(CComVariant(static_cast<signed char>(-5))), L"-5");
    EXPECT_EQ(asText(CComVariant(static_cast<unsigned char>(200))), L"200");
    EXPECT_EQ(asText(CComVariant(-9223372036854775807LL - 1)), L"-9223372036854775808");
    EXPECT_EQ(asText(CComVariant(true)), L"-1");
    EXPECT_EQ(asText(CComVariant(false)), L"0");
    EXPECT_EQ(asText(CComVariant(true), VARIANT_ALPHABOOL), L"True");
    EXPECT_EQ(asText(CComVariant(false), VARIANT_ALPHABOOL), L"False");
}

TEST(Variant, TextToNumbers) {
    struct Case {
        const wchar_t* text;
        VARTYPE vt;
        HRESULT hr;
        double value;
    } cases[] = {
        {L" 42 ", VT_I4, S_OK, 42},
        {L"\t-7", VT_I2, S_OK, -7},
        {L"+3", VT_UI1, S_OK, 3},
        {L"2.5", VT_I4, S_OK, 2}, // half to even
        {L"3.5", VT_I4, S_OK, 4},
        {L"-2.5", VT_I4, S_OK, -2},
        {L"1e3", VT_I4, S_OK, 1000},
        {L".5", VT_R8, S_OK, 0.5},
        {L"1.", VT_R8, S_OK, 1},
        {L" 1.25E-2 ", VT_R8, S_OK, 0.0125},
        {L"-1.5", VT_R4, S_OK, -1.5},
        {L"255", VT_UI1, S_OK, 255},
        {L"256", VT_UI1, DISP_E_OVERFLOW, 0},
        {L"-1", VT_UI4, DISP_E_OVERFLOW, 0},
        {L"32768", VT_I2, DISP_E_OVERFLOW, 0},
        {L"1e400", VT_R8, DISP_E_OVERFLOW, 0},
        {L"1e39", VT_R4, DISP_E_OVERFLOW, 0},
        {L"18446744073709551616", VT_UI8, DISP_E_OVERFLOW, 0},
        {L"", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"   ", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"abc", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"1 2", VT_I4, DISP_E_TYPEMISMATCH, 0},
        {L"12abc", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {L".", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {L"1e", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {L"1,5", VT_R8, DISP_E_TYPEMISMATCH, 0},
        {L"--1", VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' to " << c.vt);
        CComVariant src = text(c.text);
        CComVariant out;
        ASSERT_EQ(VariantChangeType(&out, &src, 0, c.vt), c.hr);
        if (c.hr != S_OK) {
            EXPECT_EQ(out.vt, VT_EMPTY); // a failed conversion leaves dest alone
            continue;
        }
        ASSERT_EQ(out.vt, c.vt);
        CComVariant asDouble;
        ASSERT_EQ(VariantChangeType(&asDouble, &out, 0, VT_R8), S_OK);
        EXPECT_DOUBLE_EQ(asDouble.dblVal, c.value);
    }
}

TEST(Variant, SixtyFourBitTextIsExact) {
    CComVariant big = text(L"9223372036854775807");
    ASSERT_EQ(big.ChangeType(VT_I8), S_OK);
    EXPECT_EQ(big.llVal, 9223372036854775807LL);
    CComVariant ubig = text(L"18446744073709551615");
    ASSERT_EQ(ubig.ChangeType(VT_UI8), S_OK);
    EXPECT_EQ(ubig.ullVal, 18446744073709551615ULL);
    CComVariant low = text(L"-9223372036854775808");
    ASSERT_EQ(low.ChangeType(VT_I8), S_OK);
    EXPECT_EQ(low.llVal, -9223372036854775807LL - 1);
}

TEST(Variant, NumbersBetweenTypes) {
    struct Case {
        CComVariant src;
        VARTYPE vt;
        HRESULT hr;
        long long value;
    } cases[] = {
        {CComVariant(2.5), VT_I4, S_OK, 2},
        {CComVariant(3.5), VT_I4, S_OK, 4},
        {CComVariant(-0.5), VT_I4, S_OK, 0},
        {CComVariant(-1.5), VT_I4, S_OK, -2},
        {CComVariant(0.5f), VT_UI1, S_OK, 0},
        {CComVariant(127.4), VT_I1, S_OK, 127},
        {CComVariant(127.5), VT_I1, DISP_E_OVERFLOW, 0},
        {CComVariant(-128.5), VT_I1, S_OK, -128},
        {CComVariant(2147483647.4), VT_I4, S_OK, 2147483647},
        {CComVariant(2147483647.5), VT_I4, DISP_E_OVERFLOW, 0},
        {CComVariant(9.3e18), VT_I8, DISP_E_OVERFLOW, 0},
        {CComVariant(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
        {CComVariant(70000), VT_I2, DISP_E_OVERFLOW, 0},
        {CComVariant(-1), VT_UI1, DISP_E_OVERFLOW, 0},
        {CComVariant(-1), VT_UI8, DISP_E_OVERFLOW, 0},
        {CComVariant(4294967295u), VT_I4, DISP_E_OVERFLOW, 0},
        {CComVariant(4294967295u), VT_I8, S_OK, 4294967295LL},
        {CComVariant(static_cast<unsigned short>(65535)), VT_I2, DISP_E_OVERFLOW, 0},
        {CComVariant(true), VT_I4, S_OK, -1},
        {CComVariant(false), VT_UI1, S_OK, 0},
        {CComVariant(300), VT_UI1, DISP_E_OVERFLOW, 0},
        {CComVariant(), VT_I4, S_OK, 0},
        {CComVariant(), VT_R8, S_OK, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.src.vt << " to " << c.vt << " expecting " << c.value);
        CComVariant out;
        ASSERT_EQ(VariantChangeType(&out, &c.src, 0, c.vt), c.hr);
        if (c.hr != S_OK)
            continue;
        ASSERT_EQ(out.vt, c.vt);
        CComVariant wide;
        ASSERT_EQ(VariantChangeType(&wide, &out, 0, VT_I8), S_OK);
        EXPECT_EQ(wide.llVal, c.value);
    }

    CComVariant r4, huge(1e300), quarter(0.25);
    EXPECT_EQ(VariantChangeType(&r4, &huge, 0, VT_R4), DISP_E_OVERFLOW);
    EXPECT_EQ(VariantChangeType(&r4, &quarter, 0, VT_R4), S_OK);
    EXPECT_EQ(r4.fltVal, 0.25f);
}

TEST(Variant, ToAndFromBool) {
    struct Case {
        CComVariant src;
        HRESULT hr;
        VARIANT_BOOL value;
    } cases[] = {
        {text(L"True"), S_OK, VARIANT_TRUE},     {text(L"true"), S_OK, VARIANT_TRUE},
        {text(L"FALSE"), S_OK, VARIANT_FALSE},   {text(L"0"), S_OK, VARIANT_FALSE},
        {text(L"-1"), S_OK, VARIANT_TRUE},       {text(L" 5 "), S_OK, VARIANT_TRUE},
        {text(L"0.0"), S_OK, VARIANT_FALSE},     {text(L"yes"), DISP_E_TYPEMISMATCH, 0},
        {text(L""), DISP_E_TYPEMISMATCH, 0},     {CComVariant(2), S_OK, VARIANT_TRUE},
        {CComVariant(0.0), S_OK, VARIANT_FALSE}, {CComVariant(), S_OK, VARIANT_FALSE},
    };
    for (const Case& c : cases) {
        CComVariant out;
        ASSERT_EQ(VariantChangeType(&out, &c.src, 0, VT_BOOL), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(out.vt, VT_BOOL);
            EXPECT_EQ(out.boolVal, c.value);
        }
    }
}

TEST(Variant, NullAndEmpty) {
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    CComVariant out;
    for (VARTYPE vt : {VT_I4, VT_BSTR, VT_BOOL, VT_R8, VT_UI1})
        EXPECT_EQ(VariantChangeType(&out, &null, 0, vt), DISP_E_TYPEMISMATCH) << vt;
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_NULL), S_OK);
    EXPECT_EQ(out.vt, VT_NULL);
    EXPECT_EQ(VariantChangeType(&out, &null, 0, VT_EMPTY), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY);

    CComVariant empty;
    ASSERT_EQ(VariantChangeType(&out, &empty, 0, VT_BSTR), S_OK);
    EXPECT_NE(out.bstrVal, nullptr); // an empty text, not a null one
    EXPECT_EQ(SysStringLen(out.bstrVal), 0u);
    CComVariant five(5);
    EXPECT_EQ(VariantChangeType(&out, &five, 0, VT_NULL), DISP_E_TYPEMISMATCH);
}

TEST(Variant, InPlaceConversionFreesTheOldValue) {
    CComVariant v = text(L" 12 ");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 12);
    ASSERT_EQ(v.ChangeType(VT_BSTR), S_OK);
    EXPECT_EQ(com::BstrView(v.bstrVal), L"12");
    CComVariant keep = text(L"x");
    EXPECT_EQ(keep.ChangeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(keep.vt, VT_BSTR); // failure leaves the value
    EXPECT_EQ(com::BstrView(keep.bstrVal), L"x");
}

TEST(Variant, ByRefSourcesAreRead) {
    LONG value = 77;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.byref = &value;
    EXPECT_EQ(asText(ref), L"77");
    CComVariant copy;
    ASSERT_EQ(VariantChangeType(&copy, &ref, 0, VT_I4), S_OK);
    EXPECT_EQ(copy.vt, VT_I4);
    EXPECT_EQ(copy.lVal, 77);
    EXPECT_EQ(VariantClear(&ref), S_OK); // frees nothing
    EXPECT_EQ(value, 77);
}

TEST(Variant, InterfacesConvertByQueryInterface) {
    CComPtr<CDispatchable> object = CDispatchable::Create();
    {
        CComVariant unk(static_cast<IUnknown*>(static_cast<IDispatch*>(object)));
        EXPECT_EQ(object->RefCountForTest(), 2);
        CComVariant disp;
        ASSERT_EQ(VariantChangeType(&disp, &unk, 0, VT_DISPATCH), S_OK);
        EXPECT_EQ(disp.vt, VT_DISPATCH);
        EXPECT_EQ(disp.pdispVal, static_cast<IDispatch*>(object));
        EXPECT_EQ(object->RefCountForTest(), 3);
        EXPECT_EQ(VariantChangeType(&disp, &unk, 0, VT_I4), DISP_E_TYPEMISMATCH);

        CComVariant copy;
        ASSERT_EQ(VariantCopy(&copy, &disp), S_OK);
        EXPECT_EQ(object->RefCountForTest(), 4);
    }
    EXPECT_EQ(object->RefCountForTest(), 1);

    CComPtr<CPlain> plain = CPlain::Create();
    CComVariant unk(static_cast<IUnknown*>(plain));
    CComVariant disp;
    EXPECT_EQ(VariantChangeType(&disp, &unk, 0, VT_DISPATCH), E_NOINTERFACE);
    EXPECT_EQ(disp.vt, VT_EMPTY);
}

TEST(Variant, ClearAndCopyOwnership) {
    CComVariant s = text(L"deep");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &s), S_OK);
    EXPECT_NE(copy.bstrVal, s.bstrVal);
    EXPECT_EQ(com::BstrView(copy.bstrVal), L"deep");
    ASSERT_EQ(VariantCopy(&copy, &copy), S_OK); // self-copy keeps the value
    EXPECT_EQ(com::BstrView(copy.bstrVal), L"deep");
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(copy.vt, VT_EMPTY);

    VARIANT arr;
    VariantInit(&arr);
    arr.vt = VT_ARRAY | VT_BSTR;
    arr.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 1;
    ASSERT_EQ(SafeArrayPutElement(arr.parray, &i, s.bstrVal), S_OK);
    VARIANT arrCopy;
    VariantInit(&arrCopy);
    ASSERT_EQ(VariantCopy(&arrCopy, &arr), S_OK);
    EXPECT_NE(arrCopy.parray, arr.parray);
    BSTR got = nullptr;
    ASSERT_EQ(SafeArrayGetElement(arrCopy.parray, &i, &got), S_OK);
    EXPECT_EQ(com::BstrView(got), L"deep");
    SysFreeString(got);

    void* data;
    ASSERT_EQ(SafeArrayAccessData(arr.parray, &data), S_OK);
    EXPECT_EQ(VariantClear(&arr), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(arr.vt, VT_ARRAY | VT_BSTR);
    SafeArrayUnaccessData(arr.parray);
    EXPECT_EQ(VariantClear(&arr), S_OK);
    EXPECT_EQ(VariantClear(&arrCopy), S_OK);

    VARIANT bad;
    VariantInit(&bad);
    bad.vt = 0x0FFF;
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(&copy, &s, 0, 0x0FFF), DISP_E_BADVARTYPE);
}

TEST(CComVariant, ConstructorsPickTheTypes) {
    EXPECT_EQ(CComVariant(1).vt, VT_I4);
    EXPECT_EQ(CComVariant(1, VT_INT).vt, VT_INT);
    EXPECT_EQ(CComVariant(1L, VT_ERROR).vt, VT_ERROR);
    EXPECT_EQ(CComVariant(1u).vt, VT_UI4);
    EXPECT_EQ(CComVariant(1LL).vt, VT_I8);
    EXPECT_EQ(CComVariant(1ULL).vt, VT_UI8);
    EXPECT_EQ(CComVariant(short(1)).vt, VT_I2);
    EXPECT_EQ(CComVariant(static_cast<unsigned short>(1)).vt, VT_UI2);
    EXPECT_EQ(CComVariant(1.0f).vt, VT_R4);
    EXPECT_EQ(CComVariant(1.0, VT_DATE).vt, VT_DATE);
    CComVariant b(true);
    EXPECT_EQ(b.vt, VT_BOOL);
    EXPECT_EQ(b.boolVal, VARIANT_TRUE);
    CComVariant s(std::wstring(L"w"));
    EXPECT_EQ(s.vt, VT_BSTR);
    CComVariant n(static_cast<const wchar_t*>(nullptr));
    EXPECT_EQ(n.vt, VT_BSTR);
    EXPECT_EQ(n.bstrVal, nullptr);
}

TEST(CComVariant, CopyMoveAttachDetachAndEquality) {
    CComVariant a(L"one");
    CComVariant b = a;
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == CComVariant(L"two"));
    EXPECT_FALSE(CComVariant(1) == CComVariant(1u)); // types differ
    EXPECT_TRUE(CComVariant(2.5) == CComVariant(2.5));
    EXPECT_TRUE(CComVariant() == CComVariant());

    CComVariant moved(std::move(b));
    EXPECT_EQ(b.vt, VT_EMPTY);
    EXPECT_TRUE(moved == a);

    VARIANT raw;
    VariantInit(&raw);
    ASSERT_EQ(moved.Detach(&raw), S_OK);
    EXPECT_EQ(moved.vt, VT_EMPTY);
    EXPECT_EQ(raw.vt, VT_BSTR);
    CComVariant owner;
    ASSERT_EQ(owner.Attach(&raw), S_OK);
    EXPECT_EQ(raw.vt, VT_EMPTY);
    EXPECT_TRUE(owner == a);

    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(owner.CopyTo(&out), S_OK);
    EXPECT_EQ(com::BstrView(out.bstrVal), L"one");
    VariantClear(&out);
    EXPECT_EQ(owner.CopyTo(nullptr), E_POINTER);

    CComVariant target(5);
    ASSERT_EQ(target.ChangeType(VT_BSTR, &a), S_OK);
    EXPECT_EQ(com::BstrView(target.bstrVal), L"one");
}

TEST(Variant, ToTextThrowsComError) {
    EXPECT_EQ(VariantToText(CComVariant(1.5)), L"1.5");
    EXPECT_EQ(VariantToText(CComVariant(true)), L"-1");
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    try {
        VariantToText(null);
        FAIL();
    } catch (const _com_error& e) {
        EXPECT_EQ(e.Error(), DISP_E_TYPEMISMATCH);
    }
}

namespace {
std::string streamBytes(IStream* s) {
    STATSTG stat;
    s->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    s->Read(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return bytes;
}
} // namespace

TEST(VariantStreamForm, BytesByType) {
    struct Case {
        CComVariant value;
        std::string bytes;
    } cases[] = {
        {CComVariant(5), std::string("\x03\x00\x05\x00\x00\x00", 6)},
        {CComVariant(static_cast<unsigned char>(0xAB)), std::string("\x11\x00\xAB", 3)},
        {CComVariant(true), std::string("\x0B\x00\xFF\xFF", 4)},
        {CComVariant(1.0), std::string("\x05\x00\x00\x00\x00\x00\x00\x00\xF0\x3F", 10)},
        {CComVariant(L"ab"), std::string("\x08\x00\x06\x00\x00\x00"
                                         "a\0b\0\0\0",
                                         12)},
        {CComVariant(static_cast<const wchar_t*>(nullptr)), std::string("\x08\x00\x00\x00\x00\x00", 6)},
        {CComVariant(), std::string("\x00\x00\x02\x00\x00\x00\x00\x00", 8)}, // as the text ""
        {CComVariant(static_cast<IUnknown*>(nullptr)), std::string("\x0D\x00", 2) + std::string(16, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vt " << c.value.vt);
        CComPtr<IStream> s;
        ASSERT_EQ(CreateMemoryStream(&s), S_OK);
        ASSERT_EQ(c.value.WriteToStream(s), S_OK);
        EXPECT_EQ(streamBytes(s), c.bytes);
        CComVariant back(42);
        ASSERT_EQ(back.ReadFromStream(s), S_OK);
        EXPECT_EQ(back.vt, c.value.vt);
        EXPECT_TRUE(back == c.value);
    }
}

TEST(VariantStreamForm, RoundTripsEveryFixedType) {
    CComVariant values[] = {CComVariant(static_cast<signed char>(-3)),
                            CComVariant(short(-300)),
                            CComVariant(static_cast<unsigned short>(60000)),
                            CComVariant(-70000),
                            CComVariant(4000000000u),
                            CComVariant(7, VT_INT),
                            CComVariant(8u, VT_UINT),
                            CComVariant(-1LL << 40),
                            CComVariant(1ULL << 63),
                            CComVariant(0.25f),
                            CComVariant(-1e300),
                            CComVariant(45000.5, VT_DATE),
                            CComVariant(long(E_FAIL), VT_ERROR),
                            CComVariant(L"text \u20AC \U0001F600")};
    CComPtr<IStream> s;
    ASSERT_EQ(CreateMemoryStream(&s), S_OK);
    for (const CComVariant& v : values)
        ASSERT_EQ(v.WriteToStream(s), S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    for (const CComVariant& v : values) {
        CComVariant back;
        ASSERT_EQ(back.ReadFromStream(s), S_OK);
        EXPECT_TRUE(back == v) << "vt " << v.vt;
    }
}

TEST(VariantStreamForm, ReadFailures) {
    CComPtr<IStream> s;
    ASSERT_EQ(CreateMemoryStream(&s), S_OK);
    CComVariant v;
    EXPECT_EQ(v.ReadFromStream(s), E_FAIL);   // nothing there
    s->Write("\x03\x00\x01\x00", 4, nullptr); // VT_I4 with only 2 of its 4 bytes
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(v.ReadFromStream(s), E_FAIL);

    CComPtr<IStream> t;
    ASSERT_EQ(CreateMemoryStream(&t), S_OK);
    CComVariant(5).WriteToStream(t);
    CComVariant(L"12").WriteToStream(t);
    t->Write("\x08\x00\x10\x00\x00\x00"
             "a\0",
             8, nullptr); // text shorter than its count
    t->Seek(zero, STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(v.ReadFromStream(t, VT_BSTR), E_FAIL); // not the type expected
    t->Seek(zero, STREAM_SEEK_SET, nullptr);
    CComVariant five;
    ASSERT_EQ(five.ReadFromStream(t, VT_I4), S_OK);
    CComVariant twelve;
    ASSERT_EQ(twelve.ReadFromStream(t), S_OK);
    EXPECT_EQ(com::BstrView(twelve.bstrVal), L"12");
    EXPECT_EQ(v.ReadFromStream(t), E_FAIL);
    EXPECT_EQ(CComVariant().WriteToStream(nullptr), E_POINTER);
}
