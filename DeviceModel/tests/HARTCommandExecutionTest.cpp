#include "DeviceModel/BaseLibraryInterfaces.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "platform/com/Bstr.h"

#include <functional>

// Command 3 reads parameters 10 (16 bit) and 11 (8 bit); 48 reads parameter 20. Busy is of the
// type the device's table gives it, one that would otherwise open a message box.
class HARTExecution : public HartFixture {
protected:
    HARTExecution() {
        Declare<CUInt16Parameter>(10);
        Declare<CUInt8Parameter>(11);
        Declare<CUInt8Parameter>(20);
        command3 = AddCommand(3);
        command3->AddResponseParameter(10, 0);
        command3->AddResponseParameter(11, 0);
        command3->AddResponseCode(std::make_unique<CHARTResponseCode>(32, 4, L"busy", L""));
        command48 = AddCommand(48);
        command48->AddResponseParameter(20, 0);
    }
    CHARTStatus Run(LONG number = 3) { return service.ExecuteCommand(CCommandIdentifier(number, 0)); }
    std::vector<std::wstring> ResponseCodes() const {
        std::vector<std::wstring> codes;
        for (const auto& [id, data] : Broadcasts(551)) {
            const size_t at = data.find(L"responseCode=\"") + 14;
            codes.push_back(data.substr(at, data.find(L'"', at) - at));
        }
        return codes;
    }

    CHARTCommand* command3 = nullptr;
    CHARTCommand* command48 = nullptr;
};

TEST_F(HARTExecution, SuccessfulReadWritesValuesAndDeviceStatus) {
    access.AnswerCode(0, L"123405", 0x40);
    const CHARTStatus status = Run();

    EXPECT_EQ(status, CHARTStatus(0x40, STATUS_RESPONSE_CODE, 0));
    ASSERT_EQ(access.exchanges.size(), 1u);
    EXPECT_EQ(access.exchanges[0].command, 3);
    EXPECT_EQ(access.ownershipTimeouts, std::vector<DWORD>{10000});
    EXPECT_FALSE(access.held);
    EXPECT_EQ(Parameter(10)->GetValueWrapper()->GetUShort(), 0x1234);
    EXPECT_EQ(Parameter(0)->GetValueWrapper()->GetUChar(), 0x40);
    EXPECT_EQ(CountStoreEvents(100, 0), 1u);
    EXPECT_EQ(Broadcasts(1),
              (std::vector<std::pair<LONG, std::wstring>>{{1, L"<DTMInfo isCommunicating='1' />"},
                                                          {1, L"<DTMInfo isCommunicating='0' />"}}));
    ASSERT_EQ(Broadcasts(551).size(), 1u);
    EXPECT_EQ(Broadcasts(551)[0].second,
              L"<ResponseCodeInfo commandNumber=\"3\" commandTransaction=\"0\" responseCode=\"0\" "
              L"responseCodeType=\"0\" "
              L"responseCodeDescription=\"##success\" responseCodeHelp=\"\"/>\r\n");
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(dtm.errors.empty());
}

// Callers judge a reply by its response-code class through the last status; a lost reply has none.
TEST_F(HARTExecution, LastStatusIsThatOfTheLastReply) {
    CHARTStatus last;
    EXPECT_FALSE(service.GetLastStatus(last));
    access.AnswerCode(8, L"123405", 0x40);
    Run();
    ASSERT_TRUE(service.GetLastStatus(last));
    EXPECT_EQ(last, CHARTStatus(0x40, STATUS_RESPONSE_CODE, 8));

    access.AnswerCode(32, L"AA");
    CHARTStatus raw;
    service.ExecuteCommandRaw(CCommandIdentifier(3, 0), raw);
    ASSERT_TRUE(service.GetLastStatus(last));
    EXPECT_EQ(last, raw);

    EXPECT_THROW(Run(), CBaseException);
    EXPECT_FALSE(service.GetLastStatus(last));
}

