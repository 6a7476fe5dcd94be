// What a user waits for at each key in a numeric field: 32 characters typed into a floating-point
// field with the edit format "%10.3f" and a range validator, each through the window messages, the
// key filter's expression and range check and the validator's state icon, some taken and some
// refused. Goal in the release preset: under 0.2 ms per character.
#include "customcontrols/customcontrolfactory.h"
#include "customcontrols/fdtnumericcontrol.h"
#include "userinterface/genericapplicationview.h"
#include "userinterface/testsupport/hostedcontrol.h"

#include "platform/base/Text.h"
#include "platform/ui/Input.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kViewId = 9;
// 21 digits and points, of which the format takes 14, then 11 letters other than the exponent, all refused.
constexpr wchar_t kKeys[] = L"1234567890.1234567890abcdfghijkl";
static_assert(sizeof(kKeys) / sizeof(kKeys[0]) == 33);

void BM_TypeIntoNumericField(benchmark::State& state) {
    static CCustomControlFactory factory;
    CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
    uitest::CHostedControl hosted;
    CUIController& controller = hosted.control->GetController();
    controller.SetLayoutDescription(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='9'>"
        L"<FdtNumericControl tag='9' label='Damping' editFormat='%10.3f'>"
        L"<Validator type='numericRange_double' min='0' max='128'/></FdtNumericControl>"
        L"</GenericView></ApplicationArea></UILayoutDescription>");
    controller.ActivateView(kViewId);
    controller.SetViewData(kViewId, L"<ViewData><ControlData tag='9' value='' valueType='EFloat'>"
                                    L"<Validator type='numericRange_double' min='0' max='128'/>"
                                    L"</ControlData></ViewData>");
    hosted.Pump();
    auto* view = dynamic_cast<CGenericApplicationView*>(controller.GetView(kViewId));
    auto* field = view ? dynamic_cast<CFdtNumericControl*>(view->GetControls().front()) : nullptr;
    if (!field) {
        state.SkipWithError("no numeric field");
        return;
    }
    ::SetFocus(*field);
    ui::CRobot robot;
    for (auto _ : state) {
        state.PauseTiming();
        CFdtControlBase::SetWindowTextOf(*field, L"");
        state.ResumeTiming();
        robot.Type(*field, kKeys);
        hosted.Pump();
    }
    if (CFdtControlBase::ReadWindowText(*field) != L"1234567890.123")
        state.SkipWithError(("the field did not filter as a user expects: " +
                             text::ToUtf8(CFdtControlBase::ReadWindowText(*field)))
                                .c_str());
    state.SetItemsProcessed(state.iterations() * (sizeof(kKeys) / sizeof(kKeys[0]) - 1));
}
BENCHMARK(BM_TypeIntoNumericField)->Unit(benchmark::kMillisecond);

} // namespace
