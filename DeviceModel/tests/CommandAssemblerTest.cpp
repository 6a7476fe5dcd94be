#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommunicationOptimizer.h"
#include "DeviceModel/HARTIndexArray.h"
#include "DeviceModel/ParameterReference.h"
#include "DeviceModel/StandardCollectionParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/tests/ThreadTestSupport.h"

#include <vector>

class CommandAssembly : public HartFixture {
protected:
    CommandAssembly() {
        Declare<CUInt16Parameter>(10);
        Declare<CUInt8Parameter>(11);
        Declare<CUInt8Parameter>(12);
        Declare<CFloatParameter>(13);
        command = AddCommand(3);
    }
    CCommandAssembler& Assembler() { return *service.GetCommandAssembler(); }
    std::wstring Request() { return Assembler().AssembleRequest(CCommandIdentifier(3, 0)); }
    void Reply(const std::wstring& data) { Assembler().DisassembleResponse(CCommandIdentifier(3, 0), data); }
    CValueWrapper& Value(LONG id) { return *Parameter(id)->GetValueWrapper(); }

    CHARTCommand* command = nullptr;
};

TEST_F(CommandAssembly, WholeValuesFollowTheTransmitFlag) {
    Value(10).SetUShort(0x1234);
    command->AddRequestParameter(10, 0);
    EXPECT_EQ(Request(), L"1234");
    Parameter(10)->SetTransmitAsIs(1);
    EXPECT_EQ(Request(), L"3412");

    Value(13).SetFloat(1.0f);
    command->AddRequestParameter(13, 0);
    Parameter(10)->SetTransmitAsIs(0);
    EXPECT_EQ(Request(), L"12343F800000");
}

TEST_F(CommandAssembly, ConstantsAndBitFieldGroups) {
    EXPECT_EQ(Request(), L"");
    EXPECT_EQ(Assembler().AssembleRequest(CCommandIdentifier(99, 0)), L"");

    command->AddRequestConstant(0x05, 0);
    EXPECT_EQ(Request(), L"05");

    Value(11).SetUChar(0x15);
    Value(12).SetUChar(0x03);
    command->AddRequestParameter(11, 0, 0xF8);
    command->AddRequestParameter(12, 0, 0x07);
    EXPECT_EQ(Request(), L"05AB");

    // An overlapping mask starts a new group; a constant does not close the open one.
    command->AddRequestParameter(12, 0, 0x03);
    command->AddRequestConstant(0xEE, 0);
    EXPECT_EQ(Request(), L"05ABEE03");

    // A wider mask starts a wider group; the value lands under its mask, most significant first.
    Value(10).SetUShort(0x0ABC);
    command->AddRequestParameter(10, 0, 0x0FFF0);
    EXPECT_EQ(Request(), L"05ABEE03ABC0");
}

TEST_F(CommandAssembly, ReplyIsWrittenWithFlagsAndEvents) {
    command->AddResponseConstant(0x00, 0);
    command->AddResponseParameter(11, 0, 0xF8);
    command->AddResponseParameter(12, 0, 0x07);
    command->AddResponseParameter(10, 0);
    Parameter(11)->SetValueValid(false);
    service.GetCommunicationOptimizer()->Insert(10);
    service.GetCommunicationOptimizer()->Insert(11);

    Reply(L"3FAB1234");

    EXPECT_EQ(Value(11).GetUChar(), 0x15);
    EXPECT_EQ(Value(12).GetUChar(), 0x03);
    EXPECT_EQ(Value(10).GetUShort(), 0x1234);
    EXPECT_EQ(Transaction0(command)->GetResponseItems()[0]->m_constant, 0x3F);
    EXPECT_TRUE(Parameter(11)->IsValueValid());
    for (LONG id : {10, 11, 12})
        EXPECT_EQ(CountStoreEvents(100, id), 1u) << id;
    auto* optimizer = static_cast<CCommunicationOptimizer*>(service.GetCommunicationOptimizer());
    EXPECT_TRUE(optimizer->GetPending().empty());
}

TEST_F(CommandAssembly, ReplyBitFieldGroups) {
    // An overlapping mask starts a new group, so the two low nibbles come from two bytes.
    command->AddResponseParameter(11, 0, 0x0F);
    command->AddResponseParameter(12, 0, 0x0F);
    // A wider mask starts a wider group, read most significant byte first.
    command->AddResponseParameter(10, 0, 0x0FFF0);

    Reply(L"A1B2ABC5");

    EXPECT_EQ(Value(11).GetUChar(), 0x01);
    EXPECT_EQ(Value(12).GetUChar(), 0x02);
    EXPECT_EQ(Value(10).GetUShort(), 0x0ABC);
    // The groups take four bytes.
    EXPECT_THROW(Reply(L"A1B2AB"), CBaseException);
}

