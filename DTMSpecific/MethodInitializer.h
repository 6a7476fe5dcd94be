// CMethodInitializer: registers the device methods of the method table in the method store.
#pragma once

#include "DeviceModel/InitializerBases.h"

// A failure ends the registration at that method; those before it stay registered, and the failure
// is logged once. Short-lived, at start-up, before any method can run.
class CMethodInitializer : public CMethodInitializerBase {
public:
    using CMethodInitializerBase::CMethodInitializerBase;
    void Initialize() override;
};
