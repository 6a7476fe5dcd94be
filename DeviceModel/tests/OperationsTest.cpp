#include "DeviceModel/CommonServices.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/MethodStore.h"
#include "DeviceModel/OperationsEntry.h"
#include "DeviceModel/tests/MethodDoubles.h"
#include "common/BaseException.h"
#include "common/tests/TestServices.h"
#include "common/tests/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

// Records its runs; the body of a run is set by the test.
class CFakeMethod : public CNullMethod {
public:
    using CNullMethod::CNullMethod;

    std::wstring Execute(std::wstring& result, const std::wstring& argument, const std::wstring& callerId,
                         IMethod*) override {
        runs.emplace_back(argument, callerId);
        if (body)
            body();
        result = L"done";
        return result;
    }
    void Cancel() override { ++cancels; }
    void SetResponse(const std::wstring& response) override { responses.push_back(response); }
    bool HasAbortMethods() override { return hasAbortMethods; }

    std::vector<std::pair<std::wstring, std::wstring>> runs;
    std::vector<std::wstring> responses;
    std::function<void()> body;
    int cancels = 0;
    bool hasAbortMethods = false;
};

class OperationsEntry : public ::testing::Test {
protected:
    OperationsEntry() {
        first = Add(20000, L"zero_trim");
        second = Add(20001, L"loop_test");
    }
    CFakeMethod* Add(LONG id, const std::wstring& name) {
        auto method = std::make_unique<CFakeMethod>(id, name);
        CFakeMethod* raw = method.get();
        operations.GetMethodStore()->AddMethod(id, std::move(method));
        return raw;
    }
    std::vector<LogEntry> Entries(const std::wstring& message) { return log.Entries(message); }

    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CHARTMethodEnvironment environment{nullptr, nullptr, nullptr, &services, nullptr};
    COperations operations{&environment};
    CFakeMethod* first = nullptr;
    CFakeMethod* second = nullptr;
};

TEST_F(OperationsEntry, RunsWithTheTextAsCallerId) {
    EXPECT_EQ(environment.GetMethodStore(), operations.GetMethodStore());
    bool runningInside = false;
    first->body = [&] { runningInside = operations.IsMethodRunning(); };

    EXPECT_TRUE(operations.ExecuteMethod(20000, L"Calderis.KorvanePyrel1Ctrl"));
    ASSERT_EQ(first->runs.size(), 1u);
    EXPECT_EQ(first->runs[0], (std::pair<std::wstring, std::wstring>{L"", L"Calderis.KorvanePyrel1Ctrl"}));
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(operations.IsMethodRunning());

    EXPECT_TRUE(operations.ExecuteMethodByName(L"loop_test", L""));
    EXPECT_EQ(second->runs.size(), 1u);
    EXPECT_EQ(operations.GetMethodByName(L"loop_test"), second);
    EXPECT_THROW(operations.ExecuteMethodByName(L"no_such_method", L""), CBaseException);
}

TEST_F(OperationsEntry, SecondStartIsRefusedAndLogged) {
    struct Case {
        const wchar_t* callerId;
        int level;
        const wchar_t* message;
    };
    for (const Case& c :
         {Case{L"", LOG_LEVEL_WARNING,
               L"Possible endless recursion in Method Layer. The Method is not executed!"},
          Case{L"Sorrelin.KorvanePyrel1Ctrl", LOG_LEVEL_ERROR, L"Possible Corruption in Method Layer."}}) {
        second->runs.clear();
        bool answer = false;
        bool stillRunning = false;
        first->body = [&] {
            answer = operations.ExecuteMethod(20001, c.callerId);
            stillRunning = operations.IsMethodRunning();
        };
        operations.ExecuteMethod(20000, L"");
        EXPECT_TRUE(answer);
        EXPECT_TRUE(stillRunning);
        EXPECT_TRUE(second->runs.empty());
        const auto entries = Entries(c.message);
        ASSERT_EQ(entries.size(), 1u) << c.message;
        EXPECT_EQ(entries[0].level, c.level);
    }
}

TEST_F(OperationsEntry, IdleCallsAreRefused) {
    EXPECT_TRUE(operations.ExecuteMethod(99, L""));
    EXPECT_FALSE(operations.IsMethodRunning());
    EXPECT_EQ(Entries(L"Method with id 99 does not exist").size(), 1u);

    EXPECT_FALSE(operations.CancelMethod());
    EXPECT_EQ(Entries(L"Corruption in Method Layer").size(), 1u);
    EXPECT_FALSE(operations.SetMethodResponse(L"<Response/>"));
    const auto responses = Entries(L"There was a response for a method which is not running");
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].details, L"<Response/>");
    EXPECT_TRUE(operations.CanCancelMethod());
}

TEST_F(OperationsEntry, CancelAndResponseReachTheRunningMethodFromAnotherThread) {
    CTestEvent started;
    CTestEvent answered;
    first->hasAbortMethods = true;
    first->body = [&] {
        started.Set();
        EXPECT_TRUE(answered.Wait());
    };
    std::thread worker([&] { operations.ExecuteMethod(20000, L"Sorrelin.KorvanePyrel1Ctrl"); });
    ASSERT_TRUE(started.Wait());

    EXPECT_TRUE(operations.IsMethodRunning());
    EXPECT_FALSE(operations.CanCancelMethod());
    EXPECT_TRUE(operations.SetMethodResponse(L"<Answer/>"));
    EXPECT_TRUE(operations.CancelMethod());
    answered.Set();
    worker.join();

    EXPECT_EQ(first->responses, std::vector<std::wstring>{L"<Answer/>"});
    EXPECT_EQ(first->cancels, 1);
    EXPECT_FALSE(operations.IsMethodRunning());
    first->hasAbortMethods = false;
}

TEST(MethodStore, LaterMethodOfAnIdWins) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CMethodStore store(&services);
    store.AddMethod(5, std::make_unique<CFakeMethod>(5, L"old"));
    auto replacement = std::make_unique<CFakeMethod>(5, L"new");
    IMethod* second = replacement.get();
    store.AddMethod(5, std::move(replacement));
    EXPECT_EQ(store.GetMethod(5), second);
    size_t overwrites = 0;
    for (const auto& e : log.Entries())
        overwrites +=
            e.message == L"There is already a method with id 5 ! The old one was overwritten." ? 1 : 0;
    EXPECT_EQ(overwrites, 1u);
    EXPECT_EQ(services.GetLookup()->GetIDForName(L"old"), 5);
}

TEST(MethodStore, EnvironmentLosesTheStoreWithTheOperations) {
    CFakeLanguageTexts texts;
    CRecordingLogger log;
    CCommonServices services;
    CHARTMethodEnvironment environment{nullptr, nullptr, nullptr, &services, nullptr};
    EXPECT_THROW(environment.GetMethodStore(), std::runtime_error);
    { COperations operations(&environment); }
    EXPECT_THROW(environment.GetMethodStore(), std::runtime_error);
}
