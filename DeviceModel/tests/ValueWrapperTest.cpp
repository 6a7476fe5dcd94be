#include "DeviceModel/BitEnumParameter.h"
#include "DeviceModel/DateParameter.h"
#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/IndexParameter.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/StringParameter.h"
#include "DeviceModel/tests/StoreFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using ValueWrapperTest = StoreFixture;

TEST_F(ValueWrapperTest, SlotsFollowDeclarationOrderWithoutGaps) {
    auto* a = Declare<CUInt16Parameter>(1);
    auto* b = Declare<CUInt16Parameter>(2);
    auto* c = Declare<CDoubleParameter>(3);
    EXPECT_EQ(0, a->GetValueWrapper()->GetOffset());
    EXPECT_EQ(2, b->GetValueWrapper()->GetOffset());
    EXPECT_EQ(4, c->GetValueWrapper()->GetOffset());
    EXPECT_EQ(12u, store.GetBuffer(false)->GetLength());
}

TEST_F(ValueWrapperTest, EveryTypedClassReservesItsSlot) {
    struct Case {
        std::function<CPrimitiveParameter*(LONG)> declare;
        LONG dataType;
        LONG size;
        bool numeric;
    };
    const std::vector<Case> cases = {
        {[&](LONG id) { return Declare<CUInt8Parameter>(id); }, 10, 1, true},
        {[&](LONG id) { return Declare<CUInt16Parameter>(id); }, 11, 2, true},
        {[&](LONG id) { return Declare<CUInt24Parameter>(id); }, 12, 3, true},
        {[&](LONG id) { return Declare<CUInt32Parameter>(id); }, 13, 4, true},
        {[&](LONG id) { return Declare<CInt8Parameter>(id); }, 18, 1, true},
        {[&](LONG id) { return Declare<CInt16Parameter>(id); }, 19, 2, true},
        {[&](LONG id) { return Declare<CInt24Parameter>(id); }, 20, 3, true},
        {[&](LONG id) { return Declare<CInt32Parameter>(id); }, 21, 4, true},
        {[&](LONG id) { return Declare<CIndex8Parameter>(id, 900L); }, 40, 1, true},
        {[&](LONG id) { return Declare<CIndex16Parameter>(id, 900L); }, 41, 2, true},
        {[&](LONG id) { return Declare<CIndex24Parameter>(id, 900L); }, 42, 3, true},
        {[&](LONG id) { return Declare<CIndex32Parameter>(id, 900L); }, 43, 4, true},
        {[&](LONG id) { return Declare<CFloatParameter>(id); }, 50, 4, true},
        {[&](LONG id) { return Declare<CDoubleParameter>(id); }, 51, 8, true},
        {[&](LONG id) { return Declare<CEnum8Parameter>(id); }, 60, 1, true},
        {[&](LONG id) { return Declare<CEnum16Parameter>(id); }, 61, 2, true},
        {[&](LONG id) { return Declare<CEnum24Parameter>(id); }, 62, 3, true},
        {[&](LONG id) { return Declare<CEnum32Parameter>(id); }, 63, 4, true},
        {[&](LONG id) { return Declare<CBitEnum8Parameter>(id); }, 70, 1, true},
        {[&](LONG id) { return Declare<CBitEnum16Parameter>(id); }, 71, 2, true},
        {[&](LONG id) { return Declare<CBitEnum24Parameter>(id); }, 72, 3, true},
        {[&](LONG id) { return Declare<CBitEnum32Parameter>(id); }, 73, 4, true},
        {[&](LONG id) { return Declare<CStringPackedAsciiParameter>(id, 8ul); }, 80, 6, false},
        {[&](LONG id) { return Declare<CStringAsciiParameter>(id, 5ul); }, 81, 5, false},
        {[&](LONG id) { return Declare<CStringBitStringParameter>(id, 17ul); }, 82, 2, false},
        {[&](LONG id) { return Declare<COctetStringParameter>(id, 3ul); }, 83, 3, false},
        {[&](LONG id) { return Declare<CDateParameter>(id); }, 90, 3, true},
    };
    LONG expectedOffset = 0;
    LONG id = 100;
    for (const Case& c : cases) {
        CPrimitiveParameter* parameter = c.declare(id);
        SCOPED_TRACE(c.dataType);
        EXPECT_EQ(c.dataType, parameter->GetDataType());
        EXPECT_EQ(KIND_PRIMITIVE, parameter->GetKind());
        EXPECT_EQ(L"p" + std::to_wstring(id), parameter->GetName());
        CValueWrapper* wrapper = parameter->GetValueWrapper();
        ASSERT_NE(nullptr, wrapper);
        EXPECT_EQ(expectedOffset, wrapper->GetOffset());
        EXPECT_EQ(c.size, wrapper->GetSize());
        EXPECT_EQ(c.size, parameter->GetSize());
        EXPECT_EQ(c.numeric, wrapper->IsNumeric());
        EXPECT_EQ(id, wrapper->GetParameterId());
        expectedOffset += c.size;
        ++id;
    }
    EXPECT_EQ(static_cast<ULONG>(expectedOffset), store.GetBuffer(false)->GetLength());
    EXPECT_EQ(std::vector<BYTE>(static_cast<size_t>(expectedOffset), 0), ValueBytes());
}

