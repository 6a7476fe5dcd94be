// The HART parameter initializers: the standard parameters every HART device has, then the
// generated parameters of this device.
#pragma once

#include "DeviceModel/InitializerBases.h"

class IInitializerFactory;

// Declares "device_status" (0), "polling_address" (1) and "tag" (2). Unguarded: a failure here
// ends the model's start-up.
class CStandardHartParameterInitializer : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;
    void Initialize() override;
};

// The standard parameters first, so they are in the store before any generated one, then the
// generated parameters (those the factory creates, when there is one) under the custom guard.
class CHARTParameterInitializer : public CParameterInitializerBase {
public:
    CHARTParameterInitializer(CVirtualMemory* store, ICommonServices* commonServices, IOperations* context,
                              IInitializerFactory* generated)
        : CParameterInitializerBase(store, commonServices, context), m_pGenerated(generated) {}
    void Initialize() override;

private:
    IInitializerFactory* m_pGenerated;
};
