#include "userinterface/fdtcontrolfactory.h"

#include "userinterface/fdtbitenumeratedcontrol.h"
#include "userinterface/fdtbuttoncontrol.h"
#include "userinterface/fdtcaptioncontrol.h"
#include "userinterface/fdtcomboboxcontrol.h"
#include "userinterface/fdtimagecontrol.h"
#include "userinterface/fdtipaddresscontrol.h"
#include "userinterface/fdtoptioncontrol.h"
#include "userinterface/fdtpackedasciicontrol.h"
#include "userinterface/fdtstatictextcontrol.h"
#include "userinterface/fdttextcontrol.h"
#include "userinterface/globalutilities.h"
#include "userinterface/validators.h"

#include "common/Conversions.h"
#include "common/XMLComHelpers.h"

#include <algorithm>
#include <array>
#include <exception>

namespace {

using Builder = std::unique_ptr<IFdtControl> (*)(CFdtControlFactory& factory, IXMLDOMNode* element,
                                                 IApplicationView* parentView, IUIController* controller,
                                                 bool iconToolTips);

struct StandardControl {
    const wchar_t* elementName;
    Builder build;
};

// Text and packed ASCII: sizes of 0 count; auto-size needs a string length.
template <class Control>
std::unique_ptr<IFdtControl> BuildText(CFdtControlFactory& factory, IXMLDOMNode* element,
                                       IApplicationView* parentView, IUIController* controller,
                                       bool iconToolTips) {
    auto control =
        std::make_unique<Control>(factory.ReadControlId(element), parentView, controller, iconToolTips);
    if (const int width = CFdtControlFactory::ReadControlWidth(element); width >= 0)
        control->SetOverwriteWidth(width);
    if (const int height = CFdtControlFactory::ReadControlHeight(element); height >= 0)
        control->SetOverwriteHeight(height);
    if (const int lines = CFdtControlFactory::ReadLabelLines(element); lines > 1)
        control->SetLabelLines(static_cast<unsigned>(lines));
    if (const int length = CFdtControlFactory::ReadStringLength(element); length > 0) {
        control->SetStringLength(length);
        control->SetAutoSize(CFdtControlFactory::ReadAutoSize(element));
    }
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.SendMessage(EM_SETREADONLY, !enabled);
        built.SetReadOnly(!enabled);
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        built.SetUnit(CFdtControlFactory::ReadUnit(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        built.SetValidator(CValidatorFactory::GetInstance().CreateValidator(element));
    });
}

// Static text and caption: a positive overwritten size, then text and placement.
template <class Control>
std::unique_ptr<IFdtControl> BuildTextOnly(CFdtControlFactory& factory, IXMLDOMNode* element,
                                           IApplicationView* parentView, IUIController* controller, bool) {
    auto control = std::make_unique<Control>(factory.ReadControlId(element), parentView, controller);
    if (const int width = CFdtControlFactory::ReadControlWidth(element); width > 0)
        control->SetOverwriteWidth(width);
    if (const int height = CFdtControlFactory::ReadControlHeight(element); height > 0)
        control->SetOverwriteHeight(height);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](Control& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
    });
}

std::unique_ptr<IFdtControl> BuildButton(CFdtControlFactory& factory, IXMLDOMNode* element,
                                         IApplicationView* parentView, IUIController* controller, bool) {
    auto control =
        std::make_unique<CFdtButtonControl>(factory.ReadControlId(element), parentView, controller);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtButtonControl& built) {
        built.SetActionId(static_cast<int>(CFdtControlFactory::ReadActionId(element)));
        ::EnableWindow(built.m_hWnd, CFdtControlFactory::ReadEnabled(element));
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        // The element's own tooltip, enabled flag and caption take effect at once.
        built.SetControlData(element);
    });
}

// No control when the bitmap does not load.
std::unique_ptr<IFdtControl> BuildImage(CFdtControlFactory& factory, IXMLDOMNode* element,
                                        IApplicationView* parentView, IUIController* controller, bool) {
    auto control = std::make_unique<CFdtImageControl>(factory.ReadControlId(element), parentView, controller);
    if (const std::wstring path = CFdtControlFactory::ReadImagePath(element); !path.empty())
        control->SetImagePath(path);
    else
        control->SetResourceId(static_cast<int>(CFdtControlFactory::ReadResourceId(element)));
    const SIZE size = CFdtControlFactory::ReadImageSize(element);
    control->SetImageSize(size.cx, size.cy);
    control->SetActionId(static_cast<int>(CFdtControlFactory::ReadActionId(element)));
    control->CreateControl();
    if (control->HasNoBitmap())
        return nullptr;
    CFdtControlFactory::ApplyPlacement(*control, element);
    control->SetLabel(CFdtControlFactory::ReadLabel(element));
    control->SetTag(CFdtControlFactory::ReadTag(element));
    return control;
}

std::wstring Value(IXMLDOMNode* element, const wchar_t* xpath, const wchar_t* defaultValue) {
    return CGlobalUtilities::GetNodeValue(element, xpath, defaultValue);
}

