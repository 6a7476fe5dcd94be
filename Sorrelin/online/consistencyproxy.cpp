#include "Sorrelin/online/consistencyproxy.h"

#include "Sorrelin/online/consistencyview.h"
#include "Sorrelin/online/onlineids.h"

#include "common/Conversions.h"
#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/navigationarea.h"
#include "userinterface/textprovider.h"

namespace {

constexpr const wchar_t* kProgressLayout =
    L"<UILayoutDescription><NavigationArea/><ApplicationArea enableIconTooltip='1' /></UILayoutDescription>";

} // namespace

void CConsistencyUploaderProxy::Initialize(IUIController* controller, IUnknown* dtmServices,
                                           ITextResource* textResource, const std::wstring& progId) {
    m_controller = controller;
    m_userInteraction.Release();
    if (dtmServices) {
        const HRESULT hr = dtmServices->QueryInterface(&m_userInteraction);
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }
    m_textResource = textResource;
    m_progId = progId;
}

bool CConsistencyUploaderProxy::OnUpdateUI(int id, const std::wstring& data) {
    switch (id) {
    case online::kNotifyStartCheck:
        if (m_state == kIdle) {
            m_state = kShown;
            ShowProgressView();
            SetStatus(online::kTextLoading);
        }
        return true;
    case NOTIFY_CONSISTENCY_STARTED:
        if (m_state == kIdle) {
            ShowProgressView();
            m_state = kShown;
        }
        SetStatus(online::kTextUploadStart);
        SetProgress(0);
        return true;
    case NOTIFY_CONSISTENCY_PROGRESS: {
        m_state = kRunning;
        const UINT percent = CConversions::to_uint(data, 10);
        SetStatus(online::kTextUploadInProgress);
        SetProgress(static_cast<int>(std::min<UINT>(percent, 100)));
        return true;
    }
    case NOTIFY_CONSISTENCY_FINISHED:
        m_state = kShown;
        if (data == L"success") {
            SetStatus(online::kTextUploadSuccess);
        } else if (data == L"error") {
            SetStatus(online::kTextUploadFailure);
            if (m_owner->ShouldReportUploadFailure())
                ReportFailure();
        }
        RestoreApplicationView();
        m_state = kIdle;
        return true;
    case NOTIFY_IDENTITY_CHECK_STARTED:
        if (m_state == kIdle) {
            ShowProgressView();
            m_state = kShown;
        }
        m_state = kRunning;
        SetStatus(online::kTextIdentityStart);
        SetProgress(0);
        return true;
    case NOTIFY_IDENTITY_CHECK_FINISHED:
        SetStatus(online::kTextIdentityEnd);
        SetProgress(100);
        EndProgress();
        return true;
    case NOTIFY_VIEW_LAYOUT:
        return m_state != kIdle;
    default:
        return false;
    }
}

void CConsistencyUploaderProxy::ShowProgressView() {
    if (!m_controller)
        return;
    m_controller->HideNavigationArea(true);
    m_controller->HideToolbarArea(true);
    m_controller->SetLayoutDescription(kProgressLayout);
    m_controller->ActivateView(VIEW_ONLINE_PROGRESS);
    m_progressView = dynamic_cast<CConsistencyView*>(m_controller->GetView(VIEW_ONLINE_PROGRESS));
}

void CConsistencyUploaderProxy::RestoreApplicationView() {
    m_owner->LoadLayout();
    m_progressView = nullptr;
    if (!m_controller)
        return;
    // A tree without items has no view to show: the frame stays empty.
    auto* tree = dynamic_cast<CNavigationArea*>(m_controller->GetNavigationArea());
    const HTREEITEM root = tree && tree->IsWindow() ? tree->GetRootItem() : nullptr;
    if (const TreeItemInfo* info = root ? tree->GetItemInfo(root) : nullptr)
        m_controller->ActivateView(static_cast<int>(info->viewId));
}

void CConsistencyUploaderProxy::EndProgress() {
    RestoreApplicationView();
    m_state = kIdle;
}

void CConsistencyUploaderProxy::SetStatus(const wchar_t* key) {
    if (m_progressView)
        m_progressView->SetStatusText(Text(key));
}

void CConsistencyUploaderProxy::SetProgress(int percent) {
    if (m_progressView)
        m_progressView->SetProgress(percent);
}

// Without IUserInteraction nobody can be told; the layout comes back all the same.
void CConsistencyUploaderProxy::ReportFailure() {
    if (!m_userInteraction)
        return;
    const std::wstring message = Text(online::kTextUploadFailedMessage);
    com::ThrowIfFailed(m_userInteraction->ShowMessage(0, CComBSTR(Text(online::kTextMessageTitle).c_str()),
                                                      CComBSTR(message.c_str())));
    CComPtr<IParameterAccess> access;
    if (FAILED(m_userInteraction->QueryInterface(&access)) || !access)
        return;
    VARIANT_BOOL answer = VARIANT_FALSE;
    com::ThrowIfFailed(access->ManageEditSession(online::kDataSetMode, online::kSessionUploadFailed,
                                                 CComBSTR(message.c_str()), &answer));
}

std::wstring CConsistencyUploaderProxy::Text(const wchar_t* key) const {
    return m_textResource ? m_textResource->GetText(key) : std::wstring(L"##") + key;
}
