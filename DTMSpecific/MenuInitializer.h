// CMenuInitializer: declares the online and the offline menu trees through the menu builder.
#pragma once

#include "DeviceModel/InitializerBases.h"

// A failure of the builder ends the declarations at that call; the trees keep what came before,
// and the failure is logged once. Short-lived, at start-up.
class CMenuInitializer : public CMenuInitializerBase {
public:
    using CMenuInitializerBase::CMenuInitializerBase;
    void Initialize() override;
};