void ApplyLabelLines(CFdtControlBase& control, IXMLDOMNode* element) {
    const int labelLines = CFdtControlFactory::ReadLabelLines(element);
    if (labelLines > 1)
        control.SetLabelLines(static_cast<unsigned>(labelLines));
}

std::unique_ptr<IFdtControl> BuildBitEnumerated(CFdtControlFactory& factory, IXMLDOMNode* element,
                                                IApplicationView* parentView, IUIController* controller,
                                                bool iconToolTips) {
    auto control = std::make_unique<CFdtBitEnumeratedControl>(factory.ReadControlId(element), parentView,
                                                              controller, iconToolTips);
    ApplyLabelLines(*control, element);
    control->SetBitEnumerators(CFdtControlFactory::ReadBitEnumerators(element));
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtBitEnumeratedControl& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.EnableCheckBoxes(enabled);
        built.SetReadOnly(!enabled);
        built.SetValidator(CValidatorFactory::GetInstance().CreateValidator(element));
    });
}

std::unique_ptr<IFdtControl> BuildComboBox(CFdtControlFactory& factory, IXMLDOMNode* element,
                                           IApplicationView* parentView, IUIController* controller,
                                           bool iconToolTips) {
    auto control = std::make_unique<CFdtComboBoxControl>(factory.ReadControlId(element), parentView,
                                                         controller, iconToolTips);
    const int width = CFdtControlFactory::ReadControlWidth(element);
    if (width > 0)
        control->SetOverwriteWidth(width);
    ApplyLabelLines(*control, element);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtComboBoxControl& built) {
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.EnableWindow(enabled);
        built.SetReadOnly(!enabled);
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        built.SetUnit(CFdtControlFactory::ReadUnit(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        built.SetChoices(CFdtControlFactory::ReadChoices(element));
    });
}

std::unique_ptr<IFdtControl> BuildOption(CFdtControlFactory& factory, IXMLDOMNode* element,
                                         IApplicationView* parentView, IUIController* controller,
                                         bool iconToolTips) {
    auto control = std::make_unique<CFdtOptionControl>(factory.ReadControlId(element), parentView, controller,
                                                       iconToolTips);
    ApplyLabelLines(*control, element);
    control->SetChoices(CFdtControlFactory::ReadChoices(element));
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtOptionControl& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.EnableButtons(enabled);
        built.SetReadOnly(!enabled);
    });
}

std::unique_ptr<IFdtControl> BuildIPAddress(CFdtControlFactory& factory, IXMLDOMNode* element,
                                            IApplicationView* parentView, IUIController* controller,
                                            bool iconToolTips) {
    auto control = std::make_unique<CFdtIPAddressControl>(factory.ReadControlId(element), parentView,
                                                          controller, iconToolTips);
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtIPAddressControl& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.EnableWindow(enabled);
        built.SetReadOnly(!enabled);
        built.SetControlData(element);
    });
}

// The controls the framework builds itself, matched exactly by element name in this order.
constexpr std::array kStandardControls{
    StandardControl{L"FdtTextControl", &BuildText<CFdtTextControl>},
    StandardControl{L"FdtPackedAsciiControl", &BuildText<CFdtPackedAsciiControl>},
    StandardControl{L"FdtButtonControl", &BuildButton},
    StandardControl{L"FdtImageControl", &BuildImage},
    StandardControl{L"FdtCaptionControl", &BuildTextOnly<CFdtCaptionControl>},
    StandardControl{L"FdtStaticTextControl", &BuildTextOnly<CFdtStaticTextControl>},
    StandardControl{L"FdtBitEnumeratedControl", BuildBitEnumerated},
    StandardControl{L"FdtComboBoxControl", BuildComboBox},
    StandardControl{L"FdtOptionControl", BuildOption},
    StandardControl{L"FdtIPAddressControl", BuildIPAddress},
};

bool Flag(IXMLDOMNode* element, const wchar_t* xpath, const wchar_t* defaultValue) {
    return Value(element, xpath, defaultValue) == L"1";
}

int Signed(IXMLDOMNode* element, const wchar_t* xpath, const wchar_t* defaultValue) {
    return static_cast<int>(CConversions::to_long(Value(element, xpath, defaultValue), 10));
}

ULONG Unsigned(IXMLDOMNode* element, const wchar_t* xpath, const wchar_t* defaultValue) {
    return CGlobalUtilities::ToULong(Value(element, xpath, defaultValue));
}

} // namespace

CFdtControlFactory& CFdtControlFactory::GetInstance() {
    static CFdtControlFactory factory;
    return factory;
}

void CFdtControlFactory::SetCustomControlFactory(ICustomFdtControlFactory* factory) {
    if (factory)
        m_customFactory = factory;
}

std::unique_ptr<IFdtControl> CFdtControlFactory::CreateControl(IXMLDOMNode* element,
                                                               IApplicationView* parentView,
                                                               IUIController* controller) {
    if (!element || xmlcom::NodeType(element) != NODE_ELEMENT)
        return nullptr;
    const bool iconToolTips = ReadEnableIconTooltip(element);
    const std::wstring name = xmlcom::NodeName(element);
    auto standard = std::find_if(kStandardControls.begin(), kStandardControls.end(),
                                 [&name](const StandardControl& row) { return name == row.elementName; });
    if (standard != kStandardControls.end())
        return standard->build(*this, element, parentView, controller, iconToolTips);
    if (m_customFactory)
        return m_customFactory->CreateControl(element, parentView, controller);
    return nullptr;
}

