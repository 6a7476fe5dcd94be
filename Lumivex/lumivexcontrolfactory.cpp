#include "Lumivex/lumivexcontrolfactory.h"

#include "Lumivex/fdtbitenumcontrol.h"

#include "userinterface/globalutilities.h"

#include "common/Conversions.h"

#include <vector>

namespace {

// Label and bit number of each Bit below the element, in document order.
std::vector<CFdtBitEnumControl::Bit> ReadBits(IXMLDOMNode* element) {
    std::vector<CFdtBitEnumControl::Bit> bits;
    CGlobalUtilities::ForEachNode(element, L".//Bit", [&bits](IXMLDOMNode* bit) {
        bits.push_back({CGlobalUtilities::GetNodeValue(bit, L"./@label", L""),
                        CConversions::to_int(CGlobalUtilities::GetNodeValue(bit, L"./@value", L""), 10)});
    });
    return bits;
}

} // namespace

void CLumivexControlFactory::Install() {
    static CLumivexControlFactory factory;
    CFdtControlFactory::GetInstance().SetCustomControlFactory(&factory);
}

std::unique_ptr<IFdtControl> CLumivexControlFactory::CreateControl(IXMLDOMNode* element,
                                                                   IApplicationView* parentView,
                                                                   IUIController* controller) {
    CComBSTR name;
    if (!element || FAILED(element->get_nodeName(&name)) || name.view() != L"FdtBitEnumControl")
        return nullptr;
    auto control = std::make_unique<CFdtBitEnumControl>(
        CFdtControlFactory::GetInstance().ReadControlId(element), parentView, controller);
    control->SetBits(ReadBits(element));
    return CFdtControlFactory::CreateWindows(std::move(control), [element](CFdtBitEnumControl& built) {
        built.SetLabel(CFdtControlFactory::ReadLabel(element));
        built.SetTag(CFdtControlFactory::ReadTag(element));
        CFdtControlFactory::ApplyPlacement(built, element);
        const bool enabled = CFdtControlFactory::ReadEnabled(element);
        built.SetReadOnly(!enabled);
        built.UpdateEnabledState();
        built.SetValidator(CValidatorFactory::GetInstance().CreateValidator(element));
    });
}
