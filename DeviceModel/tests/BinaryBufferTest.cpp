#include "DeviceModel/BinaryBuffer.h"
#include "common/RangeError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

std::vector<BYTE> Bytes(const CBinaryBuffer& buffer) {
    return std::vector<BYTE>(buffer.GetData(), buffer.GetData() + buffer.GetLength());
}

CBinaryBuffer BufferOf(std::vector<BYTE> bytes, LONG swap = 0) {
    CBinaryBuffer buffer;
    buffer.SetSwap(swap);
    buffer.SetData(bytes.data(), static_cast<ULONG>(bytes.size()));
    return buffer;
}

} // namespace

TEST(BinaryBuffer, NewBufferIsEmptyAndGrowsExactlyWithZeroFill) {
    CBinaryBuffer buffer;
    EXPECT_EQ(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetLength());
    EXPECT_EQ(0u, buffer.GetCapacity());
    EXPECT_EQ(0, buffer.GetSwap());

    buffer.EnsureSize(0);
    EXPECT_EQ(nullptr, buffer.GetData());
    buffer.EnsureSize(5);
    EXPECT_EQ(5u, buffer.GetCapacity());
    EXPECT_EQ(0u, buffer.GetLength());
    buffer.EnsureSize(3);
    EXPECT_EQ(5u, buffer.GetCapacity());
    for (ULONG i = 0; i < 5; ++i)
        EXPECT_EQ(0, buffer.GetData()[i]);

    const BYTE ff[2] = {0xFF, 0xFF};
    buffer.Write(ff, 2, 0);
    buffer.EnsureSize(9);
    EXPECT_EQ(9u, buffer.GetCapacity());
    for (ULONG i = 2; i < 9; ++i)
        EXPECT_EQ(0, buffer.GetData()[i]) << i;
}

TEST(BinaryBuffer, ReservesHandOutConsecutiveZeroSlots) {
    CBinaryBuffer buffer;
    EXPECT_EQ(0u, buffer.Reserve16());
    EXPECT_EQ(2u, buffer.GetLength());
    EXPECT_EQ(2u, buffer.Reserve24());
    EXPECT_EQ(5u, buffer.Reserve32());
    EXPECT_EQ(9u, buffer.AppendInt32(1.5f));
    EXPECT_EQ(13u, buffer.AppendInt64(2.5));
    EXPECT_EQ(21u, buffer.GetLength());
    EXPECT_LE(21u, buffer.GetCapacity());
    EXPECT_EQ(std::vector<BYTE>(9, 0), std::vector<BYTE>(buffer.GetData(), buffer.GetData() + 9));
    EXPECT_FLOAT_EQ(1.5f, buffer.ReadFloat(9));
    EXPECT_DOUBLE_EQ(2.5, buffer.ReadDouble(13));
}

TEST(BinaryBuffer, ReadsStopAtTheLength) {
    CBinaryBuffer buffer = BufferOf({1, 2, 3, 4, 5});
    BYTE out[4] = {9, 9, 9, 9};
    EXPECT_EQ(2u, buffer.Read(3, out, 4));
    EXPECT_EQ(4, out[0]);
    EXPECT_EQ(5, out[1]);
    EXPECT_EQ(9, out[2]);
    try {
        buffer.Read(5, out, 1);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid index at CBinaryBuffer::Read", e.what());
    }
    EXPECT_THROW(buffer.ReadInt32(7), std::runtime_error);
    // A typed read that runs past the end fills the missing bytes with zero.
    EXPECT_EQ(0x0504, buffer.ReadInt32(3));
}

