#include "customcontrols/customcontrolfactory.h"

#include "customcontrols/fdtcustomcomboboxcontrol.h"
#include "customcontrols/fdtdatepickercontrol.h"
#include "customcontrols/fdtfloatbarcontrol.h"
#include "customcontrols/fdtnumericcontrol.h"
#include "customcontrols/fdtstaticcontrol.h"

#include "userinterface/globalutilities.h"
#include "userinterface/validators.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"
#include "platform/ui/Controls.h"

#include <algorithm>
#include <array>

namespace {

using Builder = std::unique_ptr<IFdtControl> (*)(IXMLDOMNode* element, IApplicationView* parentView,
                                                 IUIController* controller, bool iconToolTips);

// A row without a builder stands for a control that is not there yet: its elements give null.
struct CustomControl {
    const wchar_t* elementName;
    Builder build;
};

int ControlId(IXMLDOMNode* element) {
    return CFdtControlFactory::GetInstance().ReadControlId(element);
}

std::wstring Value(IXMLDOMNode* element, const wchar_t* xpath, const wchar_t* defaultValue) {
    return CGlobalUtilities::GetNodeValue(element, xpath, defaultValue);
}

// New row, column and location; unlike the standard controls', without the group type.
void Place(CFdtControlBase& control, IXMLDOMNode* element) {
    control.SetNewRow(CFdtControlFactory::ReadNewRow(element));
    control.SetColumn(CFdtControlFactory::ReadColumn(element));
    const POINT location = CFdtControlFactory::ReadLocation(element);
    if (location.x != 0 || location.y != 0)
        control.MoveTo(location.x, location.y);
}

void ApplyOverwriteSize(CFdtControlBase& control, IXMLDOMNode* element) {
    if (const int width = CFdtControlFactory::ReadControlWidth(element); width > 0)
        control.SetOverwriteWidth(width);
    if (const int height = CFdtControlFactory::ReadControlHeight(element); height > 0)
        control.SetOverwriteHeight(height);
}

// A control element that is not enabled disables the window for good.
void ApplyEnabled(CFdtControlBase& control, HWND window, IXMLDOMNode* element) {
    const bool enabled = CCustomControlFactory::ReadEnabled(element);
    ::EnableWindow(window, enabled);
    control.SetReadOnly(!enabled);
}

// The tag of a static control is its label; it has no state icon to give a tooltip.
template <class Control>
std::unique_ptr<IFdtControl> BuildStatic(IXMLDOMNode* element, IApplicationView* parentView,
                                         IUIController* controller, bool) {
    auto control = std::make_unique<Control>(ControlId(element), parentView, controller);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        const std::wstring label = CFdtControlFactory::ReadLabel(element);
        built.SetLabel(label);
        built.SetTag(label);
        Place(built, element);
    });
}

template <class Control>
std::unique_ptr<IFdtControl> BuildDatePicker(IXMLDOMNode* element, IApplicationView* parentView,
                                             IUIController* controller, bool iconToolTips) {
    auto control = std::make_unique<Control>(ControlId(element), parentView, controller, iconToolTips);
    ApplyOverwriteSize(*control, element);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        ApplyEnabled(built, built.m_hWnd, element);
        Place(built, element);
    });
}

template <class Control>
std::unique_ptr<IFdtControl> BuildNumeric(IXMLDOMNode* element, IApplicationView* parentView,
                                          IUIController* controller, bool iconToolTips) {
    auto control = std::make_unique<Control>(ControlId(element), parentView, controller, iconToolTips);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        built.SetLabel(Value(element, L"./@label", L""));
        built.SetTag(Value(element, L"./@tag", L""));
        if (const std::wstring format = Value(element, L"./@editFormat", L""); !format.empty())
            built.ParseEditFormat(format);
        const bool enabled = CCustomControlFactory::ReadEnabled(element);
        built.SendMessage(EM_SETREADONLY, enabled ? 0 : 1);
        built.SetReadOnly(!enabled);
        built.SetValidator(CValidatorFactory::GetInstance().CreateValidator(element));
        Place(built, element);
    });
}

template <class Control>
std::unique_ptr<IFdtControl> BuildCustomComboBox(IXMLDOMNode* element, IApplicationView* parentView,
                                                 IUIController* controller, bool iconToolTips) {
    auto control = std::make_unique<Control>(ControlId(element), parentView, controller, iconToolTips);
    ApplyOverwriteSize(*control, element);
    if (const int lines = CFdtControlFactory::ReadLabelLines(element); static_cast<unsigned>(lines) > 1)
        control->SetLabelLines(static_cast<unsigned>(lines));
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        ApplyEnabled(built, built.m_hWnd, element);
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        built.SetUnit(CFdtControlFactory::ReadUnit(element));
        Place(built, element);
        built.SetChoices(CFdtControlFactory::ReadChoices(element));
        built.SetGroupType(CFdtControlFactory::ReadGroupType(element));
    });
}

// Everything but the windows is set first; Control::SetVertical takes the orientation.
template <class Control>
std::unique_ptr<IFdtControl> BuildFloatBar(IXMLDOMNode* element, IApplicationView* parentView,
                                           IUIController* controller, bool iconToolTips) {
    auto control = std::make_unique<Control>(ControlId(element), parentView, controller, iconToolTips);
    control->SetLabel(Value(element, L"./@label", L""));
    control->SetTag(Value(element, L"./@tag", L""));
    control->SetReadOnly(!CCustomControlFactory::ReadEnabled(element));
    control->SetVertical(!CConversions::to_bool(Value(element, L"./@horizontalBar", L"1")));
    return CFdtControlFactory::CreateWindows(std::move(control),
                                             [element](Control& built) { Place(built, element); });
}

// Matched exactly by element name.
constexpr std::array kCustomControls{
    CustomControl{L"FdtStaticControl", &BuildStatic<CFdtStaticControl>},
    CustomControl{L"FdtDatePickerControl", &BuildDatePicker<CFdtDatePickerControl>},
    CustomControl{L"FdtNumericControl", &BuildNumeric<CFdtNumericControl>},
    CustomControl{L"FdtCustomComboBoxControl", &BuildCustomComboBox<CFdtCustomComboBoxControl>},
    CustomControl{L"FdtFloatBarControl", &BuildFloatBar<CFdtFloatBarControl>},
};

} // namespace

std::unique_ptr<IFdtControl> CCustomControlFactory::CreateControl(IXMLDOMNode* element,
                                                                  IApplicationView* parentView,
                                                                  IUIController* controller) {
    if (!element || xmlcom::NodeType(element) != NODE_ELEMENT)
        return nullptr;
    const bool iconToolTips = CFdtControlFactory::ReadEnableIconTooltip(element);
    const std::wstring name = xmlcom::NodeName(element);
    const auto row =
        std::find_if(kCustomControls.begin(), kCustomControls.end(),
                     [&name](const CustomControl& control) { return name == control.elementName; });
    if (row == kCustomControls.end() || !row->build)
        return nullptr;
    return row->build(element, parentView, controller, iconToolTips);
}

bool CCustomControlFactory::ReadEnabled(IXMLDOMNode* element) {
    return CFdtControlFactory::ReadEnabled(element);
}