TEST_F(ValueWrapperTest, StoresLittleEndianAndFormatsAsText) {
    auto* i16 = Declare<CInt16Parameter>(1);
    i16->GetValueWrapper()->SetShort(0x1234);
    EXPECT_EQ((std::vector<BYTE>{0x34, 0x12}), ValueBytes());
    EXPECT_EQ(L"4660", i16->GetValueWrapper()->ToString());
    EXPECT_EQ(4660, i16->GetValue());

    auto* u32 = Declare<CUInt32Parameter>(2);
    auto* s32 = Declare<CInt32Parameter>(3);
    u32->GetValueWrapper()->SetULong(4294967295u);
    s32->GetValueWrapper()->SetLong(-1);
    EXPECT_EQ(L"4294967295", u32->GetValueWrapper()->ToString());
    EXPECT_EQ(4294967295.0, u32->GetValueWrapper()->GetDouble());
    EXPECT_EQ(L"-1", s32->GetValueWrapper()->ToString());
    EXPECT_TRUE(u32->GetValueWrapper()->IsEqualToBytes(s32->GetValueData(), 4));

    auto* f = Declare<CFloatParameter>(4);
    f->SetValue(1.5f);
    EXPECT_EQ(L"1.5", f->GetValueWrapper()->ToString());
    auto* d = Declare<CDoubleParameter>(5);
    d->GetValueWrapper()->SetDouble(0.1);
    EXPECT_EQ(L"0.100000000000000006", d->GetValueWrapper()->ToString());

    auto* u8 = Declare<CUInt8Parameter>(6);
    u8->GetValueWrapper()->SetUChar(200);
    EXPECT_EQ(L"200", u8->GetValueWrapper()->ToString());
    EXPECT_EQ(200, u8->GetValueWrapper()->GetLong());
    auto* s8 = Declare<CInt8Parameter>(7);
    s8->GetValueWrapper()->SetChar(-5);
    EXPECT_EQ(-5, s8->GetValueWrapper()->GetShort());
    EXPECT_EQ(L"-5", s8->GetValueWrapper()->ToString());
}

TEST_F(ValueWrapperTest, TwentyFourBitSignedValues) {
    auto* p = Declare<CInt24Parameter>(1);
    CValueWrapper* w = p->GetValueWrapper();
    w->SetLong(-1);
    EXPECT_EQ((std::vector<BYTE>{0xFF, 0xFF, 0xFF}), ValueBytes());
    EXPECT_EQ(-1, w->GetLong());
    w->SetShort(-2);
    EXPECT_EQ(-2, w->GetLong());
    try {
        w->SetLong(8388608);
        FAIL() << "no exception";
    } catch (const std::range_error& e) {
        EXPECT_STREQ("Int32 used for Int24Parameters is bigger than INT24_MAX", e.what());
    }
    EXPECT_THROW(w->SetLong(-8388609), std::range_error);
    EXPECT_EQ(-2, w->GetLong());
    w->SetLong(-8388608);
    EXPECT_EQ((std::vector<BYTE>{0x00, 0x00, 0x80}), ValueBytes());
}

