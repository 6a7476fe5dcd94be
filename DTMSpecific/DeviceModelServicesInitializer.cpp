#include "DTMSpecific/DeviceModelServicesInitializer.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/HARTExportService.h"
#include "DeviceModel/HARTIdentificationService.h"

void CDeviceModelServicesInitializer::Initialize() {
    RunGuardedInitializer(
        L"CDeviceModelServicesInitializer::Initialize", L".\\DTMSpecific\\DeviceModelServicesInitializer", 63,
        [this] {
            if (!m_pDeviceModel)
                return;
            const declarations::DeviceDeclarations& d = declarations::GetDeviceDeclarations();
            if (auto* identification =
                    dynamic_cast<CHARTIdentificationService*>(m_pDeviceModel->GetIdentificationService());
                identification && d.hasIdentity)
                identification->SetExpectedDeviceType(d.identity[0], d.identity[1], d.identity[2]);
            // The channels' commands come from the table; whether any resolved is of no
            // concern here.
            if (auto* exports = dynamic_cast<CHARTExportService*>(m_pDeviceModel->GetExportService()))
                exports->ResolveChannelCommands();
        });
}
