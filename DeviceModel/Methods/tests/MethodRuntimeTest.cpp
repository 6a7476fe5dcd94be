#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/BuiltInUIBase.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/Methods/tests/MethodTestSupport.h"
#include "DeviceModel/tests/GeneratedLayerDouble.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr LONG PAGE = CBuiltInLibraryBase::NOTIFY_METHOD_PAGE;
constexpr LONG ENDED = CMethodBase::NOTIFY_METHOD_ENDED;

// A method whose Execute itself fails, as a method would whose working copy cannot be made.
class CFailingMethod : public CLambdaMethod {
public:
    using CLambdaMethod::CLambdaMethod;
    std::wstring Execute(std::wstring&, const std::wstring&, const std::wstring&, IMethod*) override {
        ++executes;
        throw std::runtime_error("cannot start");
    }
    int executes = 0;
};

} // namespace

class MethodRuntime : public MethodFixture {};

TEST_F(MethodRuntime, StartPageOnlyWithACallerAndNotInAnAbortRun) {
    const struct {
        const wchar_t* caller;
        const wchar_t* help;
        const wchar_t* shown;
    } cases[] = {
        {Caller, L"", L"No help\n\nPress OK"},
        {Caller, L"HELP_1", L"Trims the zero\n\nPress OK"},
        {L"", L"", nullptr},
    };
    texts.AddText(L"HELP_1", L"Trims the zero");
    CLambdaMethod* method = AddMethod(1, nullptr);
    method->SetShowStartScreen(true);
    size_t pages = 0;
    for (const auto& c : cases) {
        method->SetHelp(c.help);
        Start(1, c.caller);
        if (c.shown) {
            const std::wstring page = AnswerPage(++pages, Clicked(L"ok"));
            EXPECT_EQ(PageAttribute(page, L"//ControlData", L"label"), c.shown);
        }
        ASSERT_TRUE(WaitForEnd());
    }
    EXPECT_EQ(method->runs, 3);
    EXPECT_EQ(ui.Of(PAGE).size(), 2u);
    EXPECT_EQ(ui.Of(ENDED).size(), 2u);

    // An abort run shows none.
    CLambdaMethod* parent = AddMethod(2, [method](CLambdaMethod& self) {
        self.AddAbortMethod(method);
        self.method_abort();
    });
    (void)parent;
    Start(2);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(method->runs, 4);
    EXPECT_EQ(ui.Of(PAGE).size(), 2u);
}

TEST_F(MethodRuntime, CancelOnTheStartPageSkipsTheBody) {
    CLambdaMethod* method = AddMethod(1, nullptr);
    method->SetShowStartScreen(true);
    Start(1);
    const std::wstring page = AnswerPage(1, Clicked(L"cancel"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(method->runs, 0);
    EXPECT_EQ(ui.Of(ENDED), (std::vector<Notification>{{Caller, ENDED, L""}}));

    // The page as the control gets it.
    EXPECT_EQ(ui.Of(PAGE)[0].key, Caller);
    EXPECT_EQ(PageAttribute(page, L"//GenericView", L"viewId"), L"1");
    EXPECT_EQ(PageAttribute(page, L"//FdtCaptionControl", L"label"), L"Zero trim");
    EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='ok']", L"label"), L"OK");
    EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='cancel']", L"label"), L"Cancel");
    EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='cancel']", L"actionId"), L"0");
    EXPECT_EQ(PageAttribute(page, L"//FdtButtonControl[@tag='ok']", L"groupType"), L"1");
    EXPECT_EQ(PageAttribute(page, L"/MethodPage/Response", L"clicked"), L"ok");
}

TEST_F(MethodRuntime, AnswersAreReadByTheirClickedTextExactly) {
    const struct {
        const wchar_t* clicked;
        bool cancels;
    } cases[] = {{L"cancel", true},  {L"ok", false}, {L"yes", false}, {L"No", false},
                 {L"Cancel", false}, {L"no", false}, {L"", false}};
    bool finished = false;
    AddMethod(1, [&finished](CLambdaMethod& self) {
        finished = false;
        self.Library().PutMessage(L"go on?", nullptr);
        finished = true;
    });
    size_t pages = 0;
    for (const auto& c : cases) {
        Start(1);
        AnswerPage(++pages, Clicked(c.clicked));
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(finished, !c.cancels) << c.clicked;
    }
    EXPECT_EQ(CBuiltInUIBase::ButtonOf(L"No"), CBuiltInUIBase::BUTTON_NO);
    EXPECT_EQ(CBuiltInUIBase::ButtonOf(L"yes"), CBuiltInUIBase::BUTTON_YES);
    EXPECT_EQ(CBuiltInUIBase::ButtonOf(L"no"), CBuiltInUIBase::BUTTON_OTHER);
}