TEST_F(ValueWrapperTest, SetterArgumentRules) {
    auto* u8 = Declare<CUInt8Parameter>(1);
    auto* u16 = Declare<CUInt16Parameter>(2);
    auto* u24 = Declare<CUInt24Parameter>(3);
    auto* s8 = Declare<CInt8Parameter>(4);
    int reads = 0;
    for (CPrimitiveParameter* p : std::vector<CPrimitiveParameter*>{u8, u16, u24, s8})
        p->AddUpdater(new CCountingUpdater(&store, &reads));

    // Ignored arguments change nothing and raise nothing.
    u8->GetValueWrapper()->SetChar(-5);
    u16->GetValueWrapper()->SetChar(-1);
    u24->GetValueWrapper()->SetChar(-128);
    s8->GetValueWrapper()->SetLong(200);
    s8->GetValueWrapper()->SetLong(-129);
    EXPECT_EQ(std::vector<BYTE>(7, 0), ValueBytes());
    EXPECT_EQ(0, reads);
    EXPECT_TRUE(ui.notifications.empty());

    // Rejected arguments throw the range error with the language text, naming the limits, and
    // write nothing.
    texts.AddText(L"EDMERROR_ENGINEERING_VALUE_OUT_OF_RANGE", L"Allowed: %.10g to %.10g");
    const std::pair<CPrimitiveParameter*, const char*> refusals[] = {{u8, "Allowed: 0 to 255"},
                                                                     {u24, "Allowed: 0 to 16777215"}};
    for (const auto& [parameter, text] : refusals) {
        try {
            parameter->GetValueWrapper()->SetULong(0x1000000);
            ADD_FAILURE() << "no exception";
        } catch (const std::range_error& e) {
            EXPECT_STREQ(text, e.what());
        }
    }
    EXPECT_EQ(std::vector<BYTE>(7, 0), ValueBytes());
    EXPECT_EQ(0, reads);

    // Accepted edge values.
    u8->GetValueWrapper()->SetULong(255);
    u24->GetValueWrapper()->SetULong(0xFFFFFF);
    s8->GetValueWrapper()->SetLong(-128);
    EXPECT_EQ(255u, u8->GetValueWrapper()->GetULong());
    EXPECT_EQ(16777215u, u24->GetValueWrapper()->GetULong());
    EXPECT_EQ(-128, s8->GetValueWrapper()->GetChar());
    EXPECT_EQ(3, reads);
}

TEST_F(ValueWrapperTest, UnsupportedAccessorsThrowWithoutChange) {
    auto* u8 = Declare<CUInt8Parameter>(1);
    auto* f = Declare<CFloatParameter>(2);
    auto* s16 = Declare<CInt16Parameter>(3);
    auto* str = Declare<CStringAsciiParameter>(4, 2ul);
    auto isPlainException = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const std::runtime_error&) {
            return false;
        } catch (const std::logic_error&) {
            return false;
        } catch (const std::exception&) {
            return true;
        }
        return false;
    };
    EXPECT_TRUE(isPlainException([&] { u8->GetValueWrapper()->GetShort(); }));
    EXPECT_TRUE(isPlainException([&] { u8->GetValueWrapper()->SetUShort(1); }));
    EXPECT_TRUE(isPlainException([&] { f->GetValueWrapper()->SetDouble(1.0); }));
    EXPECT_TRUE(isPlainException([&] { f->GetValueWrapper()->GetLong(); }));
    EXPECT_TRUE(isPlainException([&] { s16->GetValueWrapper()->GetULong(); }));
    EXPECT_TRUE(isPlainException([&] { str->GetValueWrapper()->GetLong(); }));
    EXPECT_TRUE(isPlainException([&] { u8->GetValueWrapper()->GetDay(); }));

    // Only the base raw copy checks the buffer selector.
    const BYTE two[2] = {1, 2};
    EXPECT_TRUE(isPlainException([&] { s16->GetValueWrapper()->SetRawBytes(two, 2, 0); }));
    const BYTE one[1] = {9};
    u8->GetValueWrapper()->SetRawBytes(one, 1, 0);
    EXPECT_EQ(9, u8->GetValueWrapper()->GetUChar());
    EXPECT_EQ(0, s16->GetValue());
}

TEST_F(ValueWrapperTest, EqualWriteNotifiesNothingOtherWritesRaise130WithUpdaters) {
    auto* watched = Declare<CFloatParameter>(7);
    auto* plain = Declare<CUInt16Parameter>(8);
    int reads = 0;
    watched->AddUpdater(new CCountingUpdater(&store, &reads));

    watched->SetValue(0.0f);
    EXPECT_TRUE(ui.notifications.empty());
    watched->SetValue(2.5f);
    EXPECT_EQ(1, reads);
    ASSERT_EQ(1u, ui.notifications.size());
    EXPECT_EQ((Notification{L"Calderis.KorvanePyrel1Ctrl", 130, L"7"}), ui.notifications[0]);
    watched->SetValue(2.5f);
    EXPECT_EQ(1, reads);
    EXPECT_EQ(1u, ui.notifications.size());

    // Without updaters a write raises no 130.
    plain->GetValueWrapper()->SetUShort(3);
    EXPECT_EQ(1u, ui.notifications.size());

    // A NaN never equals the stored value, so it is written each time.
    watched->SetValue(std::numeric_limits<float>::quiet_NaN());
    watched->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(3, reads);
}

