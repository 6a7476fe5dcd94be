#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/tests/HartTestDoubles.h"

// Command 1 reads 10, command 2 reads 20 (the unit of 10), 3 reads 30 and 32, 4 reads 31;
// command 35 writes 10 and 36 writes 20.
class CommunicationRules : public HartFixture {
protected:
    CommunicationRules() {
        for (LONG id : {10, 20, 30, 31, 32})
            Declare<CUInt8Parameter>(id);
        Reads(1, {10});
        Reads(2, {20});
        Reads(3, {30, 32});
        Reads(4, {31});
        Writes(35, 10);
        Writes(36, 20);
        service.SetOperations(&operations);
    }
    void Reads(LONG number, std::initializer_list<LONG> ids) {
        CHARTCommand* command = AddCommand(number);
        for (LONG id : ids) {
            command->AddResponseParameter(id, 0);
            Selector().AddCommandIdentifier(id, number, 0, 0);
        }
        replies[static_cast<BYTE>(number)] = std::wstring(2 * ids.size(), L'1');
    }
    void Writes(LONG number, LONG id) {
        CHARTCommand* command = AddCommand(number);
        command->AddRequestParameter(id, 0);
        command->AddResponseParameter(id, 0);
        Selector().AddCommandIdentifier(id, number, 0, 1);
        replies[static_cast<BYTE>(number)] = L"22";
    }
    // Every command is answered with code 0 and data that fits it.
    void AnswerAll(BYTE code = 0) {
        access.onExchange = [this, code](BYTE command) { access.AnswerCode(code, replies[command]); };
    }
    CCommunicationOptimizer& Optimizer() {
        return *static_cast<CCommunicationOptimizer*>(service.GetCommunicationOptimizer());
    }

    std::map<BYTE, std::wstring> replies;
    CFakeOperations operations;
};

TEST_F(CommunicationRules, HandlingAndVisibilityDecide) {
    AnswerAll();
    struct Case {
        LONG handling;
        bool visible;
        bool read;
        bool written;
    };
    for (const Case& c : {Case{0, true, true, false}, Case{1, true, false, true}, Case{2, true, true, true},
                          Case{3, true, false, false}, Case{2, false, false, false}}) {
        Parameter(10)->SetHandling(c.handling);
        Parameter(10)->SetVisible(c.visible);
        access.exchanges.clear();
        service.ReadParameter(10);
        EXPECT_EQ(access.Commands(), c.read ? std::vector<BYTE>{1} : std::vector<BYTE>{}) << c.handling;
        access.exchanges.clear();
        service.WriteParameter(10, 0);
        EXPECT_EQ(access.Commands(), c.written ? std::vector<BYTE>{35} : std::vector<BYTE>{}) << c.handling;
    }
    EXPECT_TRUE(ModelEntries(L"Error reading parameter").empty());
    EXPECT_TRUE(dtm.errors.empty());

    Optimizer().Insert(10);
    service.ReadParameter(10);
    EXPECT_TRUE(Optimizer().GetPending().empty());
}

TEST_F(CommunicationRules, CommandForAParameterOutsideTheStoreIsRunDirectly) {
    AnswerAll();
    CHARTCommand* command = AddCommand(7);
    command->AddResponseConstant(0, 0);
    Selector().AddCommandIdentifier(500, 7, 0, 0);
    Selector().AddCommandIdentifier(500, 7, 0, 1);
    replies[7] = L"00";
    service.ReadParameter(500);
    service.WriteParameter(500, 1);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{7, 7}));
}

TEST_F(CommunicationRules, FailedReadIsReportedOnce) {
    Optimizer().Insert(31);
    try {
        service.ReadParameter(10); // the response is lost
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetLocation().find(L"CCommunicationService::ReadParameter"), 0u);
    }
    const auto entries = ModelEntries(L"Error reading parameter");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].details, L"Cannot read Label 10");
    EXPECT_EQ(std::count(dtm.errors.begin(), dtm.errors.end(), L"Cannot read Label 10"), 1);
    EXPECT_TRUE(Optimizer().GetPending().empty());

    // A write without a write command ends in the selector's failure.
    dtm.errors.clear();
    EXPECT_THROW(service.WriteParameter(30, 0), CBaseException);
    EXPECT_EQ(dtm.errors, std::vector<std::wstring>{L"Cannot write Label 30"});
}

TEST_F(CommunicationRules, UnknownParameterIsNamedByItsId) {
    EXPECT_THROW(service.ReadParameter(777), CBaseException);
    EXPECT_EQ(dtm.errors, std::vector<std::wstring>{L"Parameter 777 does not exist"});
}

