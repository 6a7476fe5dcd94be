#include "dtmbase/DTMStateMachine.h"

#include "common/AutoLock.h"
#include "common/BaseException.h"

#include <array>

namespace {

constexpr LONG kStateCount = 12;

constexpr unsigned Bit(LONG state) {
    return 1u << state;
}
template <class... States> constexpr unsigned Set(States... states) {
    return (Bit(states) | ... | 0u);
}

// Allowed new states per current state.
constexpr std::array<unsigned, kStateCount> kTransitions = {
    Set(1, 3),      // Up: NewCreated, ExistingCreated
    Set(2),         // NewCreated: NewEnabled
    Set(4, 11),     // NewEnabled: Running, Zombie
    Set(4),         // ExistingCreated: Running
    Set(5),         // Running: Configured
    Set(9, 10, 11), // Configured: Destroyed, CommunicationSet, Zombie
    Set(7, 10),     // GoingOffline: Online, CommunicationSet
    Set(6, 10),     // Online: GoingOffline, CommunicationSet
    Set(7, 10),     // GoingOnline: Online, CommunicationSet
    Set(11),        // Destroyed: Zombie
    Set(5, 8),      // CommunicationSet: Configured, GoingOnline
    Set(1, 3),      // Zombie: NewCreated, ExistingCreated
};

constexpr std::array<const wchar_t*, kStateCount> kStateNames = {
    L"Up",           L"NewCreated", L"NewEnabled",  L"ExistingCreated", L"Running",          L"Configured",
    L"GoingOffline", L"Online",     L"GoingOnline", L"Destroyed",       L"CommunicationSet", L"Zombie"};

// The states an operation is allowed in.
constexpr unsigned kComm = Set(6, 7, 8, 10);
constexpr unsigned kOnline = Set(7, 8, 10);
constexpr unsigned kConfiguredComm = Bit(5) | kComm;
constexpr unsigned kRunningComm = Bit(4) | kConfiguredComm;
constexpr unsigned kEnabledComm = Bit(2) | kRunningComm;

struct Operation {
    const wchar_t* name;
    unsigned states;
};

constexpr std::array<Operation, 58> kOperations = {{
    {L"IPersistXXX::InitNew", Set(0, 11)},
    {L"IPersistXXX::Load", Set(0, 11)},
    {L"IPersistXXX::Save", kConfiguredComm},
    {L"IDtm::Environment", Set(1, 3)},
    {L"IDtm::InitNew", Set(2)},
    {L"IDtm::Config", Set(4)},
    {L"IDtm::SetCommunication", Set(5)},
    {L"IDtm::ReleaseCommunication", Set(10)},
    {L"IDtm::PreparedToDelete", Set(5)},
    {L"IDtm::PrepareToRelease", Set(2, 5, 9)},
    {L"IDtm::SetLanguage", Set(2, 4, 5, 10)},
    {L"IDtm::InvokeFunctionRequest", kConfiguredComm},
    {L"IDtm::PrepareToReleaseCommunication", kComm},
    {L"IDtm::PrivateDialogEnabled", kConfiguredComm},
    {L"IDtm::GetFunctions", kRunningComm},
    {L"IDtmActiveXInformation", kRunningComm},
    {L"IDtmApplication", kConfiguredComm},
    {L"IDtmChannel", kRunningComm},
    {L"IDtmDocumentation", kConfiguredComm},
    {L"IDtmDiagnosis", kConfiguredComm},
    {L"IDtmInformation", kEnabledComm},
    {L"IDtmImportExport", Set(5)},
    {L"IDtmOnlineDiagnosis", kOnline},
    {L"IDtmOnlineParameter", kOnline},
    {L"IDtmParameter", kConfiguredComm},
    {L"IFdtCommunicationEvents", kComm},
    {L"IFdtEvents", kRunningComm},
    {L"IFdtChannel", kRunningComm},
    {L"IFdtChannelActiveXInformation", kRunningComm},
    {L"IFdtChannelSubTopology::OnAddChild", kRunningComm},
    {L"IFdtChannelSubTopology::OnRemoveChild", kRunningComm},
    {L"IFdtChannelSubTopology::ScanRequest", kOnline},
    {L"IFdtChannelSubTopology::ValidateAddChild", kRunningComm},
    {L"IFdtChannelSubTopology::ValidateRemoveChild", kRunningComm},
    {L"IFdtCommunication::Abort", kComm},
    {L"IFdtCommunication::ConnectRequest", kComm},
    {L"IFdtCommunication::DisconnectRequest", kComm},
    {L"IFdtCommunication::TransactionRequest", kComm},
    {L"IFdtCommunication::GetSupportedProtocols", kConfiguredComm},
    {L"IFdtCommunication::SequenceBegin", kComm},
    {L"IFdtCommunication::SequenceStart", kComm},
    {L"IFdtCommunication::SequenceEnd", kComm},
    {L"IFdtFunctionBlockData", kConfiguredComm},
    {L"IDtm2::Environment2", Set(1, 3)},
    {L"IDtm2::SetSystemGuiLabel", kEnabledComm},
    {L"IDtmInformation2", kEnabledComm},
    {L"IDtmHardwareIdentification", kComm},
    {L"IFdtCommunicationEvents2", kComm},
    {L"IFdtChannelSubTopology2::SetChildrenAddresses", kRunningComm},
    {L"IFdtChannelScan::ScanRequest", kOnline},
    {L"IFdtChannelScan::CancelAction", kOnline},
    {L"IDtmSingleInstanceDataAccess::GetItemList", kConfiguredComm},
    {L"IDtmSingleInstanceDataAccess::Read", kConfiguredComm},
    {L"IDtmSingleInstanceDataAccess::Write", kConfiguredComm},
    {L"IDtmSingleDeviceDataAccess::CancelRequest", kComm},
    {L"IDtmSingleDeviceDataAccess::ItemListRequest", kConfiguredComm},
    {L"IDtmSingleDeviceDataAccess::ReadRequest", kOnline},
    {L"IDtmSingleDeviceDataAccess::WriteRequest", kOnline},
}};

bool IsState(LONG state) {
    return state >= 0 && state < kStateCount;
}

} // namespace