TEST_F(HARTExecution, BusyOnceIsRetried) {
    access.AnswerCode(32, L"", 0x01).AnswerCode(0, L"123405");
    const CHARTStatus status = Run();

    EXPECT_EQ(status, CHARTStatus(0, STATUS_RESPONSE_CODE, 0));
    EXPECT_EQ(access.exchanges.size(), 2u);
    EXPECT_EQ(pauses, std::vector<DWORD>{200});
    EXPECT_EQ(ModelEntries(
                  L"HART Command 3, Transaction 0 failed because the device is busy. Retry to communicate.")
                  .size(),
              1u);
    EXPECT_EQ(ModelEntries(L"HART Command 3, Transaction 0: Retry of communication successful.").size(), 1u);
    // The innermost execution analyses first.
    EXPECT_EQ(ResponseCodes(), (std::vector<std::wstring>{L"0", L"32"}));
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_EQ(CountStoreEvents(100, 0), 2u);
    EXPECT_EQ(service.GetRetryCounter(), 0u);
}

TEST_F(HARTExecution, BusyBeyondTheLimitReturnsBusy) {
    for (int i = 0; i < 12; ++i)
        access.AnswerCode(32);
    const CHARTStatus status = Run();

    EXPECT_TRUE(status.IsResponseCode(32));
    EXPECT_EQ(access.exchanges.size(), 12u);
    EXPECT_EQ(pauses.size(), 11u);
    EXPECT_EQ(dtm.errors, std::vector<std::wstring>{L"Command 3/0: device stays busy"});
    EXPECT_EQ(service.GetRetryCounter(), 0u);
    EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(HARTExecution, FailureInsideRetryChainDoesNotShortenTheNext) {
    access.AnswerCode(32); // then the response is lost
    EXPECT_THROW(Run(), CBaseException);
    EXPECT_EQ(service.GetRetryCounter(), 0u);

    access.AnswerCode(0, L"123405");
    Run();
    EXPECT_TRUE(ModelEntries(L"HART Command 3, Transaction 0: Retry of communication successful.").empty());

    for (int i = 0; i < 12; ++i)
        access.AnswerCode(32);
    pauses.clear();
    Run();
    EXPECT_EQ(pauses.size(), 11u);
}

TEST_F(HARTExecution, MoreStatusFollowsWithCommand48) {
    access.AnswerCode(0, L"123405", 0x10).AnswerCode(0, L"77", 0x10);
    Run();
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{3, 48}));
    EXPECT_EQ(Parameter(20)->GetValueWrapper()->GetUChar(), 0x77);
    // Command 48's code is notified before the code of the command that announced it.
    ASSERT_EQ(Broadcasts(551).size(), 2u);
    EXPECT_NE(Broadcasts(551)[0].second.find(L"commandNumber=\"48\""), std::wstring::npos);

    access.exchanges.clear();
    access.AnswerCode(0, L"77", 0x10);
    Run(48);
    EXPECT_EQ(access.Commands(), std::vector<BYTE>{48});

    service.GetCommandAssembler()->GetCommandStore().RemoveCommand(48);
    access.exchanges.clear();
    access.AnswerCode(0, L"123405", 0x10);
    Run();
    EXPECT_EQ(access.Commands(), std::vector<BYTE>{3});
}

// A control hears one command's answer (its values, the end of the talk, its response code) in one
// delivery: held from the reply to the end of the command, but never across a wait.
TEST_F(HARTExecution, AnAnswersNotificationsAreHeldTogetherButNeverAcrossAWait) {
    access.AnswerCode(0, L"123405", 0x40);
    Run();
    ASSERT_GE(ui.notifications.size(), 4u);
    EXPECT_EQ(ui.holds, (std::vector<std::pair<size_t, size_t>>{{1, ui.notifications.size()}}))
        << "all but the start of the talk";
    EXPECT_EQ(ui.depth, 0);

    const auto noTalkStartsWhileHeld = [&](const char* what) {
        for (const auto& [first, end] : ui.holds)
            for (size_t i = first; i < end; ++i)
                EXPECT_NE(ui.notifications[i].data, L"<DTMInfo isCommunicating='1' />") << what << " " << i;
        EXPECT_EQ(ui.depth, 0) << what;
    };
    std::vector<int> depthWhileWaiting;
    service.SetRetryPause([&](DWORD) { depthWhileWaiting.push_back(ui.depth); });
    dialog.onShow = [&] { depthWhileWaiting.push_back(ui.depth); };
    Transaction0(command3)->AddResponseCode(std::make_unique<CHARTResponseCode>(5, 3, L"too_few", L""));
    const struct {
        const char* what;
        std::function<void()> script;
    } cases[] = {
        {"more status", [&] { access.AnswerCode(0, L"123405", 0x10).AnswerCode(0, L"77", 0x10); }},
        {"busy retry", [&] { access.AnswerCode(32).AnswerCode(0, L"123405"); }},
        {"message box", [&] { access.AnswerCode(5); }},
        {"short reply", [&] { access.AnswerCode(0, L"12"); }},
    };
    for (const auto& c : cases) {
        ui.notifications.clear();
        ui.holds.clear();
        c.script();
        try {
            Run();
        } catch (const CBaseException&) {
        }
        noTalkStartsWhileHeld(c.what);
    }
    EXPECT_EQ(depthWhileWaiting, (std::vector<int>{0, 0})) << "the busy pause and the message box";
}

