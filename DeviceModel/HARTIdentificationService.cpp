#include "DeviceModel/HARTIdentificationService.h"

#include "DeviceModel/AutoHARTAccessRelease.h"
#include "DeviceModel/HartAccessInterfaces.h"
#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/Services.h"
#include "fdtenums/BinaryData.h"

void CHARTIdentificationService::SetExpectedDeviceType(BYTE manufacturer, BYTE deviceType, BYTE revision) {
    m_manufacturer = manufacturer;
    m_deviceType = deviceType;
    m_revision = revision;
}

bool CHARTIdentificationService::CheckExpectedDeviceType() {
    CAutoHARTAccessRelease access(m_pHartAccess, ACCESS_TIMEOUT_MS);
    if (!m_pHartAccess->IsConnected())
        m_pHartAccess->Reconnect();
    CHARTStatus status;
    const std::wstring reply = m_pHartAccess->DataExchange(0, std::wstring(), status);
    if (reply.empty())
        return false;
    CBinaryData identity;
    identity.AssignHexString(reply);
    // The last byte is taken first: a reply too short for it is a failure, whichever of the bytes
    // before it already differ.
    const BYTE revision = identity[5];
    return identity[1] == m_manufacturer && identity[2] == m_deviceType && revision == m_revision;
}

bool CHARTIdentificationService::IsExpectedDeviceTypeConnected() {
    bool expected = false;
    CBaseException failure;
    try {
        expected = m_pGate ? m_pGate->ConfirmDevice() : CheckExpectedDeviceType();
    } catch (...) {
        failure = ConvertCaughtException(L"CHARTIdentificationService::IsExpectedDeviceTypeConnected",
                                         DTM_SOURCE_FILE, __LINE__);
    }
    if (failure.IsSet()) {
        GetLogger().Log(LOG_LEVEL_ERROR, std::wstring(), failure.GetLocation(), failure.GetDescription(),
                        failure.GetMessage());
        return false;
    }
    return expected;
}
