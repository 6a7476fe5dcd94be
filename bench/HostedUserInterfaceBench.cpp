// A DTM's user interface in the frame: made by ProgID, hosted in its frame window, initialised and
// painted once (the frame thread idle again), then closed; and a picture of a hosted user interface
// of 1024 x 768 written as PNG. Against the registered DTM, configured offline, and the servers of
// this build.
#include "Tessaro/tests/RegisteredServer.h"
#include "frame/console/ConsoleFactory.h"
#include "frame/services/DtmSession.h"
#include "frame/services/FrameContainer.h"
#include "platform/com/Apartment.h"
#include "platform/ui/Input.h"
#include "platform/ui/Snapshot.h"
#include "platform/win32/Path.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// The benchmark's own thread is the frame thread.
struct HostingFrame {
    HostingFrame() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        for (const char* server : {FRAME_UI_SERVERS}) {
            HMODULE module = LoadLibraryW(win32::WindowsPath(server).c_str());
            using Entry = HRESULT (*)();
            const auto entry =
                module ? reinterpret_cast<Entry>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
            if (!entry || entry() != S_OK)
                failure = std::string("cannot register ") + server;
            if (module)
                FreeLibrary(module);
        }
        frameservices::FrameSettings settings;
        settings.schemaRoot = FRAME_SCHEMA_ROOT;
        frameconsole::UseConsoleControl(settings);
        frame = std::make_unique<frameservices::CFrame>(std::move(settings));
        session = std::make_unique<frameservices::CDtmSession>(*frame, L"PT-1");
        if (!server.IsRegistered())
            failure = "cannot register the DTM";
        else if (auto created = session->Create(L"Tessaro.DTMCore"))
            failure = *created;
        else if (auto started = session->StartNew(L"", "planningEngineer"))
            failure = *started;
    }
    // The apartment goes with the process: at exit its own statics may be gone before this.
    ~HostingFrame() {
        session.reset();
        frame.reset();
    }
    // The function's user interface open and painted; its invoke id, empty on failure.
    std::wstring Open(const char* functionId) {
        std::wstring id;
        if (frame->OpenUserInterface(L"PT-1", frameservices::FunctionCallOf(functionId), nullptr, &id) ||
            !frame->UserInterfaceWindow(id))
            return {};
        robot.PumpUntilIdle();
        return id;
    }

    CRegisteredServer server{DTM_TESSARO_SERVER};
    std::string failure; // of the set-up
    std::unique_ptr<frameservices::CFrame> frame;
    std::unique_ptr<frameservices::CDtmSession> session;
    ui::CRobot robot;
};

HostingFrame& Shared() {
    static HostingFrame frame;
    return frame;
}

// The offline user interface where the DTM names one; its about page until then.
const char* HostedFunction(HostingFrame& frame) {
    const std::wstring id = frame.Open("2");
    if (!id.empty()) {
        frame.frame->CloseUserInterface(id);
        return "2";
    }
    return "10";
}

void BM_OpenHostedUserInterface(benchmark::State& state) {
    HostingFrame& frame = Shared();
    if (!frame.failure.empty()) {
        state.SkipWithError(frame.failure.c_str());
        return;
    }
    const char* function = HostedFunction(frame);
    state.SetLabel(std::string("function ") + function);
    for (auto _ : state) {
        const std::wstring id = frame.Open(function);
        if (id.empty()) {
            state.SkipWithError("the user interface could not be hosted");
            return;
        }
        state.PauseTiming();
        frame.frame->CloseUserInterface(id);
        frame.robot.PumpUntilIdle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenHostedUserInterface)->Unit(benchmark::kMillisecond);

void BM_SnapshotOf1024x768(benchmark::State& state) {
    HostingFrame& frame = Shared();
    if (!frame.failure.empty()) {
        state.SkipWithError(frame.failure.c_str());
        return;
    }
    const std::wstring id = frame.Open(HostedFunction(frame));
    const HWND window = frame.frame->UserInterfaceWindow(id);
    if (!window) {
        state.SkipWithError("the user interface could not be hosted");
        return;
    }
    SetWindowPos(window, nullptr, 0, 0, 1024, 768, SWP_NOMOVE | SWP_NOZORDER);
    frame.robot.PumpUntilIdle();
    const auto path =
        std::filesystem::temp_directory_path() / ("hosted-ui-bench-" + std::to_string(getpid()) + ".png");
    const std::wstring file = win32::WindowsPath(path.string());
    for (auto _ : state)
        if (!ui::SaveWindowPng(window, file.c_str())) {
            state.SkipWithError("the picture could not be written");
            break;
        }
    std::filesystem::remove(path);
    frame.frame->CloseUserInterface(id);
}
BENCHMARK(BM_SnapshotOf1024x768)->Unit(benchmark::kMillisecond);

} // namespace