TEST_F(MethodRuntime, AnAnswerBeforeTheWaitIsNotLost) {
    AddMethod(1, [](CLambdaMethod& self) { self.Library().PutMessage(L"m", nullptr); });
    // The control answers while the page is being posted, before the method waits.
    ui.onNotify = [this](const Notification& n) {
        if (n.id == PAGE)
            operations.SetMethodResponse(Clicked(L"ok"));
    };
    Start(1);
    EXPECT_TRUE(WaitForEnd());
    ui.onNotify = nullptr;
}

TEST_F(MethodRuntime, AnAnswerThatIsNotXMLFailsTowardsItsSender) {
    bool finished = false;
    AddMethod(1, [&finished](CLambdaMethod& self) {
        self.Library().Acknowledge(L"m", nullptr);
        finished = true;
    });
    Start(1);
    ui.WaitFor(PAGE, 1);
    EXPECT_ANY_THROW(operations.SetMethodResponse(L"<Response clicked='ok'"));
    EXPECT_TRUE(operations.IsMethodRunning());
    operations.SetMethodResponse(Clicked(L"ok"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(finished);
}

TEST_F(MethodRuntime, ACancelWithoutADialogEndsTheNextDialogOfTheRunOnly) {
    int stage = 0;
    AddMethod(1, [this, &stage](CLambdaMethod& self) {
        stage = 1;
        operations.CancelMethod();
        self.Library().PutMessage(L"never waits", nullptr);
        stage = 2;
    });
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(stage, 1);

    // A cancel left pending by the last run does not reach the next one.
    AddMethod(2, [this](CLambdaMethod&) { operations.CancelMethod(); });
    Start(2);
    ASSERT_TRUE(WaitForEnd());
    bool finished = false;
    AddMethod(3, [&finished](CLambdaMethod& self) {
        self.Library().PutMessage(L"waits", nullptr);
        finished = true;
    });
    Start(3);
    AnswerPage(2, Clicked(L"ok"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(finished);
}

TEST_F(MethodRuntime, EndNotificationOnlyAtTopLevelWithAKey) {
    CLambdaMethod* abortMethod = AddMethod(2, nullptr);
    AddMethod(1, [abortMethod](CLambdaMethod& self) {
        self.AddAbortMethod(abortMethod);
        self.method_abort();
    });
    Start(1, L"");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(ui.Of(ENDED).empty());
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ui.Of(ENDED), (std::vector<Notification>{{Caller, ENDED, L""}}));
    EXPECT_EQ(abortMethod->runs, 2);
    EXPECT_EQ(abortMethod->GetCallerId(), Caller);
    EXPECT_EQ(abortMethod->GetParent(), operations.GetMethod(1));
}

TEST_F(MethodRuntime, PagesGoToAllControlsWithoutACaller) {
    AddMethod(1, [](CLambdaMethod& self) { self.Library().PutMessage(L"m", nullptr); });
    Start(1, L"");
    AnswerPage(1, Clicked(L"ok"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(ui.Of(PAGE)[0].key, L"*");
}

TEST_F(MethodRuntime, AbortListHoldsTwentyAndRunsInOrderWhenTheBodyDoesNotEndNormally) {
    std::vector<LONG> order;
    std::vector<CLambdaMethod*> abortMethods;
    for (LONG id = 10; id < 12; ++id)
        abortMethods.push_back(AddMethod(id, [&order, id](CLambdaMethod&) { order.push_back(id); }));
    const struct {
        const char* ending;
        std::function<void(CLambdaMethod&)> end;
        bool abortMethodsRun;
    } cases[] = {
        {"normal", [](CLambdaMethod&) {}, false},
        {"method_abort", [](CLambdaMethod& self) { self.method_abort(); }, true},
        {"HART abort", [](CLambdaMethod&) { throw CBuiltInAbortException(L"x", 5); }, true},
        {"cancel", [](CLambdaMethod&) { throw cancel_exception(); }, true},
        {"failure", [](CLambdaMethod&) { throw std::runtime_error("boom"); }, true},
    };
    for (const auto& c : cases) {
        std::vector<LONG> added;
        AddMethod(1, [&](CLambdaMethod& self) {
            for (int i = 0; i < 20; ++i)
                added.push_back(self.AddAbortMethod(abortMethods[i % 2]));
            added.push_back(self.AddAbortMethod(abortMethods[0]));
            c.end(self);
        });
        order.clear();
        Start(1);
        ASSERT_TRUE(WaitForEnd());
        std::vector<LONG> expected(20, 0);
        expected.push_back(3);
        EXPECT_EQ(added, expected) << c.ending;
        EXPECT_EQ(order.size(), c.abortMethodsRun ? 20u : 0u) << c.ending;
        if (order.size() > 1) {
            EXPECT_EQ(order[0], 10);
            EXPECT_EQ(order[1], 11);
        }
        EXPECT_FALSE(operations.GetMethod(1)->HasAbortMethods()) << c.ending;
    }
    EXPECT_EQ(ui.Of(ENDED).size(), 5u);
}

// An id the method store does not hold gives a null method; it never reaches the list.
TEST_F(MethodRuntime, AMissingAbortMethodIsLeftOutAndTheOthersRun) {
    std::vector<LONG> order;
    CLambdaMethod* first = AddMethod(10, [&order](CLambdaMethod&) { order.push_back(10); });
    CLambdaMethod* second = AddMethod(11, [&order](CLambdaMethod&) { order.push_back(11); });
    std::vector<LONG> added;
    AddMethod(1, [&](CLambdaMethod& self) {
        added.push_back(self.AddAbortMethod(first));
        added.push_back(self.AddAbortMethod(operations.GetMethodStore()->GetMethod(99)));
        added.push_back(self.AddAbortMethod(second));
        self.RemoveAbortMethod(99);
        self.method_abort();
    });
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(added, (std::vector<LONG>{0, 3, 0}));
    EXPECT_EQ(order, (std::vector<LONG>{10, 11}));
    EXPECT_EQ(Logged(L"An abort method that does not exist is left out of the abort list.").size(), 1u);
    EXPECT_EQ(ui.Of(ENDED).size(), 1u);
}

TEST_F(MethodRuntime, AnErrorLeavingAnAbortMethodStopsTheList) {
    auto failing = std::make_unique<CFailingMethod>(&environment, 10, nullptr);
    CFailingMethod* first = failing.get();
    operations.GetMethodStore()->AddMethod(10, std::move(failing));
    CLambdaMethod* second = AddMethod(11, nullptr);
    CLambdaMethod* throwingBody = AddMethod(12, [](CLambdaMethod&) { throw std::runtime_error("inner"); });
    AddMethod(1, [&](CLambdaMethod& self) {
        self.AddAbortMethod(throwingBody);
        self.AddAbortMethod(second);
        self.AddAbortMethod(first);
        self.AddAbortMethod(second);
        self.method_abort();
    });
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    // A body that throws ends only its own abort method; an error out of Execute ends the list.
    EXPECT_EQ(throwingBody->runs, 1);
    EXPECT_EQ(second->runs, 1);
    EXPECT_EQ(first->executes, 1);
    const auto logged = Logged(L"There is an exception while processing abort method list.");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].details, L"cannot start");
    EXPECT_EQ(ui.Of(ENDED).size(), 1u);
}

TEST_F(MethodRuntime, AnswersAndCancelsReachTheRunningAbortMethod) {
    bool abortMethodFinished = false;
    CLambdaMethod* abortMethod = AddMethod(2, [&](CLambdaMethod& self) {
        self.Library().PutMessage(L"cleaning up", nullptr);
        abortMethodFinished = true;
    });
    AddMethod(1, [abortMethod](CLambdaMethod& self) {
        self.AddAbortMethod(abortMethod);
        self.AddAbortMethod(abortMethod);
        self.method_abort();
    });
    Start(1);
    AnswerPage(1, Clicked(L"ok"));
    EXPECT_EQ(ui.Of(PAGE)[0].key, Caller);
    ui.WaitFor(PAGE, 2);
    EXPECT_EQ(operations.GetMethod(1)->GetRunningAbortMethod(), abortMethod);
    operations.CancelMethod();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(abortMethod->runs, 2);
    EXPECT_TRUE(abortMethodFinished);
    EXPECT_EQ(operations.GetMethod(1)->GetRunningAbortMethod(), nullptr);
    EXPECT_EQ(ui.Of(ENDED).size(), 1u);
}

TEST_F(MethodRuntime, AWorkingCopyIsUsedAndNeverWrittenBack) {
    generated_double::BodyScope scope;
    generated_double::parameterBody = [](CVirtualMemory* store, ICommonServices*, IOperations*) {
        store->Add(new CUInt8Parameter(store, 10, L"p10"), 10);
    };
    // Declared as the model declares its stores.
    environment.m_pInitializers = generated_double::Factory();
    CHARTParameterInitializer(&online, &services, &operations, generated_double::Factory()).Initialize();
    CPrimitiveParameter* source = online.GetPrimitiveParameter(10);
    source->GetValueWrapper()->SetUChar(3);
    std::wstring storeName;
    BYTE seen = 0;
    CLambdaMethod* method = AddMethod(
        1,
        [&](CLambdaMethod& self) {
            CVirtualMemory* store = self.GetParameterStore();
            storeName = store->GetName();
            seen = store->GetPrimitiveParameter(10)->GetValueWrapper()->GetUChar();
            self.Library().AssignInteger(10, 9);
        },
        true);
    Start(1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(storeName, L"WorkingVM");
    EXPECT_EQ(seen, 3);
    EXPECT_EQ(source->GetValueWrapper()->GetUChar(), 3);
    EXPECT_EQ(method->GetParameterStore()->GetPrimitiveParameter(10)->GetValueWrapper()->GetUChar(), 9);
    EXPECT_TRUE(method->GetParameterStore()->IsOnline());
    EXPECT_EQ(method->GetParameterStore()->GetNotificationKeys(), (std::vector<std::wstring>{Caller}));
}

TEST_F(MethodRuntime, AFailedWorkingCopyLeavesTheOperationsIdle) {
    generated_double::BodyScope scope;
    struct CThrowingUpdater : CUpdaterBase {
        using CUpdaterBase::CUpdaterBase;
        void OnValueRead() override { throw std::runtime_error("updater failed"); }
        void OnValueWritten() override {}
    };
    generated_double::parameterBody = [](CVirtualMemory* store, ICommonServices*, IOperations*) {
        auto* parameter = new CUInt8Parameter(store, 10, L"p10");
        store->Add(parameter, 10);
        parameter->AddUpdater(new CThrowingUpdater(store, nullptr, nullptr));
    };
    environment.m_pInitializers = generated_double::Factory();
    CLambdaMethod* method = AddMethod(1, nullptr, true);
    EXPECT_THROW(operations.ExecuteMethod(1, Caller), std::runtime_error);
    EXPECT_FALSE(operations.IsMethodRunning());
    EXPECT_EQ(method->runs, 0);
    generated_double::parameterBody = nullptr;
    operations.ExecuteMethod(1, Caller);
    EXPECT_EQ(method->runs, 1);
}

TEST_F(MethodRuntime, AnEndlessDelayEndsWithinOneTickOfACancel) {
    CLambdaMethod* method = AddMethod(1, [](CLambdaMethod& self) {
        for (;;)
            self.Library().Delay(2, L"waiting", nullptr);
    });
    Start(1);
    Tick();
    Tick();
    WaitForDelayStarts(2);
    operations.CancelMethod();
    Tick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(method->runs, 1);
    EXPECT_EQ(ui.Of(ENDED).size(), 1u);
}

TEST_F(MethodRuntime, ARunWithAbortMethodsCannotBeCancelledAtShutdown) {
    CLambdaMethod* removed = AddMethod(2, nullptr);
    CLambdaMethod* kept = AddMethod(3, nullptr);
    AddMethod(1, [&](CLambdaMethod& self) {
        self.AddAbortMethod(removed);
        self.AddAbortMethod(kept);
        self.AddAbortMethod(removed);
        self.RemoveAbortMethod(2);
        self.RemoveAbortMethod(42);
        self.Library().PutMessage(L"m", nullptr);
        self.method_abort();
    });
    EXPECT_TRUE(operations.CanCancelMethod());
    Start(1);
    ui.WaitFor(PAGE, 1);
    EXPECT_FALSE(operations.CanCancelMethod());
    operations.SetMethodResponse(Clicked(L"ok"));
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(removed->runs, 1);
    EXPECT_EQ(kept->runs, 1);
    EXPECT_TRUE(operations.CanCancelMethod());
}