LONG CDTMStateMachine::GetState() {
    CAutoLock lock(m_stateLock);
    return m_state.load();
}

bool CDTMStateMachine::IsAllowed(LONG from, LONG to) {
    return IsState(from) && IsState(to) && (kTransitions[from] & Bit(to)) != 0;
}

bool CDTMStateMachine::IsTransitionAllowed(LONG newState) {
    return IsAllowed(m_state.load(), newState);
}

bool CDTMStateMachine::IsOperationAllowed(LONG operation) {
    const LONG state = m_state.load(std::memory_order_relaxed);
    return operation >= 0 && operation < static_cast<LONG>(kOperations.size()) && IsState(state) &&
           (kOperations[operation].states & Bit(state)) != 0;
}

bool CDTMStateMachine::HasCommunication() {
    return IsCommunicationState(m_state.load(std::memory_order_relaxed));
}

void CDTMStateMachine::SetState(LONG newState, bool force, const std::wstring& text) {
    CAutoLock lock(m_stateLock);
    const LONG oldState = m_state.load();
    if (!force && !IsAllowed(oldState, newState))
        throw CBaseException(DTM_LOCATION(L"CDTMBase::SetState"), ERR_INVALID_STATE_TRANSITION,
                             GetStateName(oldState) + L" -> " + GetStateName(newState));
    if (newState == oldState)
        return;
    m_state.store(newState);
    lock.Unlock();
    m_tracker.NotifyObservers(oldState, newState, text);
}

std::wstring CDTMStateMachine::GetStateName(LONG state) {
    return IsState(state) ? kStateNames[state] : L"?Unknown State?";
}

std::wstring CDTMStateMachine::GetOperationName(LONG operation) {
    return operation >= 0 && operation < static_cast<LONG>(kOperations.size()) ? kOperations[operation].name
                                                                               : L"? Unknown Condition ?";
}
