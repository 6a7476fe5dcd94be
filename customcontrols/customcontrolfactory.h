// The parameterisation user interfaces' own controls, built from the control elements the standard
// factory hands on.
#pragma once

#include "userinterface/fdtcontrolfactory.h"

#include <memory>

// Installed with CFdtControlFactory::SetCustomControlFactory; stateless.
class CCustomControlFactory : public ICustomFdtControlFactory {
public:
    // Null for no element, a node that is no element or a name it does not build. A control whose
    // building fails is destroyed before the error leaves ("horizontalBar" outside the boolean
    // texts: "Input format is not valid").
    std::unique_ptr<IFdtControl> CreateControl(IXMLDOMNode* element, IApplicationView* parentView,
                                               IUIController* controller) override;
    // Only "1" enables; missing counts as "1".
    static bool ReadEnabled(IXMLDOMNode* element);
};