TEST_F(HARTExecution, CommunicationErrorIsNotified) {
    access.Answer(L"123405", CHARTStatus(0, STATUS_COMMUNICATION, 0x90));
    const CHARTStatus status = Run();

    EXPECT_EQ(status.m_kind, STATUS_COMMUNICATION);
    EXPECT_EQ(Broadcasts(550), (std::vector<std::pair<LONG, std::wstring>>{{550, L"144"}}));
    EXPECT_TRUE(Broadcasts(551).empty());
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_FALSE(Parameter(10)->IsValueValid());
    EXPECT_FALSE(Parameter(11)->IsValueValid());
}

TEST_F(HARTExecution, ResponseCodeTypesDecideTheMessageBox) {
    struct Case {
        LONG type;
        bool messageBox;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{3, true}, Case{4, true}, Case{5, true},
                          Case{6, true}, Case{0, false}}) {
        Transaction0(command3)->AddResponseCode(
            std::make_unique<CHARTResponseCode>(7, c.type, L"in_write_protect_mode", L""));
        texts.AddText(L"in_write_protect_mode", L"write protected");
        dialog.shown.clear();
        ui.notifications.clear();
        Parameter(10)->SetValueValid(true);
        access.AnswerCode(7, L"123405");

        EXPECT_TRUE(Run().IsResponseCode(7));
        EXPECT_EQ(ResponseCodes(), std::vector<std::wstring>{L"7"}) << c.type;
        EXPECT_FALSE(Parameter(10)->IsValueValid());
        ASSERT_EQ(dialog.shown.size(), c.messageBox ? 1u : 0u) << c.type;
        if (c.messageBox) {
            EXPECT_EQ(dialog.shown[0].type, 3);
            EXPECT_EQ(dialog.shown[0].title, L"Response code");
            EXPECT_EQ(dialog.shown[0].text, L"Command 3/0 answered 7: write protected");
            EXPECT_EQ(dialog.shown[0].buttons, 1);
            EXPECT_EQ(dialog.shown[0].defaultButton, 3);
        }
    }
    EXPECT_EQ(ModelEntries(L"Command 3/0 answered 7: write protected").size(), 7u);
}

TEST_F(HARTExecution, ResponseCodeLookupOrder) {
    command3->AddResponseCode(std::make_unique<CHARTResponseCode>(9, 1, L"command_wide", L""));
    access.AnswerCode(9);
    Run();
    ASSERT_EQ(Broadcasts(551).size(), 1u);
    EXPECT_NE(Broadcasts(551)[0].second.find(L"##command_wide"), std::wstring::npos);

    ui.notifications.clear();
    access.AnswerCode(64);
    Run();
    EXPECT_TRUE(Broadcasts(551).empty());
    const auto unknown = ModelEntries(L"Unknown response code received");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].details,
              L"No response code defined for Command 3 Transaction 0. Command response was: 64");

    ui.notifications.clear();
    service.SetResponseCodeAnalysisSuppressed(true);
    access.AnswerCode(9);
    Run();
    EXPECT_TRUE(Broadcasts(551).empty());
}

TEST_F(HARTExecution, MessageBoxIsShownWithoutTheOwnership) {
    Transaction0(command3)->AddResponseCode(std::make_unique<CHARTResponseCode>(5, 3, L"too_few", L""));
    bool heldDuringDialog = true;
    dialog.onShow = [&] { heldDuringDialog = access.held; };
    access.AnswerCode(5);
    Run();
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_FALSE(heldDuringDialog);
}

