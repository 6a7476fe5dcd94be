// What runs on every online read and state change of a user control: the navigation tree of 300
// pages on three levels, its states computed from the views, after one leaf's view changed and for
// the whole tree; the status bar following a DTM information with one attribute, which the DTM sends
// at every start and end of its communication. Goals in the release preset: under 0.2 ms, under 2 ms
// and under 50 microseconds.
#include "userinterface/navigationarea.h"
#include "userinterface/sharedicons.h"
#include "userinterface/statusarea.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/ViewDouble.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

HWND MakeFrame() {
    WNDCLASSEXW wc{};
    if (!GetClassInfoExW(nullptr, L"DtmAreasBenchFrame", &wc)) {
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &DefWindowProcW;
        wc.lpszClassName = L"DtmAreasBenchFrame";
        RegisterClassExW(&wc);
    }
    return CreateWindowExW(0, L"DtmAreasBenchFrame", L"Bench", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                           nullptr, nullptr, nullptr);
}

// 6 devices with 7 pages of 6 sub-pages each: 300 items, each with a view of its own.
class CTree {
public:
    CTree() : frame(MakeFrame()) {
        CSharedIcons::LoadIcons();
        RECT pane{0, 0, 200, 600};
        tree.Create(frame, pane, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES);
        tree.SetController(&controller);
        ULONG viewId = 1;
        for (int device = 0; device < 6; ++device) {
            HTREEITEM root = Add(viewId++, TVI_ROOT);
            for (int page = 0; page < 7; ++page) {
                HTREEITEM middle = Add(viewId++, root);
                for (int sub = 0; sub < 6; ++sub)
                    leaf = Add(viewId++, middle);
            }
        }
        tree.SetIconMode(kNavigationStatesFromViews);
    }
    ~CTree() {
        tree.DestroyWindow();
        DestroyWindow(frame);
        CSharedIcons::UnloadIcons();
    }

    HTREEITEM Add(ULONG viewId, HTREEITEM parent) {
        views.push_back(std::make_unique<uitest::CViewDouble>(viewId, static_cast<int>(viewId % 3)));
        controller.views[static_cast<int>(viewId)] = views.back().get();
        return tree.AddItem(viewId, L"Page " + std::to_wstring(viewId), parent, TVI_LAST)->item;
    }

    HWND frame;
    uitest::CRecordingController controller;
    std::vector<std::unique_ptr<uitest::CViewDouble>> views;
    CNavigationArea tree;
    HTREEITEM leaf = nullptr;
};

void BM_NavigationUpdateViewStateOfALeaf(benchmark::State& state) {
    CTree fixture;
    uitest::CViewDouble& view = *fixture.views.back();
    int next = 0;
    for (auto _ : state) {
        view.state = next;
        next = (next + 1) % 5;
        fixture.tree.UpdateViewState(view.viewId);
        fixture.controller.calls.clear();
    }
    benchmark::DoNotOptimize(fixture.tree.GetMaxItemState());
}
BENCHMARK(BM_NavigationUpdateViewStateOfALeaf)->Unit(benchmark::kMicrosecond);

void BM_NavigationRefreshAllStateIcons(benchmark::State& state) {
    CTree fixture;
    for (auto _ : state) {
        fixture.tree.RefreshAllStateIcons();
        fixture.controller.calls.clear();
    }
    benchmark::DoNotOptimize(fixture.tree.GetMaxItemState());
}
BENCHMARK(BM_NavigationRefreshAllStateIcons)->Unit(benchmark::kMicrosecond);

void BM_StatusCommunicationNotification(benchmark::State& state) {
    CSharedIcons::LoadIcons();
    HWND frame = MakeFrame();
    {
        CStatusArea status;
        status.Create(frame);
        const std::wstring start = L"<DtmInfo isCommunicating=\"1\"/>";
        const std::wstring end = L"<DtmInfo isCommunicating=\"0\"/>";
        bool communicating = false;
        for (auto _ : state) {
            communicating = !communicating;
            status.OnUpdateUI(1, communicating ? start : end);
        }
    }
    DestroyWindow(frame);
    CSharedIcons::UnloadIcons();
}
BENCHMARK(BM_StatusCommunicationNotification)->Unit(benchmark::kMicrosecond);

} // namespace
