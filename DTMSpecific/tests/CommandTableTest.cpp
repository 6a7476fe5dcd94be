#include "DTMSpecific/CommunicationInitializers.h"
#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/Command.h"
#include "DeviceModel/CommandAssembler.h"
#include "DeviceModel/CommandIdentifier.h"
#include "DeviceModel/CommandSelector.h"
#include "DeviceModel/CommandStore.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/LookupService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/tests/HartTestDoubles.h"

#include <cstring>
#include <vector>

namespace {

const LONG DeclarationOrder[] = {130, 131, 133, 134, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 188,
                                 189, 190, 191, 192, 194, 198, 200, 201, 202, 208, 209, 210, 211, 214, 215,
                                 216, 217, 0,   11,  1,   2,   3,   6,   14,  15,  12,  17,  13,  18,  16,
                                 19,  34,  35,  36,  37,  38,  39,  40,  43,  44,  45,  46,  47,  48,  53};

// The real parameter layer in the online store, then the command table over the HART service.
class CommandTable : public HartFixture {
protected:
    // The fixture's stand-in for device_status gives way to the real one.
    CommandTable() {
        CHARTParameterInitializer(&store, &services, nullptr, &layer).Initialize();
        CCommandInitializer(service.GetCommandAssembler(), service.GetCommandSelector()).Initialize();
    }

    CHARTCommand& Command(LONG number) {
        auto* command = dynamic_cast<CHARTCommand*>(service.GetCommandAssembler()->GetCommand(number));
        if (!command)
            throw std::runtime_error("no command " + std::to_string(number));
        return *command;
    }
    const TransactionItems& Request(LONG number) {
        return Command(number).GetTransaction(0)->GetRequestItems();
    }
    const TransactionItems& Response(LONG number) {
        return Command(number).GetTransaction(0)->GetResponseItems();
    }
    LONG FirstCommand(LONG id, LONG write) {
        return Selector().GetCommandIdentifierForParameter(id, write).GetCommandNumber();
    }
    ULONG Value(LONG id) { return Parameter(id)->GetValueWrapper()->GetULong(); }

    CGeneratedLayer layer;
};

TEST(CommandTableFailure, IsLoggedOnceWithItsLocation) {
    CRecordingLogger log;
    CFakeLanguageTexts texts;
    CCommonServices services;
    CParameters registry;
    CCommandAssembler assembler(nullptr, &services, registry);
    EXPECT_NO_THROW(CCommandInitializer(&assembler, nullptr).Initialize());
    EXPECT_EQ(assembler.GetCommand(130), nullptr);
    std::vector<LogEntry> errors;
    for (const auto& e : log.Entries())
        if (e.level == LOG_LEVEL_ERROR)
            errors.push_back(e);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].category, L"");
    EXPECT_EQ(errors[0].location.rfind(
                  L"CCommandInitializer::Initialize (.\\DTMSpecific\\CommunicationInitializers:640)", 0),
              0u);
}

TEST_F(CommandTable, DeclaresEveryCommandWithItsCodes) {
    size_t reads = 0, writes = 0;
    for (LONG id = 0; id < 200; ++id) {
        if (Selector().HasReadCommand(id))
            reads += Selector().GetCommandIdentifiersForParameter(id, 0).size();
        if (Selector().HasWriteCommand(id))
            writes += Selector().GetCommandIdentifiersForParameter(id, 1).size();
    }
    EXPECT_EQ(reads, 84u);
    EXPECT_EQ(writes, 35u);
    for (LONG number : DeclarationOrder) {
        SCOPED_TRACE(number);
        CHARTCommand& command = Command(number);
        EXPECT_EQ(command.GetName(), std::to_wstring(number));
        EXPECT_EQ(services.GetLookup()->GetIDForName(std::to_wstring(number)), number + 30000);
        const CHARTResponseCode* success = command.GetResponseCode(0);
        ASSERT_NE(success, nullptr);
        EXPECT_EQ(success->GetDescriptionKey(), L"no_command_specific_errors");
        EXPECT_EQ(success->GetType(), 0);
        for (const auto& [code, entry] : command.GetResponseCodes())
            EXPECT_EQ(entry->GetHelpKey(), L"") << code;
    }
    const struct {
        LONG command, code, type;
        const wchar_t* key;
    } codes[] = {{179, 5, 6, L"too_few_data_bytes_recieved"},
                 {177, 5, 3, L"too_few_data_bytes_recieved"},
                 {6, 2, 3, L"invalid_poll_address_selection"},
                 {35, 14, 2, L"span_too_small"},
                 {37, 14, 2, L"new_LRV_pushed_URV_over_USL"},
                 {48, 8, 1, L"update_in_progress"},
                 {1, 8, 1, L"update_failure"},
                 {216, 6, 6, L"xmtr_specific_command_error"},
                 {14, 32, 4, L"busy"}};
    for (const auto& c : codes) {
        SCOPED_TRACE(testing::Message() << c.command << "/" << c.code);
        const CHARTResponseCode* code = Command(c.command).GetResponseCode(c.code);
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(code->GetType(), c.type);
        EXPECT_EQ(code->GetDescriptionKey(), c.key);
    }
    EXPECT_EQ(Command(35).GetResponseCodes().size(), 13u);
    EXPECT_EQ(Command(134).GetResponseCodes().size(), 1u);
}