TEST_F(HARTExecution, WithoutAccessObjectNothingIsExchanged) {
    service.SetHartAccess(nullptr);
    EXPECT_EQ(Run(), CHARTStatus());
    EXPECT_TRUE(access.exchanges.empty());
    EXPECT_EQ(ResponseCodes(), std::vector<std::wstring>{L"0"});

    CHartBaseLibraryInterfaces hart;
    hart.m_pHartAccess = &access;
    CBaseLibraryInterfaces plain;
    service.SetBaseLibraryInterfaces(&plain);
    EXPECT_EQ(service.GetHartAccess(), nullptr);
    service.SetBaseLibraryInterfaces(&hart);
    EXPECT_EQ(service.GetHartAccess(), &access);
}

TEST_F(HARTExecution, TransactionFailuresAreReportedAndPassedOn) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"ownership time-out", [&] { access.ownershipAvailable = false; }},
        {"lost response", [] {}},
        {"reconnect fails",
         [&] {
             access.connected = false;
             access.reconnectSucceeds = false;
         }},
        {"short reply", [&] { access.AnswerCode(0, L"12"); }},
        {"empty reply", [&] { access.AnswerCode(0, L""); }},
    };
    for (const Case& c : cases) {
        access = CScriptedHartAccess();
        dtm.errors.clear();
        Parameter(10)->GetValueWrapper()->SetUShort(0x5555);
        ui.notifications.clear();
        service.GetCommunicationOptimizer()->Insert(10);
        Parameter(10)->SetValueValid(true);
        c.arrange();

        try {
            Run();
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const CBaseException& e) {
            EXPECT_EQ(e.GetLocation().find(L"CHARTCommunicationService::ExecuteCommand"), 0u) << c.name;
            if (std::string(c.name).find("reply") != std::string::npos) {
                EXPECT_EQ(e.GetErrorCode(), ERR_INVALID_COMMUNICATION_DATA) << c.name;
            }
        }
        EXPECT_EQ(Parameter(10)->GetValueWrapper()->GetUShort(), 0x5555) << c.name;
        EXPECT_FALSE(access.held) << c.name;
        EXPECT_EQ(dtm.errors, std::vector<std::wstring>{L"Communication failed"}) << c.name;
        EXPECT_FALSE(service.IsCommunicating()) << c.name;
        EXPECT_TRUE(
            static_cast<CCommunicationOptimizer*>(service.GetCommunicationOptimizer())->GetPending().empty());
        EXPECT_TRUE(Broadcasts(551).empty()) << c.name;
    }
    // A reply too short for its items leaves no value marked valid.
    EXPECT_FALSE(Parameter(10)->IsValueValid());

    // A transaction without response data takes an empty reply as complete.
    AddCommand(38);
    access = CScriptedHartAccess();
    dtm.errors.clear();
    access.AnswerCode(0, L"");
    EXPECT_EQ(Run(38), CHARTStatus(0, STATUS_RESPONSE_CODE, 0));
    EXPECT_TRUE(dtm.errors.empty());
}

TEST_F(HARTExecution, OwnershipTimeOutNamesTheAccessObject) {
    access.ownershipAvailable = false;
    try {
        Run();
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetDescription(), L"Timeout on Device Access object occured.");
    }
    EXPECT_EQ(access.ownershipTimeouts, std::vector<DWORD>{10000});
    EXPECT_TRUE(access.exchanges.empty());
}

TEST_F(HARTExecution, RawExchangeSkipsRetryAndAnalysis) {
    Parameter(10)->SetValueValid(true);
    access.AnswerCode(32, L"AA");
    CHARTStatus status;
    EXPECT_EQ(service.ExecuteCommandRaw(CCommandIdentifier(3, 0), status), L"AA");
    EXPECT_TRUE(status.IsResponseCode(32));
    EXPECT_EQ(access.exchanges.size(), 1u);
    EXPECT_EQ(access.ownershipTimeouts, std::vector<DWORD>{5000});
    EXPECT_TRUE(Parameter(10)->IsValueValid());
    EXPECT_TRUE(Broadcasts(551).empty());

    access.AnswerCode(0, L"567801");
    service.ExecuteCommandRaw(CCommandIdentifier(3, 0), status);
    EXPECT_EQ(Parameter(10)->GetValueWrapper()->GetUShort(), 0x5678);

    access.ownershipAvailable = false;
    try {
        service.ExecuteCommandRaw(CCommandIdentifier(3, 0), status);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetDescription(), L"Error during communication with synchronizer!");
    }
    EXPECT_EQ(dtm.errors, std::vector<std::wstring>{L"Device communication error"});
    const auto entries = ModelEntries(L"Error reading from device.");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].details, L"Error during execution of command 3; number 3 transaction 0 \n");
}

