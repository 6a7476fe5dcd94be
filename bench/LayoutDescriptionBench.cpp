// What a user waits for when the DTM sends a new layout: the hosted test control's controller is
// handed a layout of 200 navigation entries in four levels and 16 views of 30 controls each, with
// a tree item selected; the tree is rebuilt, the selection found again, and the views built and laid
// out. And a layout of one view without entries, which leaves the tree. Goals in the release
// preset: under 50 ms for the full layout, under 5 ms for the single view.
#include "userinterface/testsupport/hostedcontrol.h"
#include "userinterface/navigationarea.h"
#include "userinterface/tests/FdtTestControls.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kViews = 16;
constexpr int kControlsPerView = 30;
// 5 roots, 3 children below each item of the first three levels: 5 + 15 + 45 + 135 = 200 entries.
constexpr int kRoots = 5;
constexpr int kChildren = 3;
constexpr int kLevels = 4;

void AppendEntries(std::wstring& out, int level, int& next) {
    const int count = level == 0 ? kRoots : kChildren;
    for (int i = 0; i < count; ++i) {
        const int n = next++;
        out += L"<Entry label='Entry " + std::to_wstring(n) + L"' assignedApplicationViewId='" +
               std::to_wstring(n % kViews + 1) + L"' tag='e" + std::to_wstring(n) + L"'";
        if (level + 1 < kLevels) {
            out += L">";
            AppendEntries(out, level + 1, next);
            out += L"</Entry>";
        } else {
            out += L"/>";
        }
    }
}

// Views alternate between the single- and double-column layout, with labels sized to fit.
std::wstring View(int viewId) {
    std::wstring out = L"<GenericView viewId='" + std::to_wstring(viewId) + L"' layoutManager='" +
                       (viewId % 2 ? L"SingleColumnLayout" : L"DoubleColumnLayout") +
                       L"' autoSizeLables='1'>";
    for (int i = 0; i < kControlsPerView; ++i) {
        const std::wstring n = std::to_wstring(viewId * 100 + i);
        out += L"<Variable tag='v" + n + L"' label='Parameter " + n + L"'/>";
    }
    return out + L"</GenericView>";
}

std::wstring FullLayout() {
    std::wstring out = L"<UILayoutDescription><NavigationArea>";
    int next = 0;
    AppendEntries(out, 0, next);
    out += L"</NavigationArea><ApplicationArea>";
    for (int id = 1; id <= kViews; ++id)
        out += View(id);
    return out + L"</ApplicationArea></UILayoutDescription>";
}

std::wstring SingleViewLayout() {
    return L"<UILayoutDescription><NavigationArea/><ApplicationArea>" + View(1) +
           L"</ApplicationArea></UILayoutDescription>";
}

// The full layout applied once and a deep item selected, so that every run finds a selection.
class CLaidOutControl {
public:
    CLaidOutControl() {
        uitest::InstallFdtTestControlFactory();
        Apply(FullLayout());
        tree().SelectItem(tree().GetItemByViewId(kViews));
        hosted.Pump();
    }
    void Apply(const std::wstring& layout) { controller().SetLayoutDescription(layout); }
    bool SelectionKept() {
        TreeItemInfo* info = tree().GetItemInfo(tree().GetSelectedItem());
        return info && info->viewId == kViews;
    }
    CUIController& controller() { return hosted.control->GetController(); }
    // The host's tree is the framework's window tree.
    CNavigationArea& tree() { return dynamic_cast<CNavigationArea&>(*controller().GetNavigationArea()); }

    uitest::CHostedControl hosted;
};

void BM_FullLayout(benchmark::State& state) {
    CLaidOutControl laidOut;
    const std::wstring layout = FullLayout();
    for (auto _ : state)
        laidOut.Apply(layout);
    if (!laidOut.SelectionKept())
        state.SkipWithError("the selection was not found again");
    if (uitest::CFdtTestControl::Living().size() != kViews * kControlsPerView)
        state.SkipWithError("the views do not hold one control per element");
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

void BM_SingleViewWithoutEntries(benchmark::State& state) {
    CLaidOutControl laidOut;
    const std::wstring layout = SingleViewLayout();
    for (auto _ : state)
        laidOut.Apply(layout);
}
BENCHMARK(BM_SingleViewWithoutEntries)->Unit(benchmark::kMillisecond);

} // namespace
