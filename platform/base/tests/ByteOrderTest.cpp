#include "platform/base/ByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using byteorder::Order;

template <class T> std::vector<BYTE> Stored(T value, Order order) {
    std::vector<BYTE> bytes(sizeof(T));
    byteorder::Store(value, bytes.data(), order);
    return bytes;
}

TEST(ByteOrder, IntegersLieInTheOrderAskedFor) {
    EXPECT_EQ(Stored<USHORT>(0x1234, Order::Big), (std::vector<BYTE>{0x12, 0x34}));
    EXPECT_EQ(Stored<USHORT>(0x1234, Order::Little), (std::vector<BYTE>{0x34, 0x12}));
    EXPECT_EQ(Stored<LONG>(-2, Order::Big), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Stored<ULONGLONG>(0x0102030405060708ull, Order::Big),
              (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Stored<ULONGLONG>(0x0102030405060708ull, Order::Little),
              (std::vector<BYTE>{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Stored<BYTE>(0xAB, Order::Big), std::vector<BYTE>{0xAB});

    const BYTE bytes[] = {0x80, 0x00, 0x00, 0x01};
    EXPECT_EQ(byteorder::Load<LONG>(bytes, Order::Big), static_cast<LONG>(0x80000001u));
    EXPECT_EQ(byteorder::Load<LONG>(bytes, Order::Little), 0x01000080);
    EXPECT_EQ(byteorder::Load<SHORT>(bytes, Order::Big), static_cast<SHORT>(-32768));
}

TEST(ByteOrder, FloatsKeepEveryBitInBothOrders) {
    EXPECT_EQ(Stored<FLOAT>(1.0f, Order::Big), (std::vector<BYTE>{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Stored<DOUBLE>(-2.0, Order::Big), (std::vector<BYTE>{0xC0, 0, 0, 0, 0, 0, 0, 0}));
    for (Order order : {Order::Big, Order::Little}) {
        for (DOUBLE value : {0.0, -0.0, 3.14159, 1e-310, -1e300}) {
            const std::vector<BYTE> bytes = Stored(value, order);
            const DOUBLE back = byteorder::Load<DOUBLE>(bytes.data(), order);
            EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << value;
        }
    }
}

TEST(ByteOrder, ReversedFlagIsTheOppositeOfTheMachine) {
    EXPECT_EQ(byteorder::FromReversedFlag(false), byteorder::kNative);
    EXPECT_NE(byteorder::FromReversedFlag(true), byteorder::kNative);
}

TEST(ByteOrder, TwentyFourBitsPackAndKeepTheirSign) {
    BYTE bytes[3];
    byteorder::StoreUInt24(0xABCDEF, bytes, Order::Big);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 3), (std::vector<BYTE>{0xAB, 0xCD, 0xEF}));
    EXPECT_EQ(byteorder::LoadUInt24(bytes, Order::Big), 0xABCDEFu);
    EXPECT_EQ(byteorder::LoadUInt24(bytes, Order::Little), 0xEFCDABu);
    byteorder::StoreUInt24(0x12ABCDEF, bytes, Order::Little);
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 3), (std::vector<BYTE>{0xEF, 0xCD, 0xAB})) << "low 24 bits";

    struct Case {
        LONG value;
        ULONG packed;
    };
    for (const Case& c :
         {Case{0, 0}, Case{1, 1}, Case{-1, 0xFFFFFF}, Case{0x7FFFFF, 0x7FFFFF}, Case{-0x800000, 0x800000}}) {
        EXPECT_EQ(byteorder::PackInt24(c.value), c.packed) << c.value;
        EXPECT_EQ(byteorder::UnpackInt24(c.packed), c.value) << c.value;
    }
}

} // namespace