int CFdtControlFactory::NextControlId() {
    return m_nextControlId++;
}

void CFdtControlFactory::ApplyPlacement(CFdtControlBase& control, IXMLDOMNode* element) {
    control.SetNewRow(ReadNewRow(element));
    control.SetColumn(ReadColumn(element));
    const POINT location = ReadLocation(element);
    if (location.x != 0 || location.y != 0)
        control.MoveTo(location.x, location.y);
    control.SetGroupType(ReadGroupType(element));
}

bool CFdtControlFactory::ReadEnableIconTooltip(IXMLDOMNode* element) {
    return Flag(element, L"//ApplicationArea/@enableIconTooltip", L"0");
}

int CFdtControlFactory::ReadControlId(IXMLDOMNode* element) {
    const auto id = static_cast<int>(Unsigned(element, L"./@controlId", L"0"));
    return id == 0 ? NextControlId() : id;
}

std::wstring CFdtControlFactory::ReadLabel(IXMLDOMNode* element) {
    return Value(element, L"./@label", L"");
}

std::wstring CFdtControlFactory::ReadUnit(IXMLDOMNode* element) {
    return Value(element, L"./@unit", L"");
}

std::wstring CFdtControlFactory::ReadTag(IXMLDOMNode* element) {
    return Value(element, L"./@tag", L"");
}

bool CFdtControlFactory::ReadEnabled(IXMLDOMNode* element) {
    return Flag(element, L"./@enabled", L"1");
}

bool CFdtControlFactory::ReadNewRow(IXMLDOMNode* element) {
    return Value(element, L".//Location/@newRow", L"1") != L"0";
}

int CFdtControlFactory::ReadColumn(IXMLDOMNode* element) {
    const std::wstring text = Value(element, L".//Location/@column", L"0");
    try {
        return static_cast<int>(CConversions::to_long(text, 10));
    } catch (const std::exception&) {
        return 1;
    }
}

POINT CFdtControlFactory::ReadLocation(IXMLDOMNode* element) {
    return {static_cast<LONG>(Unsigned(element, L".//Location/@x", L"0")),
            static_cast<LONG>(Unsigned(element, L".//Location/@y", L"0"))};
}

int CFdtControlFactory::ReadControlWidth(IXMLDOMNode* element) {
    return Signed(element, L"./OverwriteSize/@controlWidth", L"-1");
}

int CFdtControlFactory::ReadControlHeight(IXMLDOMNode* element) {
    return Signed(element, L"./OverwriteSize/@controlHeight", L"-1");
}

int CFdtControlFactory::ReadLabelLines(IXMLDOMNode* element) {
    return Signed(element, L"./OverwriteLabelLines/@labelLines", L"1");
}

int CFdtControlFactory::ReadGroupType(IXMLDOMNode* element) {
    return Signed(element, L"./@groupType", L"0");
}

int CFdtControlFactory::ReadStringLength(IXMLDOMNode* element) {
    return Signed(element, L"./@stringLength", L"-1");
}

bool CFdtControlFactory::ReadAutoSize(IXMLDOMNode* element) {
    return Flag(element, L"./@autoSize", L"0");
}

ULONG CFdtControlFactory::ReadActionId(IXMLDOMNode* element) {
    return Unsigned(element, L"./@actionId", L"-1");
}

std::wstring CFdtControlFactory::ReadImagePath(IXMLDOMNode* element) {
    return Value(element, L"./@imagePath", L"");
}

ULONG CFdtControlFactory::ReadResourceId(IXMLDOMNode* element) {
    return Unsigned(element, L"./@resourceId", L"0");
}

SIZE CFdtControlFactory::ReadImageSize(IXMLDOMNode* element) {
    return {static_cast<LONG>(Unsigned(element, L"./@width", L"0")),
            static_cast<LONG>(Unsigned(element, L"./@height", L"0"))};
}

CChoiceList CFdtControlFactory::ReadChoices(IXMLDOMNode* element) {
    CChoiceList choices;
    CGlobalUtilities::ForEachNode(element, L".//Choice", [&choices](IXMLDOMNode* choice) {
        choices.Add(CChoice(Value(choice, L"./@caption", L""), Value(choice, L"./@tag", L""), 0));
    });
    return choices;
}

std::vector<CBitEnumerator> CFdtControlFactory::ReadBitEnumerators(IXMLDOMNode* element) {
    std::vector<CBitEnumerator> entries;
    CGlobalUtilities::ForEachNode(element, L".//BitEnumerator", [&entries](IXMLDOMNode* entry) {
        entries.emplace_back(Value(entry, L"./@label", L""), Value(entry, L"./@tooltip", L""),
                             static_cast<std::uint32_t>(Unsigned(entry, L"./@value", L"")));
    });
    return entries;
}
