#include "fdtenums/BinaryData.h"
#include "common/ExceptionGuards.h"
#include "common/RangeError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

std::vector<BYTE> Bytes(const CBinaryData& d) {
    return std::vector<BYTE>(d.GetData(), d.GetData() + d.GetSize());
}

CBinaryData FromHex(const wchar_t* hex, LONG order = 0) {
    CBinaryData d;
    d.AssignHexString(hex);
    d.SetByteOrder(order);
    return d;
}

template <class F> std::string ErrorOf(F f) {
    try {
        f();
    } catch (const std::invalid_argument& e) {
        return std::string("invalid_argument:") + e.what();
    } catch (const std::runtime_error& e) {
        return std::string("runtime_error:") + e.what();
    }
    return "none";
}

} // namespace

TEST(BinaryData, ByteOrderFlagReversesEveryTypedValue) {
    CBinaryData little;
    CBinaryData big;
    big.SetByteOrder(1);
    for (CBinaryData* d : {&little, &big}) {
        EXPECT_EQ(0u, d->AppendUInt16(0x1234));
        EXPECT_EQ(2u, d->AppendInt32(0x01020304));
        EXPECT_EQ(6u, d->AppendUInt24(0xA1B2C3));
        EXPECT_EQ(9u, d->AppendFloat(1.0f));
        EXPECT_EQ(13u, d->AppendDouble(-2.5));
        EXPECT_EQ(21u, d->AppendInt8(-2));
    }
    EXPECT_EQ(L"3412"
              L"04030201"
              L"C3B2A1"
              L"0000803F"
              L"00000000000004C0"
              L"FE",
              little.ToHexString());
    EXPECT_EQ(L"1234"
              L"01020304"
              L"A1B2C3"
              L"3F800000"
              L"C004000000000000"
              L"FE",
              big.ToHexString());
    for (CBinaryData* d : {&little, &big}) {
        EXPECT_EQ(0x1234, d->ReadUInt16(0));
        EXPECT_EQ(0x01020304, d->ReadInt32(2));
        EXPECT_EQ(0xA1B2C3u, d->ReadUInt24(6));
        EXPECT_EQ(1.0f, d->ReadFloat(9));
        EXPECT_EQ(-2.5, d->ReadDouble(13));
        EXPECT_EQ(-2, d->ReadInt8(21));
        EXPECT_EQ(0xFE, d->ReadUInt8(21));
    }
    // A flag other than 1 keeps memory order.
    CBinaryData other;
    other.SetByteOrder(2);
    other.AppendUInt16(0x1234);
    EXPECT_EQ(L"3412", other.ToHexString());
}

TEST(BinaryData, TwentyFourBitValues) {
    for (LONG order : {0, 1}) {
        SCOPED_TRACE(order);
        const CBinaryData ones = FromHex(L"FFFFFF", order);
        EXPECT_EQ(-1, ones.ReadInt24(0));
        EXPECT_EQ(16777215u, ones.ReadUInt24(0));
        EXPECT_EQ(8388607, FromHex(order ? L"7FFFFF" : L"FFFF7F", order).ReadInt24(0));
        EXPECT_EQ(-8388608, FromHex(order ? L"800000" : L"000080", order).ReadInt24(0));

        CBinaryData d;
        d.SetByteOrder(order);
        d.WriteInt24(-1, 0);
        EXPECT_EQ(L"FFFFFF", d.ToHexString());
        d.WriteInt24(8388607, 0);
        d.WriteUInt24(16777215, 3);
        EXPECT_EQ(order ? L"7FFFFFFFFFFF" : L"FFFF7FFFFFFF", d.ToHexString());
    }
}

