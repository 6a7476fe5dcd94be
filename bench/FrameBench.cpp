// A project of many entries opened in one frame: on one frame thread every entry's DTM is created
// by ProgID, loaded from its saved data set, given its environment and user, then every data set is
// saved and every DTM released. Reports time and resident memory per instance, the threads and
// windows the open DTMs hold, and what is left after the release. Online, every DTM is given a
// parent channel to the simulated transmitter over loopback HART-IP: one channel shared by all,
// whose release is timed, or one channel each, whose threads and memory maps are counted.
#include "Tessaro/tests/ProcessCounters.h"
#include "Tessaro/tests/RegisteredServer.h"
#include "frame/channel/ParentChannel.h"
#include "frame/hartip/HartIpServer.h"
#include "frame/services/FrameContainer.h"
#include "frame/transmitter/SimulatedTransmitter.h"
#include "platform/com/Apartment.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

const wchar_t kDeviceType[] =
    L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' manufacturerId='54' deviceTypeId='13'>"
    L"<fdt:VersionInformation name='KorvanePyrel1' vendor='Orbelle' version='1' date='2026-12-26'/>"
    L"</fdt:DtmDeviceType>";
const wchar_t kUser[] = L"<FDT xmlns='x-schema:FDTUserInformationSchema.xml'><UserInformation "
                        L"userLevel='planningEngineer'/></FDT>";

using processcounters::ResidentBytes;
using processcounters::Threads;
using processcounters::WindowsAlive;

double MemoryMaps() {
    std::ifstream maps("/proc/self/maps");
    double count = 0;
    for (std::string line; std::getline(maps, line);)
        ++count;
    return count;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The benchmark's own thread is the frame thread.
struct Frame {
    Frame() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        frameservices::FrameSettings settings;
        settings.fdtVersion = "1.2";
        settings.schemaRoot = FRAME_SCHEMA_ROOT;
        frame = std::make_unique<frameservices::CFrame>(std::move(settings));
        if (!server.IsRegistered())
            return;
        Entry first = Open(L"PT-0", nullptr);
        CComPtr<IStream> stream;
        CComPtr<IPersistStreamInit> persist;
        if (first.dtm && SUCCEEDED(CreateMemoryStream(&stream)) &&
            SUCCEEDED(first.dtm->QueryInterface(&persist)) && persist->Save(stream, TRUE) == S_OK)
            saved = stream;
        Release(first);
    }

    struct Entry {
        std::wstring tag;
        CComPtr<IDtm> dtm;
        CComPtr<frameservices::CFrameContainer> container;
    };

    // A DTM for the entry, loaded from the stream (new without one), at Configured; empty on failure.
    Entry Open(const std::wstring& tag, IStream* from) {
        Entry entry{tag, nullptr, frame->AddContainer(tag)};
        CComPtr<IDtm> dtm;
        CComPtr<IPersistStreamInit> persist;
        if (FAILED(dtm.CoCreateInstance(CRegisteredServer::kProgId, nullptr, CLSCTX_INPROC_SERVER)) ||
            FAILED(dtm->QueryInterface(&persist)))
            return entry;
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (from) {
            LARGE_INTEGER start{};
            from->Seek(start, STREAM_SEEK_SET, nullptr);
            if (persist->Load(from) != S_OK)
                return entry;
        } else if (persist->InitNew() != S_OK) {
            return entry;
        }
        if (dtm->Environment(CComBSTR(tag), entry.container, &ok) != S_OK || !ok)
            return entry;
        if (!from && (dtm->InitNew(CComBSTR(kDeviceType), &ok) != S_OK || !ok))
            return entry;
        if (dtm->Config(CComBSTR(kUser), &ok) != S_OK || !ok)
            return entry;
        entry.container->SetDtm(dtm);
        entry.dtm = dtm;
        return entry;
    }

    bool Save(Entry& entry) {
        CComPtr<IPersistStreamInit> persist;
        CComPtr<IStream> stream;
        return entry.dtm && SUCCEEDED(entry.dtm->QueryInterface(&persist)) &&
               SUCCEEDED(CreateMemoryStream(&stream)) && persist->Save(stream, TRUE) == S_OK;
    }

    bool SetCommunication(Entry& entry, IFdtCommunication* communication) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        return entry.dtm && entry.dtm->SetCommunication(communication, &ok) == S_OK && ok;
    }

    // PrepareToReleaseCommunication, its event, ReleaseCommunication.
    bool ReleaseCommunication(Entry& entry) {
        VARIANT_BOOL ok = VARIANT_FALSE;
        bool released =
            entry.dtm && entry.dtm->PrepareToReleaseCommunication(&ok) == S_OK && ok &&
            !entry.container->WaitFor(L"OnPreparedToReleaseCommunication", std::chrono::seconds(30));
        return entry.dtm && entry.dtm->ReleaseCommunication(&ok) == S_OK && ok && released;
    }

    channel::ParentSettings Parent() {
        if (!device) {
            device =
                std::make_unique<hartip::CHartIpServer>(transmitter, hartip::ServerSettings{"127.0.0.1", 0});
            device->Start();
        }
        channel::ParentSettings settings;
        settings.flavour = frameschemas::Flavour::Fdt12;
        settings.hartIp.server = "127.0.0.1:" + std::to_string(device->Port());
        return settings;
    }

    // PrepareToRelease, and its event; the frame lets go of the DTM either way.
    bool Release(Entry& entry) {
        bool released = false;
        if (entry.dtm) {
            VARIANT_BOOL ok = VARIANT_FALSE;
            released = entry.dtm->PrepareToRelease(&ok) == S_OK && ok &&
                       !entry.container->WaitFor(L"OnPreparedToRelease", std::chrono::seconds(30));
        }
        if (entry.container)
            entry.container->SetDtm(nullptr);
        entry.dtm.Release();
        frame->RemoveContainer(entry.tag);
        entry.container = nullptr;
        return released;
    }

    CRegisteredServer server{DTM_TESSARO_SERVER};
    std::unique_ptr<frameservices::CFrame> frame;
    CComPtr<IStream> saved;
    transmitter::CSimulatedTransmitter transmitter;
    std::unique_ptr<hartip::CHartIpServer> device;
};

