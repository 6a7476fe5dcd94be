// The initializers of the generated device layer. Only declared here: their Initialize bodies come
// from the generated code linked into the DTM (each body guards itself and logs what it catches).
#pragma once

#include "DeviceModel/InitializerBases.h"

class IDeviceModel;

// Declares every parameter of the store, sets its attributes and finally switches its change
// notification on.
class CParameterInitializer : public CParameterInitializerBase {
public:
    using CParameterInitializerBase::CParameterInitializerBase;
    void Initialize() override;
};

// Declares the command table and the read and write commands of each parameter.
class CCommandInitializer : public CCommandInitializerBase {
public:
    using CCommandInitializerBase::CCommandInitializerBase;
    void Initialize() override;
};

class CMethodInitializer : public CMethodInitializerBase {
public:
    using CMethodInitializerBase::CMethodInitializerBase;
    void Initialize() override;
};

class CCommunicationServiceInitializer : public CCommunicationServiceInitializerBase {
public:
    using CCommunicationServiceInitializerBase::CCommunicationServiceInitializerBase;
    void Initialize() override;
};

class CMenuInitializer : public CMenuInitializerBase {
public:
    using CMenuInitializerBase::CMenuInitializerBase;
    void Initialize() override;
};

// Sets the expected device identity and prepares the export service's channels, once the command
// table exists. Keeps the model, not owned.
class CDeviceModelServicesInitializer : public IInitializer {
public:
    explicit CDeviceModelServicesInitializer(IDeviceModel* deviceModel) : m_pDeviceModel(deviceModel) {}
    void Initialize() override;

protected:
    IDeviceModel* m_pDeviceModel;
};