TEST_F(HARTExecution, CommandRequestRunsTheNamedCommand) {
    access.AnswerCode(0, L"77");
    CCommunicationRequest request(
        REQUEST_EXECUTE_COMMAND,
        std::wstring(L"<CommandIdentifier commandNumber='48' commandTransaction='0'/>"), std::wstring());
    service.HandleCommunicationRequest(&request);
    EXPECT_EQ(access.Commands(), std::vector<BYTE>{48});
}

TEST_F(HARTExecution, IndexValuesAreSetBeforeTheRequest) {
    Declare<CUInt8Parameter>(40);
    Declare<CUInt16Parameter>(41);
    CHARTCommand* command = AddCommand(9);
    command->AddRequestParameter(40, 0);
    command->AddRequestParameter(41, 0);
    CCommandIdentifier identifier(9, 0);
    identifier.m_requestIndexValues = {{40, 5}, {41, 300}};
    Selector().AddCommandIdentifier(10, identifier, 0);

    EXPECT_EQ(service.GetCommandIdentifierForParameterRead(10), identifier);
    access.AnswerCode(0);
    service.ExecuteCommand(identifier);
    ASSERT_EQ(access.exchanges.size(), 1u);
    EXPECT_EQ(access.exchanges[0].request, L"05012C");
}

TEST_F(HARTExecution, MissingIdentifierNamesTheParameter) {
    services.GetLookup()->Register(11, L"pressure_unit");
    try {
        service.GetCommandIdentifierForParameterWrite(11);
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetDescription(), L"No write command");
        EXPECT_EQ(e.GetMessage(), L"\nCan't find an identifier to write parameter: pressure_unit.");
        EXPECT_EQ(e.GetLocation().find(L"CHARTCommunicationService::GetCommandIdentifierForParameterWrite"),
                  0u);
    }
}

TEST_F(HARTExecution, AssemblyFailurePassesOnUnreported) {
    AddCommand(12)->AddRequestParameter(999, 0);
    EXPECT_THROW(Run(12), std::runtime_error);
    EXPECT_TRUE(access.exchanges.empty());
    EXPECT_TRUE(dtm.errors.empty());
    // The controls must not go on showing a transaction that never started.
    EXPECT_FALSE(service.IsCommunicating());
    EXPECT_EQ(Broadcasts(1).back().second, L"<DTMInfo isCommunicating='0' />");
}

// The text is written directly, as the document it used to be built through wrote it: the same
// attribute order, quotes, escapes and line end for any description.
TEST(ResponseCodeInfo, TextIsTheDocumentsOwnForAnyDescription) {
    const wchar_t* descriptions[] = {L"",
                                     L"no command specific errors",
                                     L"a & b < c > d",
                                     L"quote \" apostrophe '",
                                     L"tab\tline\nreturn\r",
                                     L"\u00fcber \u20ac"};
    for (const wchar_t* description : descriptions) {
        CComPtr<IXMLDOMDocument2> document = GetXMLLoader().LoadFromString(
            L"<ResponseCodeInfo commandNumber='' commandTransaction='' responseCode='' responseCodeType='' "
            L"responseCodeDescription='' responseCodeHelp=''/>",
            false, GetNullNamespaceManager());
        CComPtr<IXMLDOMElement> root;
        ASSERT_EQ(document->get_documentElement(&root), S_OK);
        const std::pair<const wchar_t*, std::wstring> values[] = {{L"commandNumber", L"48"},
                                                                  {L"commandTransaction", L"-1"},
                                                                  {L"responseCode", L"32"},
                                                                  {L"responseCodeType", L"4"},
                                                                  {L"responseCodeDescription", description}};
        for (const auto& [name, value] : values)
            ASSERT_EQ(root->setAttribute(CComBSTR(name), CComVariant(value.c_str())), S_OK);
        CComBSTR xml;
        ASSERT_EQ(document->get_xml(&xml), S_OK);
        EXPECT_EQ(BuildResponseCodeInfo(48, -1, 32, 4, description), std::wstring(xml.m_str, xml.Length()))
            << description;
    }
}
