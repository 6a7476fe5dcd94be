#include "DeviceModel/Methods/HARTBuiltInComBase.h"

#include "DeviceModel/BuiltInAbortException.h"
#include "DeviceModel/HARTCommunicationService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/Methods/BuiltInMasks.h"
#include "DeviceModel/Methods/HARTBuiltInLibrary.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "platform/base/Format.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr LONG ABORT_WRONG_PROTOCOL = 1;
constexpr LONG ABORT_MASK = 2;
constexpr LONG ABORT_RETRIES_EXCEEDED = 3;
constexpr LONG ABORT_WRONG_DEVICE = 4;
constexpr LONG ABORT_FAILED = 5;
constexpr LONG MORE_STATUS_COMMAND = 48;

} // namespace

CHARTBuiltInComBase::CHARTBuiltInComBase(IHARTCommunication* communication,
                                         IIdentificationService* identification, CHARTBuiltInMasks& masks,
                                         const std::function<void(DWORD)>& pause)
    : m_pCommunication(communication), m_pIdentification(identification), m_masks(masks), m_pause(pause) {}

void CHARTBuiltInComBase::Execute() {
    if (m_attempts > m_masks.retryLimit) {
        m_result = 2;
        throw CBuiltInAbortException(text::FormatSafe(L"The number of retries is %d, it is exceeded",
                                                      static_cast<long long>(m_masks.retryLimit)),
                                     ABORT_RETRIES_EXCEEDED);
    }
    ++m_attempts;
    BeforeAttempt();
    if (!m_pCommunication) {
        m_result = 1;
        throw CBuiltInAbortException(L"Wrong communication protocol selected", ABORT_WRONG_PROTOCOL);
    }
    try {
        Attempt(*m_pCommunication);
        m_result = 0;
    } catch (...) {
        const CBaseException failure =
            ConvertCaughtException(L"CHARTBuiltInComBase::Execute", DTM_SOURCE_FILE, __LINE__);
        m_result = 2;
        throw CBuiltInAbortException(failure.GetDescription(), ABORT_FAILED);
    }
}

void CHARTBuiltInComBase::CheckAbort(const CHARTStatus& status) const {
    bool abort = (status.m_deviceStatus & m_masks.deviceStatusAbortMask) != 0;
    if (status.m_kind == STATUS_COMMUNICATION)
        abort = abort || (status.m_value & m_masks.commStatusAbortMask) != 0;
    else
        abort = abort || (status.m_value & m_masks.responseCodeAbortMask) != 0;
    if (abort)
        throw CBuiltInAbortException(std::wstring(), ABORT_MASK);
}

bool CHARTBuiltInComBase::CheckRetry(const CHARTStatus& status) {
    bool retry = (status.m_deviceStatus & m_masks.deviceStatusRetryMask) != 0;
    if (status.m_kind == STATUS_COMMUNICATION)
        retry = retry || (status.m_value & m_masks.commStatusRetryMask) != 0;
    else
        retry = retry || (status.m_value & m_masks.responseCodeRetryMask) != 0;
    if (retry)
        Retry();
    return retry;
}

bool CHARTBuiltInComBase::CheckXmtrStatus(const CHARTStatus& status) {
    if (status.m_deviceStatus & m_masks.xmtrStatusAbortMask)
        throw CBuiltInAbortException(std::wstring(), ABORT_MASK);
    if (status.m_deviceStatus & m_masks.xmtrStatusRetryMask) {
        Retry();
        return true;
    }
    return false;
}

bool CHARTBuiltInComBase::FollowMoreStatus(IHARTCommunication& communication) {
    CHARTStatus moreStatus;
    communication.ExecuteCommandRaw(CCommandIdentifier(MORE_STATUS_COMMAND, 0), moreStatus);
    return CheckXmtrStatus(moreStatus);
}

void CHARTBuiltInComBase::Retry() {
    if (m_pause)
        m_pause(CHARTBuiltInLibrary::RETRY_PAUSE_MS);
    Execute();
}

void CHARTBuiltInComBase::WriteStatus(BYTE* bytes, const CHARTStatus& status) {
    bytes[0] = status.m_value;
    bytes[1] = status.m_value;
    bytes[2] = status.m_deviceStatus;
}

void CBuiltInSend::Attempt(IHARTCommunication& communication) {
    const CHARTStatus status = communication.ExecuteCommand(m_command);
    CheckAbort(status);
    if (CheckRetry(status) || !m_pStatus)
        return;
    WriteStatus(m_pStatus, status);
    if (status.m_deviceStatus & CHARTCommunicationService::MORE_STATUS_AVAILABLE)
        FollowMoreStatus(communication);
}

void CBuiltInSendCommand::Attempt(IHARTCommunication& communication) {
    const CHARTStatus status = communication.ExecuteCommand(m_command);
    CheckAbort(status);
    if (CheckRetry(status))
        return;
    if (status.m_deviceStatus & CHARTCommunicationService::MORE_STATUS_AVAILABLE)
        FollowMoreStatus(communication);
}

void CBuiltInGetMoreStatus::BeforeAttempt() {
    if (!m_pIdentification || !m_pIdentification->IsExpectedDeviceTypeConnected()) {
        m_result = 1;
        throw CBuiltInAbortException(L"Wrong device or no device available", ABORT_WRONG_DEVICE);
    }
}

void CBuiltInGetMoreStatus::Attempt(IHARTCommunication& communication) {
    CHARTStatus status;
    const std::wstring data =
        communication.ExecuteCommandRaw(CCommandIdentifier(MORE_STATUS_COMMAND, 0), status);
    if (m_pStatus)
        WriteStatus(m_pStatus, status);
    if (m_pMoreStatus) {
        std::memset(m_pMoreStatus, 0, MORE_STATUS_BYTES);
        if (!data.empty()) {
            const std::vector<BYTE> bytes = CConversions::to_byte_array(data);
            std::copy_n(bytes.begin(), std::min(bytes.size(), MORE_STATUS_BYTES), m_pMoreStatus);
        }
    }
    CheckXmtrStatus(status);
}
