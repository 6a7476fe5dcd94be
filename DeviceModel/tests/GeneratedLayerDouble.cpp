#include "DeviceModel/tests/GeneratedLayerDouble.h"

#include "DeviceModel/VirtualMemory.h"

namespace generated_double {
std::function<void(CVirtualMemory*, ICommonServices*, IOperations*)> parameterBody;
std::function<void(CCommandAssembler*, CCommandSelector*)> commandBody;
std::function<void(CHARTMethodEnvironment*)> methodBody;
std::function<void(CUploadService*, CDownloadService*)> communicationServiceBody;
std::function<void(IMenuBuilder*)> menuBody;
std::function<void(IDeviceModel*)> servicesBody;
int parameterRuns = 0;
int commandRuns = 0;
std::vector<std::wstring> runs;
} // namespace generated_double

void CParameterInitializer::Initialize() {
    ++generated_double::parameterRuns;
    generated_double::runs.push_back(L"parameters " + (m_pStore ? m_pStore->GetName() : std::wstring()));
    if (generated_double::parameterBody)
        generated_double::parameterBody(m_pStore, m_pCommonServices, m_pContext);
}

void CCommandInitializer::Initialize() {
    ++generated_double::commandRuns;
    generated_double::runs.push_back(L"commands");
    if (generated_double::commandBody)
        generated_double::commandBody(m_pCommandAssembler, m_pCommandSelector);
}

void CMethodInitializer::Initialize() {
    generated_double::runs.push_back(L"methods");
    if (generated_double::methodBody)
        generated_double::methodBody(m_pMethodEnvironment);
}

void CCommunicationServiceInitializer::Initialize() {
    generated_double::runs.push_back(L"service lists");
    if (generated_double::communicationServiceBody)
        generated_double::communicationServiceBody(m_pUploadService, m_pDownloadService);
}

void CMenuInitializer::Initialize() {
    generated_double::runs.push_back(L"menus");
    if (generated_double::menuBody)
        generated_double::menuBody(m_pMenuBuilder);
}

void CDeviceModelServicesInitializer::Initialize() {
    generated_double::runs.push_back(L"services");
    if (generated_double::servicesBody)
        generated_double::servicesBody(m_pDeviceModel);
}
