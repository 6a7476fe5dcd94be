#include "DeviceModel/tests/GeneratedLayerDouble.h"

namespace generated_double {
std::function<void(CVirtualMemory*, ICommonServices*, IOperations*)> parameterBody;
std::function<void(CCommandAssembler*, CCommandSelector*)> commandBody;
int parameterRuns = 0;
int commandRuns = 0;
} // namespace generated_double

void CParameterInitializer::Initialize() {
    ++generated_double::parameterRuns;
    if (generated_double::parameterBody)
        generated_double::parameterBody(m_pStore, m_pCommonServices, m_pContext);
}

void CCommandInitializer::Initialize() {
    ++generated_double::commandRuns;
    if (generated_double::commandBody)
        generated_double::commandBody(m_pCommandAssembler, m_pCommandSelector);
}

void CMethodInitializer::Initialize() {}

void CCommunicationServiceInitializer::Initialize() {}