TEST(BinaryBuffer, TwentyFourBitValues) {
    struct Case {
        std::vector<BYTE> bytes;
        LONG signedValue;
        ULONG unsignedValue;
    };
    const Case cases[] = {
        {{0xFF, 0xFF, 0xFF}, -1, 16777215u},
        {{0xFF, 0xFF, 0x7F}, 8388607, 8388607u},
        {{0x00, 0x00, 0x80}, -8388608, 8388608u},
        {{0x01, 0x00, 0x00}, 1, 1u},
    };
    for (const Case& c : cases) {
        CBinaryBuffer buffer = BufferOf(c.bytes);
        EXPECT_EQ(c.signedValue, buffer.ReadInt24(0));
        EXPECT_EQ(c.unsignedValue, buffer.ReadUInt24(0));
    }

    CBinaryBuffer buffer;
    buffer.WriteInt24(-1, 0);
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF}), Bytes(buffer));
    buffer.WriteInt24(-0x800000, 0);
    EXPECT_EQ((std::vector<BYTE>{0x00, 0x00, 0x80}), Bytes(buffer));
    buffer.WriteUInt24(0xFFFFFF, 0);
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF}), Bytes(buffer));

    try {
        buffer.WriteInt24(0x800000, 0);
        FAIL() << "no exception";
    } catch (const CRangeError& e) {
        EXPECT_EQ(L"Value is too large for Int24", e.GetText());
    }
    try {
        buffer.WriteUInt24(0x1000000, 0);
        FAIL() << "no exception";
    } catch (const CRangeError& e) {
        EXPECT_EQ(L"Value is too large for UInt24", e.GetText());
    }
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF}), Bytes(buffer));
}

TEST(BinaryBuffer, SwapFlagReversesMultiByteValues) {
    CBinaryBuffer little;
    little.WriteInt16(0x1234, 0);
    EXPECT_EQ((std::vector<BYTE>{0x34, 0x12}), Bytes(little));

    CBinaryBuffer big;
    big.SetSwap(1);
    big.WriteInt16(0x1234, 0);
    EXPECT_EQ((std::vector<BYTE>{0x12, 0x34}), Bytes(big));
    EXPECT_EQ(0x1234, big.ReadInt16(0));
    big.WriteUInt24(0x010203, 2);
    EXPECT_EQ((std::vector<BYTE>{0x12, 0x34, 0x01, 0x02, 0x03}), Bytes(big));
    EXPECT_EQ(0x010203u, big.ReadUInt24(2));

    const BYTE block[3] = {1, 2, 3};
    CBinaryBuffer appended;
    appended.SetSwap(1);
    EXPECT_EQ(0u, appended.Append(block, 3));
    EXPECT_EQ((std::vector<BYTE>{3, 2, 1}), Bytes(appended));
    // Write copies a block as it is, whatever the flag.
    appended.Write(block, 3, 1);
    EXPECT_EQ((std::vector<BYTE>{3, 1, 2, 3}), Bytes(appended));
}

TEST(BinaryBuffer, SetDataKeepsCapacityAndNullClears) {
    CBinaryBuffer buffer;
    buffer.EnsureSize(10);
    const BYTE bytes[3] = {7, 8, 9};
    buffer.SetData(bytes, 3);
    EXPECT_EQ(10u, buffer.GetCapacity());
    EXPECT_EQ(3u, buffer.GetLength());
    EXPECT_EQ((std::vector<BYTE>{7, 8, 9}), Bytes(buffer));

    buffer.SetData(nullptr, 3);
    EXPECT_EQ(nullptr, buffer.GetData());
    EXPECT_EQ(0u, buffer.GetLength());
    EXPECT_EQ(0u, buffer.GetCapacity());
}

TEST(BinaryBuffer, CopyAndCompare) {
    CBinaryBuffer a = BufferOf({1, 2, 3});
    CBinaryBuffer b;
    b.SetSwap(1);
    b.EnsureSize(20);
    b.Write(a.GetData(), 3, 0);
    // Capacity and swap do not take part in the comparison.
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(CBinaryBuffer() == CBinaryBuffer());
    b.Write(a.GetData(), 1, 3);
    EXPECT_FALSE(a == b);

    CBinaryBuffer copy;
    copy = b;
    EXPECT_EQ(b.GetCapacity(), copy.GetCapacity());
    EXPECT_EQ(1, copy.GetSwap());
    EXPECT_TRUE(copy == b);
    EXPECT_NE(copy.GetData(), b.GetData());
}

TEST(BinaryBuffer, WriteFromItsOwnArrayWhileGrowing) {
    CBinaryBuffer buffer = BufferOf({1, 2, 3, 4});
    buffer.Write(buffer.GetData(), 4, 4);
    EXPECT_EQ((std::vector<BYTE>{1, 2, 3, 4, 1, 2, 3, 4}), Bytes(buffer));
}

TEST(BinaryBuffer, HexText) {
    EXPECT_EQ(L"0AFF", BufferOf({0x0A, 0xFF}).ToHexString());
    EXPECT_EQ(L"", CBinaryBuffer().ToHexString());
}