Frame& TheFrame() {
    static Frame frame;
    return frame;
}

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_OpenSaveReleaseProject(benchmark::State& state) {
    Frame& f = TheFrame();
    if (!f.saved) {
        state.SkipWithError("the DTM does not reach Configured");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Pump();
        const double bytes = ResidentBytes();
        const double threads = Threads();
        const double windows = WindowsAlive();
        std::vector<Frame::Entry> entries;
        entries.reserve(count);

        const auto opening = Clock::now();
        for (int i = 0; i < count; ++i) {
            entries.push_back(f.Open(L"PT-" + std::to_wstring(i + 1), f.saved));
            if (!entries.back().dtm) {
                state.SkipWithError("an entry's DTM did not reach Configured");
                break;
            }
        }
        const auto opened = Clock::now();
        const double openBytes = ResidentBytes();
        const double openThreads = Threads();
        const double openWindows = WindowsAlive();

        bool saved = true;
        for (Frame::Entry& entry : entries)
            saved = f.Save(entry) && saved;
        const auto savedAt = Clock::now();
        bool released = true;
        for (Frame::Entry& entry : entries)
            released = f.Release(entry) && released;
        const auto releasedAt = Clock::now();
        // A thread a DTM ended may still be on its way out.
        const auto settle = Clock::now() + std::chrono::seconds(30);
        while (Threads() > threads && Clock::now() < settle) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            Pump();
        }
        if (!saved || !released)
            state.SkipWithError("a save or a release failed");

        const double n = static_cast<double>(entries.size());
        state.counters["open_ms_per_instance"] = Ms(opened - opening) / n;
        state.counters["save_ms_per_instance"] = Ms(savedAt - opened) / n;
        state.counters["release_ms_per_instance"] = Ms(releasedAt - savedAt) / n;
        state.counters["resident_MB_per_instance"] = (openBytes - bytes) / n / (1024.0 * 1024.0);
        state.counters["threads_per_instance"] = (openThreads - threads) / n;
        state.counters["windows_per_instance"] = (openWindows - windows) / n;
        state.counters["threads_left"] = Threads() - threads;
        // What the allocator keeps of the freed memory, not handed back to the system.
        state.counters["resident_MB_left_per_instance"] = (ResidentBytes() - bytes) / n / (1024.0 * 1024.0);
        state.counters["windows_left"] = WindowsAlive() - windows;
    }
}
BENCHMARK(BM_OpenSaveReleaseProject)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveReleaseProject)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSaveReleaseProject)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);
// Ten times as many where memory allows (about 12 GB): --benchmark_filter=BM_OpenSaveReleaseProject/10000/.
BENCHMARK(BM_OpenSaveReleaseProject)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Waits for the threads a release ended, up to the count before.
void Settle(double threads) {
    const auto settle = Clock::now() + std::chrono::seconds(30);
    while (Threads() > threads && Clock::now() < settle) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
}