TEST_F(CommunicationRules, UnitIsReadFirstUnlessTheReplyCarriesIt) {
    AnswerAll();
    Parameter(10)->SetUnitParameter(Parameter(20));
    service.ReadParameter(10);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{2, 1}));

    access.exchanges.clear();
    Parameter(30)->SetUnitParameter(Parameter(32));
    service.ReadParameter(30);
    EXPECT_EQ(access.Commands(), std::vector<BYTE>{3});
}

TEST_F(CommunicationRules, DependentsAreReReadInAscendingOrderOnce) {
    AnswerAll();
    for (LONG id : {32, 31, 30})
        Parameter(10)->AddDependentParameter(Parameter(id));

    service.WriteParameter(10, 0);
    EXPECT_EQ(access.Commands(), std::vector<BYTE>{35});

    access.exchanges.clear();
    CCommunicationRequest request(REQUEST_WRITE, 10, std::wstring());
    service.HandleCommunicationRequest(&request);
    // 32 brings 30 along (command 3), so 30 is not asked for again; 31 (command 4) comes first.
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{35, 4, 3}));
    EXPECT_FALSE(service.IsReReadingDependents());

    // A dependent that is not read must not take the other dependents of its command along.
    Parameter(20)->AddDependentParameter(Parameter(30));
    Parameter(20)->AddDependentParameter(Parameter(32));
    Parameter(30)->SetVisible(false);
    access.exchanges.clear();
    service.WriteParameter(20, 1);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{36, 3}));
    Parameter(30)->SetVisible(true);

    // Without an optimizer each dependent is read in list order.
    service.SetCommunicationOptimizer(nullptr);
    access.exchanges.clear();
    service.WriteParameter(10, 1);
    EXPECT_EQ(access.Commands(), (std::vector<BYTE>{35, 3, 4, 3}));
}

TEST_F(CommunicationRules, ActionsFrameTheCommand) {
    AnswerAll();
    Parameter(10)->SetPreReadAction(20001);
    Parameter(10)->SetPostReadAction(20002);
    Parameter(10)->SetPreWriteAction(20003);
    Parameter(10)->SetPostWriteAction(20004);
    std::vector<std::wstring> order;
    access.onExchange = [&](BYTE command) {
        order.push_back(L"exchange " + std::to_wstring(command));
        access.AnswerCode(0, replies[command]);
    };

    service.ReadParameter(10);
    service.WriteParameter(10, 0);
    ASSERT_EQ(operations.calls.size(), 4u);
    EXPECT_EQ(operations.calls[0], (std::pair<LONG, std::wstring>{20001, L""}));
    EXPECT_EQ(operations.calls[1].first, 20002);
    EXPECT_EQ(operations.calls[2].first, 20003);
    EXPECT_EQ(operations.calls[3].first, 20004);
    EXPECT_EQ(dtm.modifiedInDevice, std::vector<bool>{true});

    // A refused write runs no post-write action and leaves the device state alone.
    operations.calls.clear();
    access.onExchange = [&](BYTE) { access.AnswerCode(7); };
    service.WriteParameter(10, 0);
    ASSERT_EQ(operations.calls.size(), 1u);
    EXPECT_EQ(operations.calls[0].first, 20003);
    EXPECT_EQ(dtm.modifiedInDevice, std::vector<bool>{true});

    // A failing pre-read action stops the command before it is sent.
    operations.calls.clear();
    access.exchanges.clear();
    operations.throwBaseException = true;
    EXPECT_THROW(service.ReadParameter(10), CBaseException);
    EXPECT_TRUE(access.exchanges.empty());
    EXPECT_EQ(ModelEntries(L"Error executing action").size(), 1u);
}

TEST_F(CommunicationRules, RequestsAndCommunicatingState) {
    CCommunicationRequest unknown(7, 10, std::wstring());
    service.HandleCommunicationRequest(&unknown);
    service.HandleCommunicationRequest(nullptr);
    const auto entries = ModelEntries(L"Unknown request");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].details, L"CCommunicationService::HandleCommunicationRequest");

    service.SetIsCommunicating(false);
    service.SetIsCommunicating(true);
    service.SetIsCommunicating(true);
    EXPECT_EQ(Broadcasts(1),
              (std::vector<std::pair<LONG, std::wstring>>{{1, L"<DTMInfo isCommunicating='1' />"}}));
}