TEST(BinaryData, TwentyFourBitLimitsAreRangeErrorsOutsideTheStandardFamily) {
    struct Case {
        std::function<void(CBinaryData&)> write;
        const wchar_t* text;
    } cases[] = {
        {[](CBinaryData& d) { d.WriteInt24(8388608, 0); }, L"Value is too large for Int24"},
        {[](CBinaryData& d) { d.AppendInt24(8388608); }, L"Value is too large for an Int24"},
        {[](CBinaryData& d) { d.WriteUInt24(16777216, 0); }, L"Value is too large for UInt24"},
        {[](CBinaryData& d) { d.AppendUInt24(16777216); }, L"Value is too large for an UInt24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CBinaryData d = FromHex(L"AABB");
        try {
            c.write(d);
            ADD_FAILURE() << "nothing thrown";
        } catch (const std::exception&) {
            ADD_FAILURE() << "must not be a standard exception";
        } catch (const CRangeError& e) {
            EXPECT_EQ(c.text, e.GetText());
        }
        EXPECT_EQ(L"AABB", d.ToHexString()) << "a refused write changes nothing";

        // Inside a converting guard it ends as an unknown failure.
        try {
            try {
                c.write(d);
            }
            DTM_CATCH_AND_CONVERT(L"CIdentification::Read")
        } catch (const CBaseException& e) {
            EXPECT_EQ(516, e.GetErrorCode());
        }
    }
}

TEST(BinaryData, WriteGrowsAndZeroFillsTheGap) {
    CBinaryData d;
    const BYTE two[] = {0xAB, 0xCD};
    EXPECT_EQ(12u, d.Write(two, 2, 10));
    EXPECT_EQ(12u, d.GetSize());
    EXPECT_EQ(12u, d.GetCapacity());
    EXPECT_EQ(L"00000000000000000000ABCD", d.ToHexString());

    // Stale bytes past a shrunk size must not reappear in a later gap.
    d.Assign(two, 1);
    d.Write(two, 1, 4);
    EXPECT_EQ(L"AB000000AB", d.ToHexString());

    // Overwriting inside keeps the size.
    EXPECT_EQ(5u, d.WriteUInt8(0x11, 0));
    EXPECT_EQ(L"11000000AB", d.ToHexString());
}

TEST(BinaryData, WriteOfItsOwnBytesSurvivesTheGrowth) {
    // The source lies in the array that the write replaces when it grows.
    CBinaryData d = FromHex(L"0102030405");
    d.Write(d.GetData(), d.GetSize(), d.GetSize());
    EXPECT_EQ(L"01020304050102030405", d.ToHexString());

    d.Assign(d.GetData() + 1, 3);
    EXPECT_EQ(L"020304", d.ToHexString());
}

TEST(BinaryData, IndexErrors) {
    CBinaryData d = FromHex(L"0102");
    BYTE out[4] = {};
    EXPECT_EQ("runtime_error:Invalid index at CBinaryData::Read", ErrorOf([&] { d.Read(out, 1, 2); }));
    EXPECT_EQ(1u, d.Read(out, 4, 1));
    EXPECT_EQ(0x02, out[0]);
    EXPECT_EQ("invalid_argument:Invalid index at CBinaryData::operator[]", ErrorOf([&] { d[2]; }));
    d[1] = 0x7F;
    EXPECT_EQ(0x7F, static_cast<const CBinaryData&>(d)[1]);
    // A typed read running past the end sees zeros for the missing bytes, before any reversal.
    EXPECT_EQ(0x007Fu, d.ReadUInt16(1));
    d.SetByteOrder(1);
    EXPECT_EQ(0x7F00u, d.ReadUInt16(1));
    EXPECT_EQ("runtime_error:Invalid index at CBinaryData::Read", ErrorOf([&] { d.ReadUInt32(2); }));
    EXPECT_EQ("runtime_error:Invalid index at CBinaryData::Read",
              ErrorOf([] { CBinaryData().ReadUInt8(0); }));
}

TEST(BinaryData, AssignmentFormsAndEquality) {
    const BYTE raw[] = {1, 2, 3};
    CBinaryData a(raw, 3);
    CBinaryData b(16);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(16u, b.GetCapacity());
    b.SetByteOrder(1);
    b.Assign(raw, 3);
    EXPECT_EQ(a, b) << "flag and capacity take no part";
    b.WriteUInt8(9, 2);
    EXPECT_NE(a, b);

    CBinaryData copy(b);
    EXPECT_EQ(b, copy);
    EXPECT_EQ(16u, copy.GetCapacity());
    EXPECT_EQ(0x0102u, copy.ReadUInt16(0)) << "copies keep the byte-order flag";
    copy = a;
    EXPECT_EQ(Bytes(a), Bytes(copy));

    auto owned = std::make_unique<BYTE[]>(2);
    owned[0] = 0xDE;
    owned[1] = 0xAD;
    a.Attach(std::move(owned), 2);
    EXPECT_EQ(L"DEAD", a.ToHexString());

    a.Reset(8);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(8u, a.GetCapacity());
    EXPECT_EQ(L"", a.ToHexString());
    a.Assign(nullptr, 3);
    EXPECT_EQ(0u, a.GetCapacity());
    EXPECT_EQ(nullptr, a.GetData());
}

TEST(BinaryData, HexText) {
    CBinaryData d = FromHex(L"00ff10");
    EXPECT_EQ(L"00FF10", d.ToHexString());
    EXPECT_EQ(L"FF10", d.ToHexString(1, 100));
    EXPECT_EQ(L"FF", d.ToHexString(1, 1));
    EXPECT_EQ(L"", d.ToHexString(3, 1));
    EXPECT_EQ(L"", d.ToHexString(0x7FFFFFFF, 0xFFFFFFFF));

    EXPECT_EQ("invalid_argument:Invalid argument at CConversions::to_byte_array",
              ErrorOf([&] { d.AssignHexString(L"ABC"); }));
    EXPECT_EQ("runtime_error:Input format is not valid", ErrorOf([&] { d.AssignHexString(L"ZZ"); }));
    EXPECT_EQ(L"00FF10", d.ToHexString()) << "a failed assignment keeps the content";
    d.AssignHexString(L"");
    EXPECT_TRUE(d.IsEmpty());
}

TEST(BinaryData, AppendBytesHonoursTheFlag) {
    const BYTE raw[] = {1, 2, 3};
    CBinaryData d;
    EXPECT_EQ(0u, d.AppendBytes(raw, 3));
    d.SetByteOrder(1);
    EXPECT_EQ(3u, d.AppendBytes(raw, 3));
    EXPECT_EQ(L"010203030201", d.ToHexString());
}

TEST(BinaryData, VariantRoundTrip) {
    CBinaryData d = FromHex(L"0A0B0C");
    CComVariant v = d.ToVariant();
    ASSERT_EQ(VT_ARRAY | VT_UI1, v.vt);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(2, upper);

    CBinaryData back = FromHex(L"FFFF");
    back.AssignFromVariant(v);
    EXPECT_EQ(d, back);
    EXPECT_EQ(0u, v.parray->cLocks) << "the array is unlocked again";

    CComVariant empty = CBinaryData().ToVariant();
    ASSERT_EQ(VT_ARRAY | VT_UI1, empty.vt);
    SafeArrayGetLBound(empty.parray, 1, &lower);
    SafeArrayGetUBound(empty.parray, 1, &upper);
    EXPECT_EQ(0, upper - lower + 1);
    // From a variant the buffer is cleared first, so an empty array leaves it empty...
    back.AssignFromVariant(empty);
    EXPECT_TRUE(back.IsEmpty());
    // ...while the array form alone leaves the content.
    CBinaryData kept = FromHex(L"01");
    EXPECT_EQ(S_OK, kept.AssignFromSafeArray(empty.parray));
    EXPECT_EQ(L"01", kept.ToHexString());
}

TEST(BinaryData, VariantErrors) {
    CBinaryData d = FromHex(L"01");
    CComVariant text(L"01");
    EXPECT_EQ("invalid_argument:Variant does not contain a SAFEARRAY",
              ErrorOf([&] { d.AssignFromVariant(text); }));
    EXPECT_EQ(L"01", d.ToHexString());
    EXPECT_EQ("invalid_argument:Pointer to SAFEARRAY is NULL",
              ErrorOf([&] { d.AssignFromSafeArray(nullptr); }));

    // A locked array cannot be destroyed: destroying it proves the buffer gave its lock back.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 5, 2);
    ASSERT_NE(nullptr, array);
    d.AssignFromSafeArray(array);
    EXPECT_EQ(L"0000", d.ToHexString());
    EXPECT_EQ(S_OK, SafeArrayDestroy(array));
}

TEST(BinaryData, CountedStrings) {
    for (LONG order : {0, 1}) {
        SCOPED_TRACE(order);
        CBinaryData d;
        d.SetByteOrder(order);
        ULONG written = 0;
        d.WriteString(L"H\u00E9\U0001F600", 2, written);
        EXPECT_EQ(4u + 2u * 4u, written) << "counts UTF-16 characters";
        EXPECT_EQ(order ? L"0000"
                          L"00000004"
                          L"4800E9003DD800DE"
                        : L"0000"
                          L"04000000"
                          L"4800E9003DD800DE",
                  d.ToHexString());
        ULONG read = 0;
        EXPECT_EQ(L"H\u00E9\U0001F600", d.ReadString(2, read));
        EXPECT_EQ(written, read);

        d.WriteString(L"", d.GetSize(), written);
        EXPECT_EQ(4u, written);
        EXPECT_EQ(L"", d.ReadString(14, read));
        EXPECT_EQ(4u, read);
    }
    // A stored count that runs past the end is refused rather than read beyond the buffer.
    CBinaryData damaged = FromHex(L"FFFFFF7F4100");
    ULONG read = 0;
    EXPECT_THROW(damaged.ReadString(0, read), std::runtime_error);
}
