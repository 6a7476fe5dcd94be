#include "dtmbase/core/IdentityCheck.h"

#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/OnlineConsistencyService.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "common/Services.h"
#include "dtmbase/UserDialog.h"
#include "fdtenums/FdtEnumTables.h"

namespace {

const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";

} // namespace

CIdentityCheck::CIdentityCheck(ICoreContext& context, IDeviceConnection& connection)
    : m_context(context), m_connection(connection) {}

void CIdentityCheck::NotifyOnlineControl(LONG notificationId, const std::wstring& data) {
    if (m_context.Dtm().HasBaseServices())
        m_context.Dtm().GetUIManager().NotifyControl(kOnlineControl, notificationId, data);
}

void CIdentityCheck::ShowForeignDeviceMessage() {
    CUserDialog dialog(&m_context.Dtm());
    dialog.ShowDialog(fdtenums::MessageType::messageStop, GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE"),
                      GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_ERROR_MSG"));
}

bool CIdentityCheck::CheckDeviceIdentity(bool showConfirmation) {
    NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_STARTED, L"");
    IDeviceModel* model = m_context.DeviceModel();
    IIdentificationService* identification = model ? model->GetIdentificationService() : nullptr;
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
        m_confirmedConnection = m_connection.ConnectionCount();
        if (showConfirmation)
            CUserDialog(&m_context.Dtm())
                .ShowDialog(fdtenums::MessageType::messageInformation,
                            GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_TITLE"),
                            GetText(L"DTMCOREIMPL_DEVICE_IDENTITY_DLG_OK_MSG"));
        m_state = kConfirmed;
        NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_FINISHED, L"1");
        return true;
    }
    NotifyOnlineControl(NOTIFY_IDENTITY_CHECK_FINISHED, L"2");
    m_state = kFailed;
    try {
        ShowForeignDeviceMessage();
    } catch (...) {
        // A wrong device is disconnected whatever became of the message.
        m_connection.CloseConnection();
        throw;
    }
    m_connection.CloseConnection();
    return false;
}

bool CIdentityCheck::IsDeviceConfirmed() {
    if (m_state != kConfirmed)
        return false;
    try {
        return m_connection.IsConnected() && m_connection.ConnectionCount() == m_confirmedConnection;
    } catch (...) {
        return false; // no communication: nothing is confirmed
    }
}

bool CIdentityCheck::ConfirmDevice() {
    if (m_state == kFailed)
        return false;
    return IsDeviceConfirmed() || CheckDeviceIdentity(false);
}

void CIdentityCheck::EnsureOnlineDataSet() {
    if (m_state != kFailed && !IsDeviceConfirmed())
        CheckDeviceIdentity(false);
    IDeviceModel* model = m_context.DeviceModel();
    IOnlineConsistencyService* consistency = model ? model->GetOnlineConsistencyService() : nullptr;
    if (consistency && m_state == kConfirmed && !consistency->IsConsistent() &&
        !consistency->CreateConsistentOnlineDataSet())
        m_state = kUnknown;
}

bool CIdentityCheck::TakeCheckNeeded() {
    LONG state = m_state.load();
    if (state == kFailed)
        m_state.compare_exchange_strong(state, kUnknown);
    return state != kConfirmed;
}

void CIdentityCheck::SetState(LONG state) {
    m_confirmedConnection = m_connection.ConnectionCount();
    m_state = state;
}
