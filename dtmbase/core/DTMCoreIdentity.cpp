#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "common/Services.h"
#include "dtmbase/UserDialog.h"
#include "fdtenums/FdtEnumTables.h"

namespace {

const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";
constexpr LONG kSlaveAddressParameter = 1;

} // namespace

void CDTMCoreImpl::NotifyOnlineControl(LONG notificationId, const std::wstring& data) {
    if (HasBaseServices())
        GetUIManager().NotifyControl(kOnlineControl, notificationId, data);
}

void CDTMCoreImpl::ShowForeignDeviceMessage() {
    CUserDialog dialog(this);
    dialog.ShowDialog(fdtenums::MessageType::messageStop, GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE"),
                      GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_ERROR_MSG"));
}

bool CDTMCoreImpl::CheckDeviceIdentity(bool showConfirmation) {
    NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_STARTED, L"");
    IIdentificationService* identification =
        m_pDeviceModel ? m_pDeviceModel->GetIdentificationService() : nullptr;
    bool expected = false;
    if (identification) {
        try {
            expected = identification->CheckExpectedDeviceType();
        } catch (...) {
            // The online control leaves its progress view only on an end notice.
            NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_FINISHED, L"2");
            throw;
        }
    }
    if (expected) {
        // The connection the check ran on: the one it made when there was none.
        m_confirmedConnection = m_hartAccess.GetConnectionCount();
        if (showConfirmation)
            CUserDialog(this).ShowDialog(fdtenums::MessageType::messageInformation,
                                         GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE"),
                                         GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_OK_MSG"));
        m_identityState = kIdentityConfirmed;
        NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_FINISHED, L"1");
        return true;
    }
    NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_FINISHED, L"2");
    m_identityState = kIdentityFailed;
    try {
        ShowForeignDeviceMessage();
    } catch (...) {
        // A wrong device is disconnected whatever became of the message.
        CloseConnection();
        throw;
    }
    CloseConnection();
    return false;
}

bool CDTMCoreImpl::IsDeviceConfirmed() {
    if (m_identityState != kIdentityConfirmed)
        return false;
    try {
        return m_hartAccess.IsConnected() && m_hartAccess.GetConnectionCount() == m_confirmedConnection;
    } catch (...) {
        return false; // no communication: nothing is confirmed
    }
}

bool CDTMCoreImpl::ConfirmDevice() {
    if (m_identityState == kIdentityFailed)
        return false;
    return IsDeviceConfirmed() || CheckDeviceIdentity(false);
}

void CDTMCoreImpl::EnsureOnlineDataSet() {
    if (m_identityState != kIdentityFailed && !IsDeviceConfirmed())
        CheckDeviceIdentity(false);
    IOnlineConsistencyService* consistency =
        m_pDeviceModel ? m_pDeviceModel->GetOnlineConsistencyService() : nullptr;
    if (consistency && m_identityState == kIdentityConfirmed && !consistency->IsConsistent() &&
        !consistency->CreateConsistentOnlineDataSet())
        m_identityState = kIdentityUnknown;
}

void CDTMCoreImpl::CloseConnection() {
    try {
        if (m_hartAccess.IsConnected())
            m_hartAccess.Disconnect();
    } catch (...) {
        m_hartAccess.Abort();
    }
}

void CDTMCoreImpl::LinkSlaveAddressWithDeviceModel() {
    if (!m_pDeviceModel)
        return;
    try {
        const BYTE address = m_slaveAddress.GetSlaveAddress();
        CVirtualMemory* offline = m_pDeviceModel->GetParameters()->GetStore(CParameters::OFFLINE_STORE);
        offline->GetCheckedParameter(kSlaveAddressParameter)->GetValueWrapper()->SetUChar(address);
        offline->GetBufferAdministration()->Commit();
    } catch (...) {
        const CBaseException failure = ConvertCaughtException(
            L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel", DTM_SOURCE_FILE, __LINE__);
        GetLogger().Log(LOG_LEVEL_ERROR, DTM_LOCATION(L"CDTMCoreImpl::LinkSlaveAddressWithDeviceModel"),
                        failure.GetLocation(), failure.GetDescription(), failure.GetMessage());
    }
}
