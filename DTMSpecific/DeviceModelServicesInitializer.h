// CDeviceModelServicesInitializer: the identity the device must show, and the export set-up.
#pragma once

#include "DeviceModel/InitializerBases.h"

// Another kind of identification or export service, or none, is left alone. Short-lived, at
// start-up, after the command table.
class CDeviceModelServicesInitializer : public CDeviceModelServicesInitializerBase {
public:
    using CDeviceModelServicesInitializerBase::CDeviceModelServicesInitializerBase;
    void Initialize() override;
};
