// The frame frees the DTM's library as soon as nothing of it is left, in a process of its own each
// time: no thread of the DTM may still run in the library's code once it answers that it can go.
#include "frame/tests/EndToEnd.h"

#include "platform/win32/Message.h"
#include "platform/win32/Module.h"
#include "platform/win32/Thread.h"

#include <cstdio>
#include <cstdlib>

namespace endtoend {
namespace {

constexpr int kRuns = 4;

class EndToEndUnload : public EndToEnd {
protected:
    // Online work, the communication and the DTM released, the channel closed, the library freed at
    // the first moment it allows; then every thread of the DTM is given the time-out to end. The
    // process's exit code: 0, or the step that failed.
    int OnlineThenUnload();
};

// Dispatches the frame thread's messages between checks that follow each other without a pause, so
// that the first moment the check holds is seen.
bool SpinUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        SwitchToThread();
    }
    return true;
}

int Fail(const char* step) {
    std::fprintf(stderr, "unload run: %s\n", step);
    return 1;
}

int EndToEndUnload::OnlineThenUnload() {
    const Residue before = Held();
    {
        Dtm dtm = Create(L"PT-201");
        StartNew(dtm);
        if (HasFailure() || !Connect(dtm))
            return Fail("the DTM did not start and connect");
        CComPtr<frameconsole::CConsoleControl> ui = OpenConsole(dtm, true);
        if (!ui || ui->WaitForConsistency() != L"success" || !CloseUserInterface(ui->InvokeId()))
            return Fail("no upload through the online user interface");
        ui = nullptr;
        // The channel stays open past the DTM's release: it still holds the DTM's events sink.
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (dtm.Fdt()->PrepareToReleaseCommunication(&ok) != S_OK || ok != VARIANT_TRUE ||
            dtm.container->WaitFor(L"OnPreparedToReleaseCommunication", kWait) ||
            dtm.Fdt()->ReleaseCommunication(&ok) != S_OK || ok != VARIANT_TRUE)
            return Fail("the communication was not released");
        Release(dtm);
        if (HasFailure())
            return Fail("the DTM was not released");
    }
    m_parent.reset();
    if (!SpinUntil([] { return Registration().Call("DllCanUnloadNow") == S_OK; }))
        return Fail("the library never allowed its unloading");
    EndRegistration();
    if (GetModuleHandleW(L"Tessaro"))
        return Fail("the library stayed loaded");
    // A thread left in the unmapped code ends the process here.
    if (HeldOnceSettled(before).threads > before.threads)
        return Fail("threads of the DTM are left");
    TearDown();
    return 0;
}

TEST_P(EndToEndUnload, TheLibraryFreedRightAfterTheChannelClosesLeavesNoThreadInIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int run = 0; run < kRuns; ++run)
        EXPECT_EXIT(std::exit(OnlineThenUnload()), ::testing::ExitedWithCode(0), "") << "run " << run;
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndUnload, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace
} // namespace endtoend
