#include "platform/com/Apartment.h"

#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

// Apartment state is per thread: every case runs on a fresh one.
void OnNewThread(const std::function<void()>& body) {
    std::thread(body).join();
}

struct InitCase {
    const char* name;
    std::vector<DWORD> modes; // successive CoInitializeEx calls
    std::vector<HRESULT> results;
    com::ApartmentKind kind; // after the calls
};

class CoInitializeSequence : public testing::TestWithParam<InitCase> {};

TEST_P(CoInitializeSequence, GivesTheDocumentedResultsAndCounts) {
    const InitCase& c = GetParam();
    OnNewThread([&] {
        int counted = 0;
        for (size_t i = 0; i < c.modes.size(); ++i) {
            HRESULT hr = CoInitializeEx(nullptr, c.modes[i]);
            EXPECT_EQ(hr, c.results[i]) << "call " << i;
            if (SUCCEEDED(hr))
                ++counted;
        }
        EXPECT_EQ(com::CurrentApartment().kind, c.kind);
        // Every successful call, S_FALSE included, needs its own CoUninitialize.
        for (int i = 0; i < counted; ++i) {
            EXPECT_EQ(com::CurrentApartment().kind, c.kind);
            CoUninitialize();
        }
        EXPECT_EQ(com::CurrentApartment().kind, com::ApartmentKind::None);
    });
}

constexpr DWORD STA = COINIT_APARTMENTTHREADED;
constexpr DWORD MTA = COINIT_MULTITHREADED;
using K = com::ApartmentKind;

INSTANTIATE_TEST_SUITE_P(
    Apartment, CoInitializeSequence,
    testing::Values(
        InitCase{
            "StaThenSameThenOther", {STA, STA, MTA}, {S_OK, S_FALSE, RPC_E_CHANGED_MODE}, K::SingleThreaded},
        InitCase{
            "MtaThenSameThenOther", {MTA, MTA, STA}, {S_OK, S_FALSE, RPC_E_CHANGED_MODE}, K::MultiThreaded},
        InitCase{"FlagsBesideTheModel",
                 {STA | COINIT_DISABLE_OLE1DDE, STA | COINIT_SPEED_OVER_MEMORY},
                 {S_OK, S_FALSE},
                 K::SingleThreaded}),
    [](const testing::TestParamInfo<InitCase>& info) { return info.param.name; });

TEST(Apartment, CoInitializeAndOleInitializeAreTheStaForm) {
    OnNewThread([] {
        EXPECT_EQ(OleInitialize(nullptr), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(com::CurrentApartment().kind, K::SingleThreaded);
        CoUninitialize();
        OleUninitialize();
        EXPECT_EQ(com::CurrentApartment().kind, K::None);
    });
    OnNewThread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, MTA), S_OK);
        EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
        EXPECT_EQ(CoInitialize(nullptr), RPC_E_CHANGED_MODE);
        CoUninitialize();
    });
}

TEST(Apartment, ReservedArgumentMustBeNull) {
    OnNewThread([] {
        int dummy = 0;
        EXPECT_EQ(CoInitializeEx(&dummy, STA), E_INVALIDARG);
        EXPECT_EQ(CoInitialize(&dummy), E_INVALIDARG);
        EXPECT_EQ(com::CurrentApartment().kind, K::None);
    });
}

TEST(Apartment, CurrentApartmentTellsKindAndStaThread) {
    OnNewThread([] {
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), CO_E_NOTINITIALIZED);
        EXPECT_EQ(com::CurrentApartment().kind, K::None);
        EXPECT_EQ(com::CApartment::Current(), nullptr);

        ASSERT_EQ(CoInitializeEx(nullptr, STA), S_OK);
        com::ApartmentInfo info = com::CurrentApartment();
        EXPECT_EQ(info.kind, K::SingleThreaded);
        EXPECT_EQ(info.threadId, GetCurrentThreadId());
        ASSERT_NE(com::CApartment::Current(), nullptr);
        EXPECT_TRUE(com::CApartment::Current()->IsCurrentThread());
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        EXPECT_EQ(type, APTTYPE_STA);
        CoUninitialize();

        // Leaving one apartment allows joining another kind.
        ASSERT_EQ(CoInitializeEx(nullptr, MTA), S_OK);
        info = com::CurrentApartment();
        EXPECT_EQ(info.kind, K::MultiThreaded);
        EXPECT_EQ(info.threadId, 0u);
        EXPECT_EQ(CoGetApartmentType(&type, &qualifier), S_OK);
        EXPECT_EQ(type, APTTYPE_MTA);
        CoUninitialize();
        // One CoUninitialize too many is ignored.
        CoUninitialize();
        EXPECT_EQ(com::CurrentApartment().kind, K::None);
    });
}

TEST(Apartment, EndedStaRunsNoMoreCalls) {
    OnNewThread([] {
        ASSERT_EQ(CoInitializeEx(nullptr, STA), S_OK);
        std::shared_ptr<com::CApartment> first = com::CApartment::Current();
        bool ran = false;
        EXPECT_EQ(first->Invoke([&] {
            ran = true;
            return S_FALSE;
        }),
                  S_FALSE);
        EXPECT_TRUE(ran);
        CoUninitialize();
        EXPECT_FALSE(first->IsAlive());
        ASSERT_EQ(CoInitializeEx(nullptr, STA), S_OK);
        EXPECT_NE(com::CApartment::Current(), first);
        ran = false;
        EXPECT_EQ(first->Invoke([&] {
            ran = true;
            return S_OK;
        }),
                  RPC_E_DISCONNECTED);
        EXPECT_FALSE(ran);
        CoUninitialize();
    });
}

TEST(Apartment, CoGetCurrentProcessIsStablePerThreadAndDistinctAcrossThreads) {
    std::vector<DWORD> values(4);
    std::vector<std::thread> threads;
    for (auto& v : values)
        threads.emplace_back([&v] {
            v = CoGetCurrentProcess();
            EXPECT_EQ(CoGetCurrentProcess(), v);
        });
    for (auto& t : threads)
        t.join();
    std::set<DWORD> distinct(values.begin(), values.end());
    EXPECT_EQ(distinct.size(), values.size());
    EXPECT_EQ(distinct.count(0u), 0u);
}

} // namespace