// Every DTM online through one parent channel; the release of the communication and of the DTM timed.
void BM_OnlineProjectRelease(benchmark::State& state) {
    Frame& f = TheFrame();
    if (!f.saved) {
        state.SkipWithError("the DTM does not reach Configured");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Pump();
        auto parent = std::make_unique<channel::CParentChannelHost>(f.Parent());
        const double threads = Threads();
        CComPtr<IFdtCommunication> communication = parent->GetCommunication();
        std::vector<Frame::Entry> entries;
        entries.reserve(count);
        for (int i = 0; i < count; ++i) {
            entries.push_back(f.Open(L"PT-" + std::to_wstring(i + 1), f.saved));
            if (!f.SetCommunication(entries.back(), communication)) {
                state.SkipWithError("an entry's DTM did not go online");
                break;
            }
        }
        const auto releasing = Clock::now();
        bool released = true;
        for (Frame::Entry& entry : entries)
            released = f.ReleaseCommunication(entry) && f.Release(entry) && released;
        const auto releasedAt = Clock::now();
        communication.Release();
        parent.reset();
        Settle(threads);
        if (!released)
            state.SkipWithError("a release failed");
        state.counters["release_ms_per_instance"] = Ms(releasedAt - releasing) / static_cast<double>(count);
    }
}
BENCHMARK(BM_OnlineProjectRelease)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineProjectRelease)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnlineProjectRelease)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every DTM online through a parent channel of its own, as fdtframe opens them: what one holds.
void BM_OnlineOwnChannelHolds(benchmark::State& state) {
    Frame& f = TheFrame();
    if (!f.saved) {
        state.SkipWithError("the DTM does not reach Configured");
        return;
    }
    const int count = static_cast<int>(state.range(0));
    const channel::ParentSettings settings = f.Parent();
    for (auto _ : state) {
        Pump();
        const double threads = Threads();
        const double maps = MemoryMaps();
        std::vector<Frame::Entry> entries;
        std::vector<std::unique_ptr<channel::CParentChannelHost>> channels;
        entries.reserve(count);
        for (int i = 0; i < count; ++i) {
            entries.push_back(f.Open(L"PT-" + std::to_wstring(i + 1), f.saved));
            channels.push_back(std::make_unique<channel::CParentChannelHost>(settings));
            if (!f.SetCommunication(entries.back(), channels.back()->GetCommunication())) {
                state.SkipWithError("an entry's DTM did not go online");
                break;
            }
        }
        const double n = static_cast<double>(entries.size());
        state.counters["threads_per_online_dtm"] = (Threads() - threads) / n;
        state.counters["maps_per_online_dtm"] = (MemoryMaps() - maps) / n;
        bool released = true;
        for (Frame::Entry& entry : entries)
            released = f.ReleaseCommunication(entry) && f.Release(entry) && released;
        channels.clear();
        Settle(threads);
        if (!released)
            state.SkipWithError("a release failed");
    }
}
BENCHMARK(BM_OnlineOwnChannelHolds)->Arg(3000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