TEST_F(ValueWrapperTest, WorkingCopyTakesTheTypedWrites) {
    auto* p = Declare<CUInt16Parameter>(1);
    p->GetValueWrapper()->SetUShort(0x0102);
    store.CreateWorkingCopy();
    const BYTE* before = p->GetValueWrapper()->GetDataPointer();
    EXPECT_TRUE(p->GetValueWrapper()->IsEqualToWorkingCopy());

    p->GetValueWrapper()->SetUShort(0x0304);
    EXPECT_EQ(0x0304, p->GetValueWrapper()->GetUShort());
    EXPECT_EQ((std::vector<BYTE>{0x02, 0x01}), ValueBytes());
    EXPECT_EQ((std::vector<BYTE>{0x04, 0x03}), CurrentBytes());
    EXPECT_FALSE(p->GetValueWrapper()->IsEqualToWorkingCopy());
    EXPECT_EQ(before, p->GetValueWrapper()->GetDataPointer());
    EXPECT_EQ(0x02, p->GetValueData()[0]);

    // Raw bytes from the device go into both buffers.
    const BYTE raw[2] = {0x05, 0x06};
    p->GetValueWrapper()->SetRawBytes(raw, 2);
    EXPECT_EQ((std::vector<BYTE>{0x05, 0x06}), ValueBytes());
    EXPECT_EQ((std::vector<BYTE>{0x05, 0x06}), CurrentBytes());
}

TEST_F(ValueWrapperTest, SlotsBeyondAShortenedBufferFailReadsAndGrowOnWrite) {
    auto* first = Declare<CUInt16Parameter>(1);
    auto* second = Declare<CUInt32Parameter>(2);
    const BYTE shorter[3] = {1, 0, 7};
    store.GetBuffer(false)->SetData(shorter, 3);

    EXPECT_EQ(1, first->GetValueWrapper()->GetUShort());
    try {
        second->GetValueWrapper()->GetULong();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Invalid index at CBinaryBuffer::Read", e.what());
    }
    EXPECT_EQ(nullptr, second->GetValueData());
    EXPECT_THROW(second->GetValueWrapper()->CopyBytes(), std::runtime_error);
    EXPECT_FALSE(second->GetValueWrapper()->IsEqual(*second->GetValueWrapper()));

    // SetValueBytes treats the missing slot as different and writes it whole.
    const BYTE value[4] = {1, 2, 3, 4};
    second->SetValueBytes(value, 4);
    EXPECT_EQ((std::vector<BYTE>{1, 0, 1, 2, 3, 4}), ValueBytes());
    EXPECT_EQ(0x04030201u, second->GetValueWrapper()->GetULong());
}

TEST_F(ValueWrapperTest, TypedHelpersOfTheGeneratedLayer) {
    auto* counter = Declare<CInt16Parameter>(1);
    counter->SetValue(32767);
    counter->Increment();
    EXPECT_EQ(-32768, counter->GetValue());

    auto* source = Declare<CFloatParameter>(2);
    auto* target = Declare<CFloatParameter>(3);
    source->SetValue(-4.25f);
    target->AssignFrom(*source);
    EXPECT_EQ(-4.25f, target->GetValue());
    EXPECT_EQ(-4.25, target->GetValueWrapper()->GetDouble());
}

TEST_F(ValueWrapperTest, SlotsCompareAcrossStores) {
    CVirtualMemory other(nullptr, &services, L"OnlineParameters", true);
    auto* mine = Declare<CUInt16Parameter>(1);
    auto* theirs = new CUInt16Parameter(&other, 1, L"p1");
    other.Add(theirs, 1);
    auto* wider = new CUInt32Parameter(&other, 2, L"p2");
    other.Add(wider, 2);
    EXPECT_TRUE(mine->GetValueWrapper()->IsEqual(*theirs->GetValueWrapper()));
    EXPECT_FALSE(mine->GetValueWrapper()->IsEqual(*wider->GetValueWrapper()));
    theirs->GetValueWrapper()->SetUShort(9);
    EXPECT_FALSE(mine->GetValueWrapper()->IsEqual(*theirs->GetValueWrapper()));
    EXPECT_TRUE(mine->GetValueWrapper()->IsEqualToBuffer(*store.GetBuffer(false)));
    EXPECT_FALSE(mine->GetValueWrapper()->IsEqualToBuffer(CBinaryBuffer()));
}
