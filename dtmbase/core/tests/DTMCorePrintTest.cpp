// The frame's documentation requests: checked on the frame thread, built on the worker, waited for
// with the frame thread's messages flowing.
#include "DeviceModel/OperationsEntry.h"
#include "common/BaseException.h"
#include "dtmbase/core/tests/CoreUserControlFixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace coretest;

namespace {

constexpr LONG kPrintable = 41;
constexpr LONG kPrintableWithout = 42;
constexpr LONG kNotPrintable = 43;
constexpr LONG kUnknown = 77;
const wchar_t kData[] = L"<DocumentationData><Line text=\"one\"/></DocumentationData>";

class PrintTest : public CoreFixture {
protected:
    void SetUp() override {
        CoreFixture::SetUp();
        frame.Run([this] {
            CFunctionManagerImpl& functions = core->GetFunctionManager();
            functions.AddFunction(kPrintable, L"PRINT_A", 2, true);
            functions.AddFunction(kPrintableWithout, L"PRINT_B", 2, true);
            functions.AddFunction(kNotPrintable, L"PRINT_C", 2, false);
        });
    }
    std::wstring CallFor(LONG functionId) {
        std::wstring call;
        frame.Run([&] { call = core->GetFunctionManager().GetPrintFunctionCall(functionId, false, 1, 0); });
        return call;
    }
    // The answer on the frame thread; S_OK is required.
    std::wstring Document(const std::wstring& call) {
        std::wstring result = L"<unset>";
        frame.Run([&] { result = DocumentHere(call); });
        return result;
    }
    std::wstring DocumentHere(const std::wstring& call) {
        BSTR text = nullptr;
        EXPECT_EQ(S_OK, core->_GetDocumentation(CComBSTR(call.c_str()), &text));
        EXPECT_NE(nullptr, text);
        std::wstring result = text ? text : L"<null>";
        SysFreeString(text);
        return result;
    }
    // The level-1 entries of the documentation request since the mark.
    std::vector<LogEntry> RequestErrors(size_t mark) {
        std::vector<LogEntry> found;
        const auto errors = Errors();
        for (size_t i = mark; i < errors.size(); ++i)
            if (errors[i].category.find(L"CDTMCoreImpl::_GetDocumentation") == 0)
                found.push_back(errors[i]);
        return found;
    }
    // A request for the user documentation of kPrintable, posted to the frame thread while the
    // worker is held; answer and done tell its end.
    std::wstring WaitingRequest() {
        RegisterUserDocumentation(kPrintable);
        const std::wstring call = CallFor(kPrintable);
        Hold();
        frame.Post([this, call] {
            answer = DocumentHere(call);
            done.Set();
        });
        return call;
    }
    void RegisterUserDocumentation(LONG functionId) {
        ASSERT_TRUE(Manage(1, 9,
                           L"<UserDocumentation functionId='" + std::to_wstring(functionId) + L"'>" + kData +
                               L"</UserDocumentation>"));
        Drain();
    }

    std::wstring answer = L"<unset>";
    CTestEvent done;
};

std::wstring TextOf(USHORT code) {
    return CBaseException(L"", code, L"").GetDescription();
}

} // namespace