TEST_F(CommandTable, SelectsTheFirstCommandOfEachList) {
    const struct {
        LONG id, write, command;
    } cases[] = {{5, 0, 1},    {4, 0, 1},    {114, 0, 2}, {118, 1, 35}, {119, 1, 35}, {1, 1, 6},
                 {2, 0, 13},   {2, 1, 18},   {12, 1, 53}, {12, 0, 3},   {5, 1, 44},   {9, 0, 15},
                 {117, 1, 47}, {120, 0, 48}, {104, 0, 0}, {92, 0, 0},   {16, 1, 210}, {29, 1, 177}};
    for (const auto& c : cases)
        EXPECT_EQ(FirstCommand(c.id, c.write), c.command) << c.id << "/" << c.write;
    EXPECT_EQ(Selector().GetCommandIdentifiersForParameter(5, 0).size(), 4u);
    for (LONG id : {124, 57}) {
        EXPECT_FALSE(Selector().HasReadCommand(id)) << id;
        EXPECT_FALSE(Selector().HasWriteCommand(id)) << id;
    }
    EXPECT_FALSE(Selector().HasReadCommand(1));
    EXPECT_FALSE(Selector().HasReadCommand(97));
    ASSERT_GT(Request(35).size(), 0u);
    EXPECT_EQ(Request(35)[0]->m_parameterId, 5);
}

TEST_F(CommandTable, ReadsAndWritesGoThroughTheDeclaredLayouts) {
    access.AnswerCode(0, L"0C42C80000");
    service.ReadParameter(4);
    ASSERT_EQ(access.Commands(), (std::vector<BYTE>{1}));
    EXPECT_EQ(Value(5), 12u);
    EXPECT_FLOAT_EQ(Parameter(4)->GetValueWrapper()->GetFloat(), 100.0f);

    // Reading polling_address finds no command: nothing is sent.
    service.ReadParameter(1);
    EXPECT_EQ(access.exchanges.size(), 1u);
    try {
        Selector().GetCommandIdentifierForParameter(1, 0);
        ADD_FAILURE() << "a read command for polling_address";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetDescription(), L"No read command");
    }

    // Command 35 sends the range unit first, then the upper and the lower range value.
    Parameter(5)->GetValueWrapper()->SetULong(12);
    Parameter(118)->GetValueWrapper()->SetFloat(100.0f);
    Parameter(119)->GetValueWrapper()->SetFloat(0.0f);
    Parameter(118)->SetHandling(2);
    access.AnswerCode(0, L"0C42C8000000000000");
    service.WriteParameter(118, 0);
    ASSERT_EQ(access.exchanges.size(), 2u);
    EXPECT_EQ(access.exchanges[1].command, 35);
    EXPECT_EQ(access.exchanges[1].request, L"0C42C8000000000000");
}

TEST_F(CommandTable, RepliesAreTakenApartByTheDeclaredLayouts) {
    // Byte 0 is a constant that is not compared; byte 7 holds two masked values.
    access.AnswerCode(0, L"00360D050501022B00010203");
    service.ExecuteCommand(CCommandIdentifier(0, 0));
    const struct {
        LONG id;
        ULONG value;
    } identity[] = {{88, 54}, {90, 13}, {99, 5}, {100, 5}, {101, 1},
                    {102, 2}, {103, 5}, {92, 3}, {96, 0},  {104, 0x010203}};
    for (const auto& c : identity)
        EXPECT_EQ(Value(c.id), c.value) << c.id;

    access.AnswerCode(0, L"FE360D0506020311C0040506");
    service.ExecuteCommand(CCommandIdentifier(11, 0));
    EXPECT_EQ(access.exchanges.back().request.size(), 12u) << "the packed tag in six bytes";
    EXPECT_EQ(Value(101), 2u);
    EXPECT_EQ(Value(103), 0x11u >> 3);
    EXPECT_EQ(Value(92), 0x11u & 7);
    EXPECT_EQ(Value(96), 0xC0u);
    EXPECT_EQ(Value(104), 0x040506u);

    access.AnswerCode(0, L"0100000000000000000221000000000000000000");
    service.ExecuteCommand(CCommandIdentifier(188, 0));
    EXPECT_EQ(Value(12), 0x21u);
    EXPECT_EQ(Value(20), 2u);

    access.AnswerCode(0, L"010203040506");
    service.ExecuteCommand(CCommandIdentifier(48, 0));
    EXPECT_EQ(Value(120), 1u);
    EXPECT_EQ(Value(123), 4u);

    Parameter(57)->GetValueWrapper()->SetULong(1);
    access.AnswerCode(0, L"");
    service.ExecuteCommand(CCommandIdentifier(217, 0));
    EXPECT_EQ(access.exchanges.back().command, 217);
    EXPECT_EQ(access.exchanges.back().request, L"01");
    EXPECT_TRUE(Response(217).empty());

    const struct {
        LONG command;
        size_t requestBytes;
    } sizes[] = {{17, 24}, {18, 6 + 12 + 3}, {19, 3}, {35, 9}, {53, 2}, {133, 0}, {201, 7}, {181, 12}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(service.GetCommandAssembler()->AssembleRequest(CCommandIdentifier(c.command, 0)).size(),
                  2 * c.requestBytes);
    }
    EXPECT_EQ(service.GetCommandAssembler()->AssembleRequest(CCommandIdentifier(53, 0)).substr(0, 2), L"01");
    for (LONG empty : {133, 191, 192, 211, 36, 37, 38, 43}) {
        EXPECT_TRUE(Request(empty).empty()) << empty;
        EXPECT_TRUE(Response(empty).empty()) << empty;
    }
}

} // namespace
