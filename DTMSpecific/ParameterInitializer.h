// CParameterInitializer: declares the transmitter's parameter model into one parameter store.
#pragma once

#include "DeviceModel/InitializerBases.h"

// Runs the declarations of the device description in their order, then switches change
// notification on. A failing declaration ends the declarations there; it is logged once at level 1
// and not passed on. Short-lived, on the thread that declares the store.
class CParameterInitializer : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;
    void Initialize() override;
};