TEST_F(CommandAssembly, ShortReplyIsRefusedWithoutWriting) {
    command->AddResponseParameter(10, 0);
    command->AddResponseParameter(11, 0);
    Value(10).SetUShort(0x1111);
    ui.notifications.clear();

    for (const std::wstring& reply : {std::wstring(L"1234"), std::wstring()}) {
        try {
            Reply(reply);
            FAIL() << "accepted " << testing::PrintToString(reply);
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_COMMUNICATION_DATA);
        }
        EXPECT_EQ(Value(10).GetUShort(), 0x1111);
        EXPECT_FALSE(Parameter(10)->IsValueValid());
        EXPECT_FALSE(Parameter(11)->IsValueValid());
    }

    // Beyond the 128 bytes reserved for ordinary frames the check holds as well.
    for (LONG id = 100; id < 140; ++id) {
        Declare<CUInt32Parameter>(id);
        command->AddResponseParameter(id, 0);
    }
    EXPECT_THROW(Reply(std::wstring(2 * 140, L'A')), CBaseException);
    Reply(std::wstring(2 * (3 + 160), L'A'));
    EXPECT_EQ(Value(139).GetULong(), 0xAAAAAAAAu);
    EXPECT_TRUE(Parameter(10)->IsValueValid());
}

TEST_F(CommandAssembly, OddReplyTextFails) {
    command->AddResponseParameter(11, 0);
    EXPECT_THROW(Reply(L"ABC"), std::invalid_argument);
}

TEST_F(CommandAssembly, InvalidationMarksWithoutWriting) {
    command->AddResponseConstant(0x01, 0);
    command->AddResponseParameter(10, 0);
    command->AddResponseParameter(11, 0);
    Value(10).SetUShort(0x4242);
    ui.notifications.clear();

    Assembler().InvalidateResponseParameters(CCommandIdentifier(3, 0));

    EXPECT_FALSE(Parameter(10)->IsValueValid());
    EXPECT_FALSE(Parameter(11)->IsValueValid());
    EXPECT_EQ(Value(10).GetUShort(), 0x4242);
    EXPECT_EQ(ui.notifications.size(), 2u);
    EXPECT_EQ(CountStoreEvents(100, 10), 1u);
    EXPECT_EQ(CountStoreEvents(100, 11), 1u);
}

TEST_F(CommandAssembly, ParameterReferencesWalkRecordsAndArrays) {
    auto* array = new CHARTIndexArray(&store, 50, L"array");
    store.Add(array, 50);
    array->AddElement(2, 11, L"second", L"");
    auto* record = new CStandardCollectionParameter(&store, 60, L"record");
    store.Add(record, 60);
    record->AddMember(1, 50, L"array", L"");
    Value(12).SetUChar(2);

    const std::vector<IndexStep> steps{{1, 0}, {12, 1}};
    EXPECT_EQ(GetIndexValue(registry, steps[0]), 1);
    EXPECT_EQ(GetIndexValue(registry, steps[1]), 2);
    EXPECT_EQ(ResolveParameterReference(60, registry, steps), Parameter(11));
    EXPECT_EQ(ResolveParameterReference(60, registry, {{1, 0}}), array);
    EXPECT_EQ(ResolveParameterReference(10, registry, steps), Parameter(10));
    EXPECT_EQ(ResolveParameterReference(999, registry, steps), nullptr);
}

namespace {

// Records, at each value-change event, whether another thread could take the registry lock.
class CLockProbe : public IUIManager {
public:
    explicit CLockProbe(CLock* lock) : m_lock(lock) {}
    void NotifyAll(LONG, const std::wstring&) override { heldAtWrite.push_back(!FreeForOtherThread(m_lock)); }
    void NotifyControl(const std::wstring&, LONG, const std::wstring&) override {
        heldAtWrite.push_back(!FreeForOtherThread(m_lock));
    }
    std::vector<bool> heldAtWrite;

private:
    CLock* m_lock;
};

} // namespace

TEST_F(CommandAssembly, ReplyValuesAreWrittenUnderTheRegistryLock) {
    CLockProbe probe(registry.GetLock());
    store.SetUIManager(&probe);
    command->AddResponseParameter(11, 0, 0xF8);
    command->AddResponseParameter(12, 0, 0x07);
    command->AddResponseParameter(10, 0);

    Reply(L"AB1234");

    store.SetUIManager(&ui);
    EXPECT_EQ(std::vector<bool>({true, true, true}), probe.heldAtWrite);
    EXPECT_TRUE(FreeForOtherThread(registry.GetLock()));
}
