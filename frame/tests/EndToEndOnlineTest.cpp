// The DTM online through the frame's parent channel to the simulated transmitter: the identity check
// and upload, reads and writes, a method, a foreign device, the parent's abort, shutdown and release
// with work still queued or a user interface still open.
#include "frame/tests/EndToEnd.h"

#include "frame/transmitter/Encoding.h"
#include "platform/base/Text.h"
#include "platform/fdt/MethodInteraction.h"

#include <algorithm>

namespace endtoend {
namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::vector<LONG> Ids(const std::vector<frameconsole::Notification>& notifications) {
    std::vector<LONG> ids;
    for (const auto& n : notifications)
        ids.push_back(n.id);
    return ids;
}

bool Contains(const std::vector<LONG>& ids, std::initializer_list<LONG> ordered) {
    auto at = ids.begin();
    for (const LONG id : ordered) {
        at = std::find(at, ids.end(), id);
        if (at == ids.end())
            return false;
        ++at;
    }
    return true;
}

size_t Count(const std::vector<channel::Record>& records, const wchar_t* method) {
    return static_cast<size_t>(std::count_if(records.begin(), records.end(), [&](const channel::Record& r) {
        return !r.answer && r.method == method;
    }));
}

class EndToEndOnline : public EndToEnd {
protected:
    // New, connected, the online user interface open; uploaded: its identity check and upload done.
    void GoOnline(Dtm& dtm, CComPtr<frameconsole::CConsoleControl>& online, bool uploaded = false) {
        ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
        if (IsSkipped())
            return;
        ASSERT_TRUE(Connect(dtm));
        online = OpenConsole(dtm, true);
        ASSERT_NE(online, nullptr);
        if (uploaded)
            ENDTOEND_DTM_PART(ASSERT_EQ(online->WaitForConsistency(), L"success"));
    }
    static std::optional<frameconsole::MethodButton> FirstMethod(frameconsole::CConsoleControl& online) {
        for (const auto& menu : online.Menus())
            for (const auto& button : online.MenuMethods(menu.viewId))
                return button;
        return std::nullopt;
    }
    // Releases communication and the DTM once the case is done.
    void Finish(Dtm& dtm, CComPtr<frameconsole::CConsoleControl>& online) {
        if (online)
            CloseUserInterface(online->InvokeId());
        online = nullptr;
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
        ASSERT_NO_FATAL_FAILURE(Release(dtm));
    }
};

TEST_P(EndToEndOnline, IdentityCheckAndUploadThenReadsShowAndWritesReachTheTransmitter) {
    Dtm dtm = Create(L"PT-201");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online));
    if (IsSkipped())
        return;
    std::wstring upload;
    ENDTOEND_DTM_PART(upload = online->WaitForConsistency());
    EXPECT_EQ(upload, L"success");
    const auto notes = online->Notifications();
    EXPECT_TRUE(Contains(Ids(notes), {150, 151, 141, 140, 142}));
    const auto ended = std::find_if(notes.begin(), notes.end(), [](const auto& n) { return n.id == 151; });
    ASSERT_NE(ended, notes.end());
    EXPECT_EQ(ended->data, L"1");
    if (FdtVersion() == "1.2.1") {
        const std::vector<std::wstring> calls = dtm.container->CallNames();
        EXPECT_GE(std::count(calls.begin(), calls.end(), L"OnStateChanged"), 1)
            << "transition documents under 1.2.1";
    }

    // The device's tag, read: the parameter showing it is the tag parameter.
    const std::string tag = Trimmed(Transmitter().GetPackedAscii("tag"));
    std::vector<LONG> ids;
    for (const auto& p : online->AllParameters())
        ids.push_back(p.id);
    std::vector<frameconsole::ParameterValue> read;
    ENDTOEND_DTM_PART(read = online->Read(ids));
    const auto shown = std::find_if(read.begin(), read.end(),
                                    [&](const auto& p) { return Trimmed(text::ToUtf8(p.value)) == tag; });
    ASSERT_NE(shown, read.end()) << "no parameter shows the device's tag \"" << tag << "\"";
    EXPECT_EQ(online->Set(shown->id, L"PT-NEW"), L"");
    EXPECT_EQ(Trimmed(Transmitter().GetPackedAscii("tag")), "PT-NEW") << "the write reached the device";
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AMethodRunsWithAnsweredPagesAndCanBeCancelled) {
    Dtm dtm = Create(L"PT-202");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online, true));
    if (IsSkipped())
        return;
    const std::optional<frameconsole::MethodButton> method = FirstMethod(*online);
    ASSERT_TRUE(method) << "no method in the online menus";
    frameconsole::MethodResult run;
    ENDTOEND_DTM_PART(run = online->RunMethod(method->tag));
    EXPECT_FALSE(run.pages.empty());
    EXPECT_FALSE(run.cancelled);
    const auto ends = [&] {
        const std::vector<LONG> ids = online->NotificationIds();
        return std::count(ids.begin(), ids.end(), 5001);
    };
    const auto ended = ends();
    frameconsole::MethodResult cancelled = online->RunMethod(method->tag, {}, 0);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(ends(), ended + 1) << "a cancelled method ends too";
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AForeignDeviceGetsTheStopMessageADisconnectAndNoMoreTraffic) {
    MakeDeviceForeign();
    Dtm dtm = Create(L"PT-203");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online));
    if (IsSkipped())
        return;
    std::wstring result;
    ENDTOEND_DTM_PART(result = online->WaitForConsistency());
    EXPECT_NE(result, L"success");
    EXPECT_EQ(result, L"identity check: 2");
    EXPECT_TRUE(WaitForCall(dtm, L"UserDialog", 0)) << "the stop message reaches the user";
    EXPECT_TRUE(PumpUntil([&] { return Count(Parent().Records(), L"DisconnectRequest") > 0; }));
    const size_t transactions = Count(Parent().Records(), L"TransactionRequest");
    // No answer is to come: the read's wait is cut short.
    online->SetTimeout(std::chrono::seconds(2));
    EXPECT_THROW(online->Read(online->AllParameters().front().id), frameconsole::ConsoleError);
    EXPECT_EQ(Count(Parent().Records(), L"TransactionRequest"), transactions)
        << "no device traffic after the stop";
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AMethodForAForeignDeviceIsRefusedAndNoneOfItsCommandsReachesTheDevice) {
    // Another device type answers.
    Transmitter().AddFault({transmitter::Fault::Kind::IdentityByte, 0, -1, 0x77, 2});
    Dtm dtm = Create(L"PT-207");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online));
    if (IsSkipped())
        return;
    std::wstring result;
    ENDTOEND_DTM_PART(result = online->WaitForConsistency());
    EXPECT_NE(result, L"success");
    ASSERT_TRUE(WaitForCall(dtm, L"UserDialog", 0));
    ASSERT_TRUE(PumpUntil([&] { return Count(Parent().Records(), L"DisconnectRequest") > 0; }));
    const size_t connects = Count(Parent().Records(), L"ConnectRequest");
    const size_t transactions = Count(Parent().Records(), L"TransactionRequest");
    const std::vector<std::uint8_t> commands = {214, 1, 37, 15};
    std::vector<int> reached;
    for (const std::uint8_t command : commands)
        reached.push_back(Transmitter().Requests(command));
    const size_t calls = dtm.container->Calls().size();

    frameconsole::MethodResult run;
    ENDTOEND_DTM_PART(run = online->RunMethod(L"applied_zero_method"));
    EXPECT_TRUE(run.pages.empty()) << "the method does not start";
    EXPECT_TRUE(WaitForCall(dtm, L"UserDialog", calls)) << "the identity message tells why";
    EXPECT_EQ(Count(Parent().Records(), L"ConnectRequest"), connects);
    EXPECT_EQ(Count(Parent().Records(), L"TransactionRequest"), transactions);
    for (size_t i = 0; i < commands.size(); ++i)
        EXPECT_EQ(Transmitter().Requests(commands[i]), reached[i]) << "command " << int(commands[i]);
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AParentsAbortIsShownAndLeavesTheCommunicationSet) {
    Dtm dtm = Create(L"PT-204");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online, true));
    if (IsSkipped())
        return;
    const size_t seen = online->NotificationCount();
    Parent().NotifyAbort(true);
    EXPECT_TRUE(
        online->WaitForNotification(frameconsole::kDtmInformation, L"<DTMInfo state='Aborted' />", seen))
        << "the abort shows in the user interface";
    EXPECT_EQ(online->DtmInformation()[L"state"], L"CommunicationSet");
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AShutdownWithReadsQueuedDropsThemAndStillSignals) {
    Dtm dtm = Create(L"PT-205");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online, true));
    if (IsSkipped())
        return;
    const LONG id = online->AllParameters().front().id;
    CComPtr<IParameterAccess> access = dtm.As<IParameterAccess>();
    const size_t before = online->NotificationCount();
    const size_t transactions = Count(Parent().Records(), L"TransactionRequest");
    constexpr int kQueued = 50;
    for (int i = 0; i < kQueued; ++i) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        ASSERT_EQ(access->ExecutePreEditAction(2, CComBSTR(frameconsole::kOnlineProgId), id, VARIANT_FALSE,
                                               &queued),
                  S_OK);
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->PrepareToReleaseCommunication(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    const auto failure = dtm.container->WaitFor(L"OnPreparedToReleaseCommunication", kWait);
    ASSERT_FALSE(failure) << *failure;
    const auto ids = online->NotificationIds();
    EXPECT_LT(std::count(ids.begin() + static_cast<std::ptrdiff_t>(before), ids.end(), 100), kQueued);
    // The shutdown drops the queue once it has started: what ran before that is the DTM's timing.
    EXPECT_LT(Count(Parent().Records(), L"TransactionRequest") - transactions, static_cast<size_t>(kQueued))
        << "the queued reads were dropped, not run";
    ASSERT_EQ(dtm.Fdt()->ReleaseCommunication(&ok), S_OK);
    // From here on the channel is neither asked nor answers: nothing of the DTM still holds it.
    const size_t records = Parent().Records().size();
    CloseUserInterface(online->InvokeId());
    online = nullptr;
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
    EXPECT_EQ(Parent().Records().size(), records) << "the channel was used after the release";
}