TEST_F(PrintTest, RefusedRequestsAnswerEmptyWithOneEntry) {
    struct Case {
        LONG state;
        LONG function;
        const wchar_t* call;
        USHORT code;
    };
    const Case cases[] = {
        {DTM_STATE_RUNNING, kPrintable, nullptr, ERR_REJECTED_BY_STATE_MACHINE},
        {DTM_STATE_CONFIGURED, kUnknown, nullptr, ERR_FUNCTION_NOT_FOUND},
        {DTM_STATE_CONFIGURED, kNotPrintable, nullptr, ERR_FUNCTION_NOT_FOUND},
        {DTM_STATE_CONFIGURED, 0, L"not xml", ERR_INVALID_XML_FORMAT},
        {DTM_STATE_CONFIGURED, 0, L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>", 0},
    };
    RegisterUserDocumentation(kPrintable);
    for (const Case& c : cases) {
        const std::wstring call = c.call ? c.call : CallFor(c.function);
        Force(c.state);
        const size_t mark = Errors().size();
        EXPECT_EQ(L"", Document(call)) << c.function;
        const auto errors = RequestErrors(mark);
        ASSERT_EQ(1u, errors.size()) << c.function;
        if (c.code != 0) {
            EXPECT_EQ(TextOf(c.code), errors[0].message) << c.function;
        }
        EXPECT_EQ(Errors().size(), mark + 1) << c.function;
    }
}

TEST_F(PrintTest, BuiltOnTheWorkerAndNeverAnEarlierAnswer) {
    RegisterUserDocumentation(kPrintable);
    const size_t mark = Errors().size();
    const std::wstring first = Document(CallFor(kPrintable));
    EXPECT_NE(std::wstring::npos, first.find(L"<Line text=\"one\"/>")) << first.size();
    EXPECT_EQ(L"", Document(CallFor(kPrintableWithout)));
    EXPECT_TRUE(RequestErrors(mark).empty());
    const std::wstring call = CallFor(kPrintable);
    HRESULT hr = S_OK;
    frame.Run([&] { hr = core->_GetDocumentation(CComBSTR(call.c_str()), nullptr); });
    EXPECT_EQ(E_POINTER, hr);
}

TEST_F(PrintTest, WaitKeepsTheFrameThreadDispatchingAndTurnsASecondRequestAway) {
    const std::wstring call = WaitingRequest();
    // The first request waits behind the held one, so this runs inside its wait.
    const size_t mark = Errors().size();
    std::wstring second = L"<unset>";
    bool insideTheWait = false;
    ASSERT_TRUE(frame.Run([&] {
        insideTheWait = !done.IsSet();
        second = DocumentHere(call);
    }));
    EXPECT_TRUE(insideTheWait);
    EXPECT_EQ(L"", second);
    const auto errors = RequestErrors(mark);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(TextOf(ERR_DTM_BUSY), errors[0].message);
    Release();
    ASSERT_TRUE(done.Wait());
    EXPECT_NE(std::wstring::npos, answer.find(L"<Line text=\"one\"/>")) << answer.size();
}

TEST_F(PrintTest, ASecondRequestTurnedAwayLeavesTheFirstOneItsAnswer) {
    const std::wstring call = WaitingRequest();
    ASSERT_TRUE(frame.Run([&] {
        // Inside the first one's wait: its answer is built and signalled before the second comes.
        auto second = std::make_unique<CommandRequest>(COMMAND_EDIT_ACTION, 2, 12, kSecondHold, L"");
        user->m_commandQueue.PushBack(second);
        Release();
        ASSERT_TRUE(user->secondHeld.Wait());
        EXPECT_EQ(L"", DocumentHere(call));
    }));
    user->secondGate.Set();
    ASSERT_TRUE(done.Wait());
    EXPECT_NE(std::wstring::npos, answer.find(L"<Line text=\"one\"/>")) << answer.size();
}

TEST_F(PrintTest, AWorkerStoppedBeforeTheRequestRanEndsTheWait) {
    const std::wstring call = WaitingRequest();
    // As a shutdown does: the waiting request is flushed, the worker stops.
    while (user->m_commandQueue.GetCount() == 0)
        ASSERT_FALSE(done.Wait(10));
    CFlushPredicate all;
    EXPECT_EQ(1u, user->m_commandQueue.RemoveIf(all));
    Release();
    user->m_commandQueue.Stop(false);
    ASSERT_TRUE(done.Wait());
    EXPECT_EQ(L"", answer);
}

TEST_F(PrintTest, ControlsRequestPrintingOfflineAndOnlineWithoutCommunication) {
    for (LONG mode : {1, 2}) {
        const size_t before = FrameCalls(L"OnPrint");
        EXPECT_TRUE(Manage(mode, 8, std::to_wstring(kPrintable)));
        Drain();
        EXPECT_EQ(before + 1, FrameCalls(L"OnPrint")) << mode;
    }
    const auto lines = frame.Double().Lines();
    const auto print = std::find_if(lines.begin(), lines.end(),
                                    [](const std::wstring& l) { return l.find(L"OnPrint") == 0; });
    ASSERT_NE(lines.end(), print);
    EXPECT_NE(std::wstring::npos, print->find(L"functionId=\"41\"")) << print->size();
}

TEST_F(PrintTest, ARunningMethodTurnsTheRequestAwayAtOnce) {
    RegisterUserDocumentation(kPrintable);
    const std::wstring call = CallFor(kPrintable);
    COperations* operations = core->m_pDeviceModel->GetOperations();
    std::thread method([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        operations->ExecuteMethodByName(L"self_test", kOnlineControl);
        CoUninitialize();
    });
    // The method waits for its user on its start page.
    ASSERT_TRUE(WaitHeard(*controls[1], 5000));
    ASSERT_TRUE(operations->IsMethodRunning());
    const size_t mark = Errors().size();
    EXPECT_EQ(L"", Document(call));
    const auto errors = RequestErrors(mark);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(TextOf(ERR_DTM_BUSY), errors[0].message);
    EXPECT_EQ(L"A device method is running", errors[0].details);
    frame.Run([&] { operations->CancelMethod(); });
    method.join();
}

TEST_F(PrintTest, OnlyTheOnlineFunctionAsksForTheDeviceAndOnlyBeforeAnIdentityCheck) {
    frame.Run([this] {
        try {
            core->GetFunctionManager().AddFunction(3, L"PRINT_ONLINE", 2, true);
        } catch (const CBaseException&) {
            // The core's own print function is there already.
        }
    });
    struct Case {
        LONG function;
        LONG identity;
        bool asked;
    };
    const Case cases[] = {{3, 0, true}, {3, 2, false}, {3, 1, false}, {kPrintableWithout, 0, false}};
    for (const Case& c : cases) {
        const std::wstring call = CallFor(c.function);
        core->SetIdentityState(c.identity);
        const size_t mark = logger.Entries().size();
        Document(call);
        const auto entries = logger.Entries();
        const bool asked = std::any_of(entries.begin() + mark, entries.end(), [](const LogEntry& e) {
            return e.location.find(L"CHARTIdentificationService::IsExpectedDeviceTypeConnected") !=
                   std::wstring::npos;
        });
        EXPECT_EQ(c.asked, asked) << c.function << " " << c.identity;
    }
}
