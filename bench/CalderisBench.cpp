// The offline user interface as a user clicks through it: the DTM and the user interface created
// by ProgID through the registry, the user interface hosted in a test container on the frame
// thread and opened on a configured DTM; each selection in the tree builds the view from its
// layout, fills it from the DTM's view data and paints it. Items are views.
#include "Tessaro/tests/RegisteredServer.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/tests/FrameContainerDouble.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TestContainer.h"
#include "userinterface/testsupport/windowtree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr wchar_t kOfflineCall[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
    L"<FDTFunctionCall func:functionId='2'/></FDT>";
constexpr LONG kLayoutChanged = 130;

struct Host {
    Host() {
        if (!server.IsRegistered())
            return;
        HMODULE offline = LoadLibraryW(win32::WindowsPath(DTM_CALDERIS_SERVER).c_str());
        using Entry = HRESULT (*)();
        const auto entry =
            offline ? reinterpret_cast<Entry>(GetProcAddress(offline, "DllRegisterServer")) : nullptr;
        if (entry && entry() == S_OK)
            frame.Run([this] { Open(); });
    }
    ~Host() {
        frame.Run([this] {
            VARIANT_BOOL released = VARIANT_FALSE;
            if (control)
                control->PrepareToRelease(&released);
            control.Release();
            container.reset();
            if (dtm)
                AbandonDtm(dtm);
        });
    }
    void Open() {
        dtm = ConfigureDtm(frame.Container());
        if (!dtm)
            return;
        container = std::make_unique<ui::CTestContainer>(SIZE{900, 620});
        VARIANT_BOOL opened = VARIANT_FALSE;
        if (container->Host(L"Calderis.KorvanePyrel1Ctrl") != S_OK ||
            container->QueryControl(&control) != S_OK ||
            control->Init(CComBSTR(L"bench"), CComBSTR(kOfflineCall), dtm, &opened) != S_OK ||
            opened != VARIANT_TRUE)
            control.Release();
        container->PumpUntilIdle();
    }

    CRegisteredServer server{DTM_TESSARO_SERVER};
    CFrameContainerThread frame;
    CComPtr<IDtm> dtm;
    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
};

Host& TheHost() {
    static Host host;
    return host;
}

void SelectEachView(benchmark::State& state) {
    Host& host = TheHost();
    if (!host.control) {
        state.SkipWithError("the offline user interface does not open");
        return;
    }
    int64_t views = 0;
    for (auto _ : state) {
        // Every view goes, so that each selection builds its view again.
        state.PauseTiming();
        host.frame.Run([&] {
            CComPtr<IUpdateUI> update;
            host.control->QueryInterface(&update);
            CComVariant none(L"");
            update->UpdateUI(kLayoutChanged, none);
            host.container->PumpUntilIdle();
        });
        state.ResumeTiming();
        host.frame.Run([&] {
            HWND tree = uitest::TreeOf(host.container->Window());
            for (const auto& [item, label] : uitest::TreeItems(tree)) {
                uitest::SelectTreeItem(tree, label);
                host.container->PumpUntilIdle();
                DeleteObject(host.container->Render());
                ++views;
            }
        });
    }
    state.SetItemsProcessed(views);
}
BENCHMARK(SelectEachView)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