// A read tells the user interface that the device is being talked to, then each value read, then
// that the talk is over, and the command's response code; in that order, every read.
TEST_P(EndToEndOnline, EachReadSendsItsNotificationsInOrder) {
    Dtm dtm = Create(L"PT-208");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online, true));
    if (IsSkipped())
        return;
    const LONG id = online->AllParameters().front().id;
    const std::wstring talking = L"<DTMInfo isCommunicating='1' />";
    const std::wstring done = L"<DTMInfo isCommunicating='0' />";
    for (int read = 0; read < 2; ++read) {
        const size_t before = online->NotificationCount();
        ENDTOEND_DTM_PART(online->Read(id));
        const auto is = [](LONG n, std::optional<std::wstring> data) {
            return [n, data](const frameconsole::Notification& x) {
                return x.id == n && (!data || x.data == *data);
            };
        };
        // The tail of what went before may still arrive after `before`: each is looked for
        // around the value.
        std::vector<frameconsole::Notification> notes;
        using Iterator = std::vector<frameconsole::Notification>::const_iterator;
        Iterator value, start;
        const auto complete = [&] {
            notes = online->Notifications();
            const auto from = notes.cbegin() + static_cast<std::ptrdiff_t>(before);
            value = std::find_if(from, notes.cend(), is(frameconsole::kParameterRead, std::to_wstring(id)));
            start = std::find_if(from, value, is(frameconsole::kDtmInformation, talking));
            return value != notes.cend() && start != value &&
                   std::find_if(value, notes.cend(), is(frameconsole::kDtmInformation, done)) !=
                       notes.cend() &&
                   std::find_if(start, notes.cend(), is(551, std::nullopt)) != notes.cend();
        };
        ASSERT_TRUE(PumpUntil(complete)) << "read " << read << ": the start, the value, the end and the code";
        const auto code = std::find_if(start, notes.cend(), is(551, std::nullopt));
        EXPECT_NE(code->data.find(L"<ResponseCodeInfo commandNumber="), std::wstring::npos) << read;
    }
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, PrepareToReleaseWithAControlNeverClosedReturnsAndTheControlsCallsFailCleanly) {
    Dtm dtm = Create(L"PT-206");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CComPtr<frameconsole::CConsoleControl> offline = OpenConsole(dtm, false);
    ASSERT_NE(offline, nullptr);
    // The frame lets the DTM's close request go unanswered.
    dtm.container->Script(L"CloseActiveXControlRequest", {S_OK, VARIANT_FALSE, L""});
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->PrepareToRelease(&ok), S_OK);
    const auto failure = dtm.container->WaitFor(L"OnPreparedToRelease", kWait);
    EXPECT_FALSE(failure) << *failure;
    EXPECT_THROW(offline->Menus(), frameconsole::ConsoleError);
    EXPECT_THROW(offline->Set(1, L"1"), frameconsole::ConsoleError);
    EXPECT_TRUE(CloseUserInterface(offline->InvokeId()));
    offline = nullptr;
    dtm.container->SetDtm(nullptr);
    dtm.object.Release();
    m_objects.erase(dtm.tag);
}

