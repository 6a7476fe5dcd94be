// The generated device layer at start-up: the whole device model started with it; both data sets
// declared and first updated, and one method working copy (declaration, value copy, updaters); then the menu
// builder's answers over the generated menus. Heap growth is counted by replacing the global allocation
// functions of this executable.
#include "DTMSpecific/GeneratedLayer.h"
#include "DTMSpecific/tests/MenuDoubles.h"
#include "DTMSpecific/tests/RealMenus.h"
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/Descriptions/DescriptionServices.h"
#include "DeviceModel/HARTDeviceModel.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<long long> g_liveBytes{0};

class CNoOperations : public IOperations {
public:
    bool ExecuteMethod(LONG, const std::wstring&) override { return false; }
    bool ExecuteMethodByName(const std::wstring&, const std::wstring&) override { return false; }
    bool CancelMethod() override { return false; }
    bool CanCancelMethod() override { return false; }
    bool SetMethodResponse(const std::wstring&) override { return false; }
    IMethod* GetMethod(LONG) override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring&) override { return nullptr; }
    bool IsMethodRunning() override { return false; }
};

class CMenus : public CNullMenuBuilder {
public:
    IMenuItem* FindMenu(LONG) override { return &m_menu; }

private:
    CNullMenuItem m_menu;
};

// Start-up sends nothing.
class CSilentHartAccess : public IHartAccess {
public:
    bool ObtainOwnership(DWORD) override { return true; }
    void ReleaseOwnership() override {}
    bool IsConnected() override { return true; }
    void Reconnect() override {}
    std::wstring DataExchange(BYTE, const std::wstring&, CHARTStatus&) override { return std::wstring(); }
};

// The device model with the complete layer: stores, commands, lists, menus, methods and the first
// updater runs.
void BM_StartDeviceModel(benchmark::State& state) {
    CDescriptionServices factory;
    CGeneratedLayer layer;
    CNullDTMBase dtm;
    CSilentHartAccess access;
    long long growth = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes.load();
        {
            CHARTDeviceModel model(&factory, &layer);
            model.InitializeFromBaseLibrary(&dtm, &access, 1, nullptr, L"Calderis.KorvanePyrel1Ctrl",
                                            L"Sorrelin.KorvanePyrel1Ctrl");
            growth = g_liveBytes.load() - before;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = static_cast<double>(growth);
}
BENCHMARK(BM_StartDeviceModel)->Unit(benchmark::kMillisecond);

void BM_DeclareBothStores(benchmark::State& state) {
    CGeneratedLayer layer;
    CNoOperations operations;
    CMenus menus;
    IMenuBuilder* builder = &menus;
    long long growth = 0;
    for (auto _ : state) {
        const long long before = g_liveBytes.load();
        {
            CCommonServices services;
            CVirtualMemory online(nullptr, &services, L"OnlineParameters", true);
            CVirtualMemory offline(nullptr, nullptr, L"OfflineParameters", false);
            CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
            CHARTParameterInitializer(&offline, nullptr, &operations, &layer).Initialize();
            offline.RunUpdaters(builder);
            online.RunUpdaters(builder);
            growth = g_liveBytes.load() - before;
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = static_cast<double>(growth);
}
BENCHMARK(BM_DeclareBothStores)->Unit(benchmark::kMillisecond);

void BM_MethodWorkingCopy(benchmark::State& state) {
    CGeneratedLayer layer;
    CNoOperations operations;
    CCommonServices services;
    CVirtualMemory online(nullptr, &services, L"OnlineParameters", true);
    CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
    for (auto _ : state) {
        CCommonServices own;
        CVirtualMemory working(nullptr, &own, L"WorkingVM", false);
        CParameterInitializerCustom(layer.CreateParameterInitializer(&working, &own, &operations))
            .Initialize();
        CBinaryBuffer values;
        online.CopyTo(values);
        working.CopyFrom(values);
        working.RunUpdaters(nullptr);
        benchmark::DoNotOptimize(working.GetParameter(4));
    }
}
BENCHMARK(BM_MethodWorkingCopy)->Unit(benchmark::kMillisecond);

// The real menu builder over the generated trees and both data sets.
CRealMenus& Menus() {
    static CNoOperations operations;
    static CRealMenus menus(&operations);
    return menus;
}

void BM_OnlineNavigation(benchmark::State& state) {
    CPlanningEngineer user;
    CRealMenus& menus = Menus();
    for (auto _ : state)
        benchmark::DoNotOptimize(menus.builder.GetLayoutDescription(&user, CRealMenus::OnlineProgId, 2));
}
BENCHMARK(BM_OnlineNavigation)->Unit(benchmark::kMillisecond);

void BM_MenuView(benchmark::State& state) {
    CPlanningEngineer user;
    CRealMenus& menus = Menus();
    const LONG menu = static_cast<LONG>(state.range(0));
    const bool online = menu < 1010000;
    for (auto _ : state)
        benchmark::DoNotOptimize(menus.builder.GetMenuLayoutDescription(
            &user, online ? CRealMenus::OnlineProgId : CRealMenus::OfflineProgId, online ? 2 : 1, menu));
}
BENCHMARK(BM_MenuView)
    ->Unit(benchmark::kMillisecond)
    ->Arg(1005000)
    ->Arg(1005012)
    ->Arg(1005010)
    ->Arg(1005003)
    ->Arg(1005013)
    ->Arg(1005008)
    ->Arg(1005009)
    ->Arg(1005014)
    ->Arg(1005015)
    ->Arg(1005006)
    ->Arg(1005007)
    ->Arg(1005005)
    ->Arg(1005011)
    ->Arg(1005016)
    ->Arg(1005017)
    ->Arg(1005018)
    ->Arg(1010001)
    ->Arg(1010019);

// The list form of the largest view, the review page.
void BM_ReviewViewData(benchmark::State& state) {
    CRealMenus& menus = Menus();
    std::wstring controls = L"<ListOfControls>";
    for (LONG id : {90, 35, 117, 29, 55, 36, 102, 9,  119, 118, 6,  115, 25, 27,  38, 31, 32,
                    28, 33, 34,  17, 18, 19, 20,  21, 22,  24,  15, 23,  16, 116, 4,  11})
        controls += L"<Control tag='" + std::to_wstring(id) + L"'/>";
    controls += L"</ListOfControls>";
    for (auto _ : state)
        benchmark::DoNotOptimize(menus.builder.GetViewData(2, controls));
}
BENCHMARK(BM_ReviewViewData)->Unit(benchmark::kMillisecond);

} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    g_liveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}

void operator delete(void* p) noexcept {
    if (p)
        g_liveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}
