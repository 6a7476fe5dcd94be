// What a user waits for at every tree selection: one view of 50 controls (text, combo box and
// bit-enumerated, in turn) parsed from its layout, created and laid out, its value request built
// and 50 ControlData applied. Goals in the release preset: under 30 ms for all of it, under 5 ms for
// applying the view data alone.
#include "userinterface/testsupport/hostedcontrol.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kControls = 50;
constexpr int kViewId = 1;

const wchar_t kChoices[] =
    L"<ChoiceCollection><Choice caption='bar' tag='7'/><Choice caption='mbar' tag='8'/>"
    L"<Choice caption='kPa' tag='12'/><Choice caption='psi' tag='6'/></ChoiceCollection>";
const wchar_t kBits[] =
    L"<BitEnumeratorList><BitEnumerator label='Fault' value='1'/><BitEnumerator label='Busy' value='2'/>"
    L"<BitEnumerator label='Saturated' value='4'/><BitEnumerator label='Fixed' "
    L"value='8'/></BitEnumeratorList>";

std::wstring Tag(int i) {
    return L"p" + std::to_wstring(i);
}

std::wstring Layout() {
    std::wstring out = L"<UILayoutDescription><NavigationArea/><ApplicationArea><GenericView viewId='" +
                       std::to_wstring(kViewId) + L"' layoutManager='DoubleColumnLayout'>";
    for (int i = 0; i < kControls; ++i) {
        const std::wstring head = L" tag='" + Tag(i) + L"' label='Parameter " + std::to_wstring(i) + L"'";
        switch (i % 3) {
        case 0:
            out += L"<FdtTextControl" + head + L" unit='bar'/>";
            break;
        case 1:
            out += L"<FdtComboBoxControl" + head + L">" + kChoices + L"</FdtComboBoxControl>";
            break;
        default:
            out += L"<FdtBitEnumeratedControl" + head + L">" + kBits + L"</FdtBitEnumeratedControl>";
            break;
        }
    }
    return out + L"</GenericView></ApplicationArea></UILayoutDescription>";
}

std::wstring ViewData() {
    std::wstring out = L"<ViewData>";
    for (int i = 0; i < kControls; ++i) {
        const wchar_t* value = i % 3 == 0 ? L"12.5" : i % 3 == 1 ? L"12" : L"5";
        out += L"<ControlData tag='" + Tag(i) + L"' value='" + value + L"' modified='" +
               (i % 5 == 0 ? L"1" : L"0") + L"'/>";
    }
    return out + L"</ViewData>";
}

class CViewOf50 {
public:
    CViewOf50() : layout(Layout()), data(ViewData()) {}
    IApplicationView* Build() {
        controller().SetLayoutDescription(layout);
        IApplicationView* view = controller().GetView(kViewId);
        if (view)
            view->Activate();
        return view;
    }
    CUIController& controller() { return hosted.control->GetController(); }

    uitest::CHostedControl hosted;
    const std::wstring layout;
    const std::wstring data;
};

void BM_ViewOf50Controls(benchmark::State& state) {
    CViewOf50 fixture;
    for (auto _ : state) {
        IApplicationView* view = fixture.Build();
        if (!view) {
            state.SkipWithError("the view was not built");
            break;
        }
        const std::wstring request = view->GetControlList();
        view->SetViewData(fixture.data);
        if (request.find(L"'" + Tag(kControls - 1) + L"'") == std::wstring::npos &&
            request.find(L"\"" + Tag(kControls - 1) + L"\"") == std::wstring::npos) {
            state.SkipWithError("the value request does not name every control");
            break;
        }
    }
}
BENCHMARK(BM_ViewOf50Controls)->Unit(benchmark::kMillisecond);

void BM_SetViewDataOf50Controls(benchmark::State& state) {
    CViewOf50 fixture;
    IApplicationView* view = fixture.Build();
    if (!view) {
        state.SkipWithError("the view was not built");
        return;
    }
    for (auto _ : state)
        view->SetViewData(fixture.data);
}
BENCHMARK(BM_SetViewDataOf50Controls)->Unit(benchmark::kMillisecond);

} // namespace
