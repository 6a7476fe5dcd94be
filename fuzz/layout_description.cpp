// Feeds layout descriptions to the layout parser over a navigation tree, with the custom controls
// built by their factory and every other element the standard factory does not know built as a test
// control, and view data to a view built from a fixed layout: the first byte picks
// (even: a layout, odd: view data), the rest is the text. Only conversion and XML errors may leave,
// and once the views are gone no window of theirs may be left.
#include "customcontrols/customcontrolfactory.h"
#include "userinterface/layoutdescriptionparser.h"
#include "userinterface/navigationarea.h"
#include "userinterface/tests/ControllerDouble.h"
#include "userinterface/tests/FdtTestControls.h"
#include "userinterface/textprovider.h"

#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"
#include "platform/win32/Window.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Owns the views it registers, as the real controller does.
class COwningController : public uitest::CRecordingController {
public:
    bool RegisterView(int viewId, IApplicationView* view) override {
        if (!views.emplace(viewId, view).second)
            return false;
        owned[viewId].reset(view);
        return true;
    }
    void RemoveView(int viewId) override {
        views.erase(viewId);
        owned.erase(viewId);
    }
    void RemoveAllViews() override {
        views.clear();
        owned.clear();
    }
    std::map<int, std::unique_ptr<IApplicationView>> owned;
};

// The custom controls first, then the test control for every name left.
class CCustomThenTestFactory : public ICustomFdtControlFactory {
public:
    explicit CCustomThenTestFactory(ICustomFdtControlFactory& tests) : m_tests(tests) {}
    std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                               IUIController* controller) override {
        if (auto control = m_custom.CreateControl(element, parentView, controller))
            return control;
        return m_tests.CreateControl(element, parentView, controller);
    }

private:
    CCustomControlFactory m_custom;
    ICustomFdtControlFactory& m_tests;
};

struct Host {
    Host() {
        window = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                   nullptr, nullptr);
        RECT pane{0, 0, 150, 300};
        tree.Create(window, pane, nullptr, WS_CHILD | WS_VISIBLE);
        tree.SetController(&controller);
        controller.navigationArea = &tree;
        controller.applicationAreaWindow = window;
        CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
    }

    void Parse(const std::wstring& layout) {
        CLayoutDescriptionParser parser;
        parser.Initialize(window, &controller, &tree, tree.m_hWnd, &texts);
        parser.Parse(layout);
    }

    CCustomThenTestFactory factory{uitest::InstallFdtTestControlFactory()};
    HWND window = nullptr;
    CTextProvider texts;
    COwningController controller;
    CNavigationArea tree;
};

// One control of each kind the framework and the custom factory build, so that view data reaches
// every ControlData reader.
const wchar_t kView[] =
    L"<UILayoutDescription><ApplicationArea enableIconTooltip='1'><GenericView viewId='1' "
    L"layoutManager='SingleColumnLayout'><FdtTextControl tag='a' label='A'/><FdtTextControl tag='b'/>"
    L"<FdtPackedAsciiControl tag='p' label='P' stringLength='8' autoSize='1'/>"
    L"<FdtStaticTextControl tag='s' label='S'/><FdtCaptionControl tag='c' label='C'/>"
    L"<FdtButtonControl tag='m' label='M' actionId='7'/><FdtImageControl tag='i' imagePath='missing.bmp'/>"
    L"<FdtBitEnumeratedControl tag='f' label='F'><BitEnumeratorList><BitEnumerator label='b1' value='1'/>"
    L"<BitEnumerator label='b6' value='6'/></BitEnumeratorList></FdtBitEnumeratedControl>"
    L"<FdtComboBoxControl tag='e' label='E'><ChoiceCollection><Choice caption='X' tag='x'/>"
    L"</ChoiceCollection></FdtComboBoxControl>"
    L"<FdtOptionControl tag='o' label='O'><Choice caption='Y' tag='y'/><Choice caption='Z' tag='z'/>"
    L"</FdtOptionControl><FdtIPAddressControl tag='ip' label='IP'/>"
    L"<FdtStaticControl label='H'/><FdtDatePickerControl tag='d' label='D'/>"
    L"<FdtNumericControl tag='n' label='N' editFormat='%4.2f'><Validator type='numericRange_double' min='0' "
    L"max='128'/></FdtNumericControl><FdtNumericControl tag='u' valueType='EUInt8' editFormat='%X'/>"
    L"<FdtCustomComboBoxControl tag='k' label='K'><ChoiceCollection><Choice caption='X' tag='x'/>"
    L"</ChoiceCollection></FdtCustomComboBoxControl>"
    L"<FdtFloatBarControl tag='h' label='H'/><FdtFloatBarControl tag='v' label='V' horizontalBar='0'/>"
    L"</GenericView></ApplicationArea></UILayoutDescription>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static Host host;
    const std::wstring text = text::FromUtf8(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    const size_t windows = win32::LiveWindowCount();
    try {
        if (data[0] % 2 == 0) {
            host.Parse(text);
        } else {
            host.Parse(kView);
            if (IApplicationView* view = host.controller.GetView(1))
                view->SetViewData(text);
        }
    } catch (const std::runtime_error&) {
    } catch (const std::invalid_argument&) {
    } catch (const _com_error&) {
    }
    fuzz::Require(g_labelWidth == kDefaultLabelWidth);
    host.controller.RemoveAllViews();
    host.controller.calls.clear();
    host.tree.DeleteAllItems();
    fuzz::Require(win32::LiveWindowCount() == windows);
    return 0;
}
