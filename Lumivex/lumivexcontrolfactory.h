// The about deliverable's own control elements for the framework's control factory: the
// bit-enumeration control "FdtBitEnumControl".
#pragma once

#include "userinterface/fdtcontrolfactory.h"

class CLumivexControlFactory : public ICustomFdtControlFactory {
public:
    // The module's one factory, installed with the framework's; it outlives every control.
    static void Install();

    std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                               IUIController* controller) override;
};
