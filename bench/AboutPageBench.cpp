// Opening the about user interface, as a user waits for it after choosing "About DTM": the control
// made by its ProgID through the registry, initialised against the scripted DTM, the DTM's own about
// page read, laid out and the whole control painted once.
#include "Tessaro/tests/RegisteredServer.h"
#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TestContainer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

struct CAboutServer {
    CAboutServer() {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        const std::filesystem::path page = DTM_ABOUT_PAGE;
        ui::SetBrowserRoot(win32::WindowsPath(page.parent_path().parent_path().string()));
        dtm->SetItemAnswer(L"ABOUT_VIEW_URL", CComVariant(win32::WindowsPath(page.string()).c_str()));
        dtm->SetItemAnswer(L"DTMVersion", CComVariant(L"1.0.0.0"));
        dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
        dtm->SetText(L"ABOUTUI_COPYRIGHT", L"Copyright %s. All rights reserved.");
    }

    CRegisteredServer server{DTM_LUMIVEX_SERVER};
    CComPtr<uitest::CScriptedDtm> dtm = MakeComObject<uitest::CScriptedDtm>();
};

CAboutServer& Server() {
    static auto* server = new CAboutServer; // lives with the process, as the windows do
    return *server;
}

void BM_OpenAboutPage(benchmark::State& state) {
    CAboutServer& s = Server();
    if (!s.server.IsRegistered()) {
        state.SkipWithError("the about server did not register");
        return;
    }
    for (auto _ : state) {
        auto container = std::make_unique<ui::CTestContainer>(SIZE{720, 520});
        CComPtr<IDtmActiveXControl> control;
        if (container->Host(L"Lumivex.DTMInformationView") != S_OK ||
            container->QueryControl(&control) != S_OK) {
            state.SkipWithError("the about control was not made");
            return;
        }
        VARIANT_BOOL done = VARIANT_FALSE;
        control->Init(CComBSTR(L"about"), CComBSTR(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'/>"),
                      s.dtm, &done);
        container->PumpUntilIdle();
        HBITMAP painted = container->Render();
        state.PauseTiming();
        ::DeleteObject(painted);
        control->PrepareToRelease(&done);
        control = nullptr;
        container.reset();
        s.dtm->ClearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAboutPage)->Unit(benchmark::kMillisecond);

} // namespace