TEST_P(EndToEndOnline, ADeviceThatDoesNotAnswerEndsTheIdentityCheckAndKeepsTheConnection) {
    transmitter::Fault silent;
    silent.kind = transmitter::Fault::Kind::NoDevice;
    silent.count = -1;
    Transmitter().AddFault(silent);
    Dtm dtm = Create(L"PT-207");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online));
    if (IsSkipped())
        return;
    std::wstring result;
    ENDTOEND_DTM_PART(result = online->WaitForConsistency());
    EXPECT_EQ(result, L"identity check: 2") << "the online user interface hears the end of the check";
    EXPECT_EQ(Count(Parent().Records(), L"DisconnectRequest"), 0u) << "the next online action checks again";
    Transmitter().ClearFaults();
    ASSERT_NO_FATAL_FAILURE(Finish(dtm, online));
}

TEST_P(EndToEndOnline, AMethodStartedWithoutCommunicationIsRefusedNotReportedStarted) {
    Dtm dtm = Create(L"PT-208");
    ASSERT_NO_FATAL_FAILURE(StartNew(dtm));
    if (IsSkipped())
        return;
    CComPtr<IMethodInteraction> methods = dtm.As<IMethodInteraction>();
    ASSERT_NE(methods, nullptr);
    VARIANT_BOOL started = VARIANT_TRUE;
    const HRESULT hr =
        methods->ExecuteMethod(CComBSTR(frameconsole::kOnlineProgId), CComBSTR(L"zero_trim"), &started);
    if (hr == E_NOTIMPL)
        GTEST_SKIP() << "the DTM does not run methods yet";
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(started, VARIANT_FALSE) << "a method that was not queued is not reported started";
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

TEST_P(EndToEndOnline, AMethodWaitingForItsUserInterfaceHoldsUpNeitherTheReleaseNorTheDocumentation) {
    Dtm dtm = Create(L"PT-209");
    CComPtr<frameconsole::CConsoleControl> online;
    ASSERT_NO_FATAL_FAILURE(GoOnline(dtm, online, true));
    if (IsSkipped())
        return;
    const std::optional<frameconsole::MethodButton> method = FirstMethod(*online);
    ASSERT_TRUE(method) << "no method in the online menus";
    const size_t seen = online->NotificationCount();
    VARIANT_BOOL started = VARIANT_FALSE;
    ASSERT_EQ(dtm.As<IMethodInteraction>()->ExecuteMethod(CComBSTR(frameconsole::kOnlineProgId),
                                                          CComBSTR(method->tag), &started),
              S_OK);
    ASSERT_EQ(started, VARIANT_TRUE);
    ASSERT_TRUE(online->WaitForNotification(frameconsole::kMethodPage, std::nullopt, seen));

    CComBSTR documentation;
    EXPECT_EQ(dtm.As<IDtmDocumentation>()->GetDocumentation(CComBSTR(FunctionCallOf(L"3")), &documentation),
              S_OK);
    EXPECT_EQ(documentation.Length(), 0u) << "answered at once while the method waits";

    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(dtm.Fdt()->PrepareToReleaseCommunication(&ok), S_OK);
    if (ok == VARIANT_TRUE) {
        const auto failure = dtm.container->WaitFor(L"OnPreparedToReleaseCommunication", kWait);
        ASSERT_FALSE(failure) << *failure;
        ASSERT_EQ(dtm.Fdt()->ReleaseCommunication(&ok), S_OK);
    } else {
        EXPECT_FALSE(dtm.container->TakeErrors().empty()) << "a method that refuses cancelling is named";
        online->RunMethod(method->tag, {}, 0);
        ASSERT_NO_FATAL_FAILURE(Disconnect(dtm));
    }
    CloseUserInterface(online->InvokeId());
    online = nullptr;
    ASSERT_NO_FATAL_FAILURE(Release(dtm));
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndOnline, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
