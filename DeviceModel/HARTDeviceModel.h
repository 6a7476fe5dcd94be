// CHARTDeviceModel: the device model of a HART device, with the HART communication, identification,
// export and upload services, the method layer and the generated initializers.
#pragma once

#include "DeviceModel/DeviceModelBase.h"

class IDeviceIdentityGate;
class IHartAccess;

// Created by the DTM object on the frame's apartment thread and started there once, when the frame
// first gives the DTM its device type.
class CHARTDeviceModel : public CDeviceModelBase {
public:
    using CDeviceModelBase::CDeviceModelBase;

    // Installs the DTM base's interfaces with the HART access object (not owned) and runs the
    // start-up with the device type the DTM base holds; the device type given here is not used.
    // Every exchange with the device but the identity read itself passes the gate (not owned).
    // Failures pass on unchanged.
    void InitializeFromBaseLibrary(IDTMBase* dtmBase, IHartAccess* hartAccess, LONG uiKind,
                                   CDeviceType* deviceType, const std::wstring& offlineProgId,
                                   const std::wstring& onlineProgId,
                                   IDeviceIdentityGate* identityGate = nullptr);

protected:
    void Callback_CreateCommunicationService() override;
    void Callback_CreateMethodLayer() override;
    void Callback_CreateIdentificationService() override;
    void Callback_CreateExportService(IDTMBase* dtmBase) override;
    void Callback_CreateUpDownLoadServices(CUpDownLoadEnvironment environment,
                                           const CTransferNeighbours& neighbours) override;
    // Online parameters, offline parameters, command table, service lists, menu trees (menu builder
    // only), device-model services.
    void Callback_RunInitializers(CDeviceType* deviceType) override;
};
