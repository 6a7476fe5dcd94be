// The generated device layer at start-up: both data sets declared and first updated, and one
// method working copy (declaration, value copy, updaters). Heap growth is counted by replacing the
// global allocation functions of this executable.
#include "DTMSpecific/GeneratedLayer.h"
#include "DeviceModel/BinaryBuffer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/CustomInitializers.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/Operations.h"
#include "DeviceModel/VirtualMemory.h"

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

class CMenu : public IMenuItem {
public:
    void SetVisible(bool) override {}
};

class CMenus : public IMenuBuilder {
public:
    void AddMenuTree(const std::wstring&, bool) override {}
    void AddParameter(LONG, bool, bool, bool, LONG) override {}
    void AddMethod(const std::wstring&, bool) override {}
    void AddCaption(const std::wstring&, bool) override {}
    void BeginMenu(LONG, const std::wstring&, const std::wstring&, bool, LONG) override {}
    IMenuItem* EndMenu() override { return nullptr; }
    void NewColumn() override {}
    IMenuItem* FindMenu(LONG) override { return &m_menu; }

private:
    CMenu m_menu;
};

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
