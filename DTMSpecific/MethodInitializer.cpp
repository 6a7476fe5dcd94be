#include "DTMSpecific/MethodInitializer.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodStore.h"
#include "DeviceModel/Methods/HARTMethodBase.h"

#include <stdexcept>

void CMethodInitializer::Initialize() {
    RunGuardedInitializer(
        L"CMethodInitializer::Initialize", L".\\DTMSpecific\\MethodInitializer.cpp", 244, [this] {
            if (!m_pMethodEnvironment)
                throw std::invalid_argument("no method environment");
            for (const declarations::MethodEntry& row : declarations::GetDeviceDeclarations().methods) {
                std::unique_ptr<CHARTMethodBase> method = row.make(m_pMethodEnvironment, row.id, row.name);
                method->SetLabel(row.label);
                if (*row.help)
                    method->SetHelp(row.help);
                m_pMethodEnvironment->GetMethodStore()->AddMethod(row.id, std::move(method));
            }
        });
}
