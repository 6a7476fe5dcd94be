#include "dtmbase/documents/Function.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/Services.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/FunctionUserInterfaces.h"

#include <algorithm>

bool CFunctionBase::IsEnabled(LONG operationPhase) {
    if (!m_active)
        return false;
    if (operationPhase != 0 && !m_phases.empty() &&
        std::find(m_phases.begin(), m_phases.end(), operationPhase) == m_phases.end())
        return false;
    const bool communicating = m_status && IsCommunicationState(m_status->GetState());
    switch (m_availability) {
    case 0:
        return communicating;
    case 1:
        return !communicating;
    default:
        return true;
    }
}

std::wstring CFunctionBase::GetLabel() {
    CLanguageSupport& language = GetLanguageSupport();
    return language.HasText(m_labelKey) ? language.GetText(m_labelKey) : m_labelKey;
}

void CFunctionBase::SetLabel(const std::wstring& labelKey) {
    m_labelKey = labelKey;
    m_hasLabel = true;
}

bool CFunctionActiveX::IsEnabled(LONG operationPhase) {
    if (!CFunctionBase::IsEnabled(operationPhase))
        return false;
    return !(m_uiManager && m_uiManager->IsControlRegistered(m_progId, GetId()));
}

void CFunctionActiveX::Execute(const std::wstring& invokeId, IDTMNotification* notification) {
    const bool opened = m_uiManager && m_uiManager->CreateFunctionCall(this);
    if (notification)
        notification->SignalFunctionFinished(invokeId, opened);
}
