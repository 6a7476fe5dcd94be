#include "Sorrelin/online/onlineeditmodel.h"

#include "Sorrelin/online/consistencyview.h"
#include "Sorrelin/online/onlineids.h"

#include "customcontrols/customcontrolfactory.h"

#include "common/Conversions.h"
#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Variant.h"
#include "platform/ui/Image.h"
#include "platform/win32/Module.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iactionarea.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/istatusarea.h"
#include "userinterface/itoolbararea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/navigationarea.h"
#include "userinterface/sharedicons.h"
#include "userinterface/textprovider.h"

#include <exception>

namespace {

constexpr double kNavigationProportion = 0.25;
constexpr const wchar_t* kRootItemTag = L"RootItem";
constexpr const wchar_t* kOnlineState = L"Online";
constexpr LONG kYesNoButtons = 4;
constexpr LONG kYesAnswer = 6;

// Views of the framework itself: the DTM has no data for them.
bool IsFrameworkView(int viewId) {
    return viewId == VIEW_ONLINE_PROGRESS || viewId == VIEW_METHOD_PAGE;
}

std::wstring XmlOf(IXMLDOMDocument2* document) {
    CComBSTR xml;
    com::ThrowIfFailed(document->get_xml(&xml));
    return com::BstrText(xml);
}

} // namespace

COnlineEditModel::COnlineEditModel() : m_refreshPeriod(online::kDefaultRefreshPeriodMs) {}

COnlineEditModel::~COnlineEditModel() = default;

void COnlineEditModel::CreateUI() {
    m_mode = online::kDataSetMode;
    IUIController* controller = GetController();
    const CComPtr<IDTMBaseServices> services = GetDtmServices();
    m_methodProxy.Initialize(controller, services);
    m_methodProxy.SetProgId(GetProgId());
    m_consistency.Initialize(controller, services, GetTextResource(), GetProgId());
    m_parameterAccess.Release();
    if (services)
        services->QueryInterface(&m_parameterAccess);
    if (m_parameterAccess) {
        m_parameterDescriptions = std::make_unique<CParameterDescriptionFactory>(m_parameterAccess);
        // The module's one factory: the global control factory keeps it past this edit model.
        static CCustomControlFactory customControls;
        CFdtControlFactory::GetInstance().SetCustomControlFactory(&customControls);
    }
    controller->SetNavigationAreaProportion(kNavigationProportion);
    const HWND parent = controller->GetApplicationAreaWindow();

    auto progress = std::make_unique<CConsistencyView>();
    progress->Create(parent);
    progress->SetController(controller);
    progress->SetTextResource(GetTextResource());
    progress->SetViewId(VIEW_ONLINE_PROGRESS);
    if (controller->RegisterView(VIEW_ONLINE_PROGRESS, progress.get()))
        progress.release();

    ReadCyclicTimeInterval();
    m_timerView = std::make_unique<CTimerView>(this);
    m_timerView->Create(parent);
    m_timerView->SetController(controller);
    if (INavigationArea* tree = controller->GetNavigationArea())
        tree->SetPopupHandler(new CDefaultPopupHandler(tree, GetTextResource()));
    LoadLayout();
    StartConsistencyCheck();
}

void COnlineEditModel::StartConsistencyCheck() {
    bool identityCheckNeeded = true;
    bool uploadNeeded = true;
    const std::wstring identity = ItemText(L"IsIdentityCheckNeeded");
    const std::wstring upload = ItemText(L"IsConsistencyUploadNeeded");
    if (!identity.empty())
        identityCheckNeeded = CConversions::to_bool(identity);
    if (!upload.empty())
        uploadNeeded = CConversions::to_bool(upload);
    if (!identityCheckNeeded && !uploadNeeded) {
        m_consistency.RestoreApplicationView();
        return;
    }
    GetController()->HideNavigationArea(true);
    GetController()->HideToolbarArea(true);
    m_consistency.OnUpdateUI(online::kNotifyStartCheck, L"");
    if (m_parameterAccess) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        com::ThrowIfFailed(
            m_parameterAccess->ManageEditSession(m_mode, online::kSessionStartCheck, CComBSTR(L""), &answer));
    }
}

// A failing GetItem leaves the answer empty, as an unknown item does.
std::wstring COnlineEditModel::ItemText(const wchar_t* name) {
    const CComPtr<IDTMBaseServices> services = GetDtmServices();
    if (!services)
        return {};
    CComVariant value;
    services->GetItem(CComBSTR(name), &value);
    return VariantToText(value);
}

void COnlineEditModel::LoadLayout() {
    IUIController* controller = GetController();
    CreateCloseButton();
    ApplyIdentification();
    ReadDtmState();
    if (m_parameterAccess) {
        CComBSTR xml;
        com::ThrowIfFailed(
            m_parameterAccess->GetLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode, &xml));
        // A layout that does not load keeps the frame as it is.
        if (CComPtr<IXMLDOMDocument2> layout = CGlobalUtilities::LoadXmlDocument(com::BstrText(xml))) {
            // The tree's own selection activates a view on the way; whoever loads the layout shows
            // and reads the view it wants afterwards.
            m_loadingLayout = true;
            try {
                controller->SetLayoutDescription(XmlOf(layout));
            } catch (...) {
                m_loadingLayout = false;
                throw;
            }
            m_loadingLayout = false;
        }
    }
    controller->HideToolbarArea(false);
    if (!m_navigationStateKnown) {
        m_navigationStateKnown = true;
        m_navigationHidden = controller->IsNavigationAreaHidden();
    } else {
        controller->HideNavigationArea(m_navigationHidden);
    }
    if (!controller->IsNavigationAreaHidden())
        if (INavigationArea* tree = controller->GetNavigationArea())
            tree->ExpandAll();
    CreateToolbar();
}

void COnlineEditModel::CreateCloseButton() {
    if (IActionArea* actions = GetController()->GetActionArea()) {
        actions->RemoveButton(ACTION_CLOSE_ONLINE);
        actions->AddButton(ACTION_CLOSE_ONLINE, GetTextResource()->GetText(online::kTextClose),
                           kActionButtonRight);
    }
    if (IStatusArea* status = GetController()->GetStatusArea()) {
        status->SetLockState(kLockDevice);
        status->SetDirectMode(true);
    }
}

void COnlineEditModel::ApplyIdentification() {
    IIdentificationArea* identification = GetController()->GetIdentificationArea();
    if (!identification)
        return;
    identification->SetLogoFile(ItemText(L"CompanyLogoPath"));
    identification->SetDeviceImageFile(ItemText(L"DeviceImagePath"));
    identification->SetSubtitle(ItemText(L"DeviceCategory"));
    identification->SetInfoLine(ItemText(L"Manufacturer"));
}

void COnlineEditModel::ReadDtmState() {
    const CComPtr<IDTMBaseServices> services = GetDtmServices();
    if (!services)
        return;
    CComBSTR info;
    com::ThrowIfFailed(services->GetDTMInfo(&info));
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(com::BstrText(info));
    SetOnlineState(document ? CGlobalUtilities::GetNodeValue(document, L"//@state", L"") : L"");
}

void COnlineEditModel::SetOnlineState(const std::wstring& state) {
    m_isOnline = state == kOnlineState;
}

void COnlineEditModel::CreateToolbar() {
    IToolbarArea* toolbar = GetController()->GetToolbarArea();
    if (!toolbar)
        return;
    toolbar->RemoveButton(ACTION_TOGGLE_NAVIGATION);
    toolbar->RemoveButton(ACTION_PRINT);
    toolbar->AddButton(ACTION_TOGGLE_NAVIGATION, CSharedIcons::GetIcon(online::kNavigationIcon),
                       GetController()->IsNavigationAreaHidden() ? kToolbarUncheckedButton
                                                                 : kToolbarCheckedButton,
                       GetTextResource()->GetText(online::kTextShowNavigation));
    // The toolbar copies the icon.
    if (auto icon = static_cast<HICON>(LoadImageW(
            win32::ThisModule(), MAKEINTRESOURCEW(online::kPrintIconResource), IMAGE_ICON, 16, 16, 0))) {
        toolbar->AddButton(ACTION_PRINT, icon, kToolbarPushButton,
                           GetTextResource()->GetText(online::kTextPrint));
        DestroyIcon(icon);
    }
}

void COnlineEditModel::ReadCyclicTimeInterval() {
    try {
        const CComPtr<IDTMBaseServices> services = GetDtmServices();
        if (!services)
            throw std::runtime_error("no DTM");
        CComVariant value;
        if (FAILED(services->GetItem(CComBSTR(L"CyclicTimeInterval"), &value)))
            return;
        com::ThrowIfFailed(value.ChangeType(VT_I4));
        // No period, or none that can tick, is the default period.
        m_refreshPeriod = value.lVal > 0 ? value.lVal : online::kDefaultRefreshPeriodMs;
    } catch (...) {
        m_refreshPeriod = online::kDefaultRefreshPeriodMs;
    }
}

bool COnlineEditModel::HandleEvent(CUIEventBase* event) {
    if (m_methodProxy.OnButtonEvent(event))
        return true;
    const bool result = CEditModelBase::HandleEvent(event);
    if (result && !m_skipReload)
        ReloadActiveView(m_readOnReload);
    m_readOnReload = true;
    return result;
}

bool COnlineEditModel::OnActionEvent(CActionEvent* event) {
    m_skipReload = false;
    IUIController* controller = GetController();
    switch (event->GetActionId()) {
    case ACTION_CLOSE_ONLINE: {
        if (IActionArea* actions = controller->GetActionArea())
            actions->EnableButton(ACTION_CLOSE_ONLINE, false);
        // The button stays disabled: a running method enables the buttons again when it ends.
        bool close = !m_methodProxy.IsMethodRunning();
        if (!close) {
            if (const CComPtr<IUserInteraction> user = GetUserInteraction()) {
                LONG answer = 0;
                com::ThrowIfFailed(user->ShowDialog(2, CComBSTR(GetText(online::kTextMessageTitle).c_str()),
                                                    CComBSTR(GetText(online::kTextCannotClose).c_str()),
                                                    kYesNoButtons, kYesAnswer, &answer));
                close = answer == kYesAnswer;
            }
        }
        if (close)
            if (const CComPtr<IDTMBaseServices> services = GetDtmServices())
                services->CloseRequest(CComBSTR(GetSystemTag().c_str()));
        m_skipReload = true;
        break;
    }
    case ACTION_TOGGLE_NAVIGATION:
        controller->HideNavigationArea(event->GetCheckState() != 0);
        m_navigationHidden = controller->IsNavigationAreaHidden();
        m_skipReload = true;
        break;
    case ACTION_PRINT:
        // Not from inside the button's event: the control sends the request when the message
        // comes back.
        ::PostMessageW(::GetParent(controller->GetApplicationAreaWindow()), online::kPrintMessage, 0, 0);
        event->SetCheckState(kToolbarPushButton);
        m_skipReload = true;
        break;
    case online::kActionNone:
        m_skipReload = true;
        break;
    default:
        OnUserAction();
        m_methodProxy.StartMethod(event->GetResultData());
        break;
    }
    return true;
}

void COnlineEditModel::RequestPrint() {
    if (const CComPtr<IDTMBaseServices> services = GetDtmServices()) {
        CComVariant request;
        request.vt = VT_INT;
        request.intVal = online::kPrintOnline;
        VARIANT_BOOL accepted = VARIANT_FALSE;
        services->SetItem(CComBSTR(L"PrintRequest"), request, &accepted);
    }
}

bool COnlineEditModel::OnViewRequestEvent(CViewRequestEvent* event) {
    if (!m_parameterAccess)
        return true;
    CComBSTR xml;
    com::ThrowIfFailed(m_parameterAccess->GetMenuLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode,
                                                                   event->GetViewId(), &xml));
    GetController()->SetLayoutDescription(com::BstrText(xml));
    m_skipReload = true;
    return true;
}

bool COnlineEditModel::OnViewActivatedEvent(CViewActivatedEvent* event) {
    const int id = event->GetViewId();
    m_viewHistory.Activate(static_cast<ULONG>(id), [this](ULONG viewId) {
        if (viewId != static_cast<ULONG>(VIEW_ONLINE_PROGRESS))
            GetController()->RemoveView(static_cast<int>(viewId));
    });
    CancelPendingReads();
    if (m_timerView)
        m_timerView->StopTimer();
    const bool byUser = m_notificationDepth == 0;
    if (byUser && !IsFrameworkView(id))
        OnUserAction();
    m_skipReload = IsFrameworkView(id) || m_loadingLayout;
    m_readOnReload = !m_uploadFailed || byUser;
    if (IApplicationView* view = GetController()->GetView(id))
        view->OnUserLevelChanged();
    return true;
}

void COnlineEditModel::OnUserAction() {
    m_failureReported = false;
}

void COnlineEditModel::CancelPendingReads() {
    if (!m_parameterAccess)
        return;
    VARIANT_BOOL answer = VARIANT_FALSE;
    com::ThrowIfFailed(
        m_parameterAccess->CancelPreEditAction(CComBSTR(GetProgId().c_str()), VARIANT_FALSE, &answer));
}

void COnlineEditModel::ReloadActiveView(bool requestParameters) {
    IUIController* controller = GetController();
    const int id = controller->GetActiveViewId();
    IApplicationView* view = controller->GetView(id);
    if (!view || !m_parameterAccess || IsFrameworkView(id))
        return;
    const std::wstring request = view->GetControlList();
    CComBSTR answer;
    com::ThrowIfFailed(m_parameterAccess->GetViewData(m_mode, CComBSTR(request.c_str()), &answer));
    // View data that does not load leaves the view as it was.
    CComPtr<IXMLDOMDocument2> data = CGlobalUtilities::LoadXmlDocument(com::BstrText(answer));
    if (!data)
        return;
    controller->UpdateView(id, ApplyParameterHandling(data));
    if (!m_methodProxy.IsMethodRunning() && StartsMethod(online::kSessionViewShown, request))
        m_methodProxy.EnterMethodMode();
    CollectRefreshingParameters(data);
    if (requestParameters)
        RequestViewParameters(data);
    if (!m_refreshingIds.empty() && m_timerView) {
        m_timerView->StopTimer();
        m_timerView->StartTimer(static_cast<UINT>(m_refreshPeriod));
    }
}

bool COnlineEditModel::StartsMethod(LONG action, const std::wstring& key) {
    VARIANT_BOOL started = VARIANT_FALSE;
    com::ThrowIfFailed(m_parameterAccess->ManageEditSession(m_mode, action, CComBSTR(key.c_str()), &started));
    return started == VARIANT_TRUE;
}

// Values the device cannot give stay editable and show as not available; the readable ones stay
// disabled until their value has been read.
std::wstring COnlineEditModel::ApplyParameterHandling(IXMLDOMDocument2* data) {
    CGlobalUtilities::ForEachNode(data, L"//ControlData", [](IXMLDOMNode* node) {
        const std::wstring handling = CGlobalUtilities::GetNodeValue(node, L"./@handling", L"");
        if (handling == L"ParameterHandlingWrite" || handling == L"ParameterHandlingNone") {
            CGlobalUtilities::SetAttribute(node, L"", L"enabled", L"1");
            CGlobalUtilities::SetAttribute(node, L"", L"available", L"0");
        } else {
            CGlobalUtilities::SetNodeValue(node, L"./@enabled", L"0");
        }
    });
    return XmlOf(data);
}

void COnlineEditModel::CollectRefreshingParameters(IXMLDOMDocument2* data) {
    m_refreshingIds.clear();
    CGlobalUtilities::ForEachNode(data, L"//*[@refreshing='1']/@parameterID", [this](IXMLDOMNode* node) {
        try {
            m_refreshingIds.push_back(static_cast<LONG>(
                CConversions::to_ulong(CGlobalUtilities::GetNodeValue(node, L".", L""), 10)));
        } catch (const std::exception&) {
        }
    });
}

void COnlineEditModel::RequestViewParameters(IXMLDOMDocument2* data) {
    CGlobalUtilities::ForEachNode(data, L"//@parameterID", [this](IXMLDOMNode* node) {
        LONG id = 0;
        try {
            id = static_cast<LONG>(
                CConversions::to_ulong(CGlobalUtilities::GetNodeValue(node, L".", L""), 10));
        } catch (const std::exception&) {
            return;
        }
        QueueRead(id);
    });
}

void COnlineEditModel::QueueRead(LONG parameterId) {
    if (!m_parameterAccess)
        return;
    VARIANT_BOOL queued = VARIANT_FALSE;
    com::ThrowIfFailed(m_parameterAccess->ExecutePreEditAction(
        m_mode, CComBSTR(GetController()->GetProgId().c_str()), parameterId, VARIANT_FALSE, &queued));
}

void COnlineEditModel::RefreshCyclic() {
    // After a failed upload the ticks would start the next one.
    if (m_uploadFailed)
        return;
    try {
        for (const LONG id : m_refreshingIds)
            QueueRead(id);
    } catch (...) {
    }
}

bool COnlineEditModel::WriteValue(CDataEvent* event, LONG parameterId, const std::wstring& value) {
    if (!m_parameterAccess)
        return true;
    CComBSTR refusal;
    com::ThrowIfFailed(
        m_parameterAccess->SetEngineeringValue(m_mode, parameterId, CComBSTR(value.c_str()), &refusal));
    if (refusal.Length() != 0) {
        event->SetReplyText(com::BstrText(refusal));
        m_skipReload = true;
        return true;
    }
    OnUserAction();
    VARIANT_BOOL queued = VARIANT_FALSE;
    com::ThrowIfFailed(m_parameterAccess->ExecutePostEditAction(
        m_mode, CComBSTR(GetController()->GetProgId().c_str()), parameterId, VARIANT_FALSE, &queued));
    if (!m_methodProxy.IsMethodRunning() && StartsMethod(online::kSessionValueWritten, event->GetTag()))
        m_methodProxy.EnterMethodMode();
    return true;
}

bool COnlineEditModel::OnTextDataSetEvent(CTextDataSetEvent* event) {
    m_skipReload = false;
    try {
        if (event->IsValid())
            WriteValue(event, CConversions::to_long(event->GetTag(), 10), event->GetValue());
    } catch (...) {
    }
    return true;
}

bool COnlineEditModel::OnGenericSetEvent(CGenericSetEvent* event) {
    m_skipReload = false;
    try {
        if (event->IsValid())
            WriteValue(event, static_cast<LONG>(CConversions::to_ulong(event->GetTag(), 10)),
                       event->GetValue());
    } catch (...) {
    }
    return true;
}

bool COnlineEditModel::OnBitEnumSetEvent(CBitEnumSetEvent* event) {
    m_skipReload = false;
    try {
        if (event->IsBitSet())
            WriteValue(event, static_cast<LONG>(CConversions::to_ulong(event->GetTag(), 10)),
                       CConversions::to_string(static_cast<unsigned long>(event->GetBitMask())));
    } catch (...) {
    }
    return true;
}

bool COnlineEditModel::OnComboBoxSetEvent(CComboBoxSetEvent* event) {
    return WriteChoice(event, event->GetChoice());
}

bool COnlineEditModel::OnOptionSetEvent(COptionSetEvent* event) {
    return WriteChoice(event, event->GetChoice());
}

bool COnlineEditModel::WriteChoice(CDataEvent* event, const CChoice& choice) {
    m_skipReload = false;
    try {
        if (!choice.IsEmpty())
            WriteValue(event, static_cast<LONG>(CConversions::to_ulong(event->GetTag(), 10)),
                       choice.GetValue());
    } catch (...) {
    }
    return true;
}

void COnlineEditModel::OnUpdateUI(int id, const std::wstring& data) {
    ++m_notificationDepth;
    try {
        if (id == NOTIFY_CONSISTENCY_FINISHED && data == L"success")
            m_uploadFailed = false;
        if (!m_consistency.OnUpdateUI(id, data) && !m_methodProxy.OnNotification(id, data)) {
            switch (id) {
            case NOTIFY_DTM_INFO:
                OnDTMInfo(data);
                break;
            case NOTIFY_VIEW_LAYOUT:
                ReloadLayoutOfActiveView();
                break;
            case NOTIFY_LAYOUT:
                RebuildUI();
                break;
            case NOTIFY_PARAMETER_VALUE_CHANGED:
            case NOTIFY_PARAMETER_CHANGED:
                RefreshParameter(data);
                break;
            case NOTIFY_DOWNLOAD_RESULT:
            case NOTIFY_UPLOAD_RESULT:
                ReloadActiveView(!m_uploadFailed);
                break;
            default:
                break;
            }
        }
    } catch (...) {
    }
    --m_notificationDepth;
}

bool COnlineEditModel::ShouldReportUploadFailure() {
    m_uploadFailed = true;
    const bool first = !m_failureReported;
    m_failureReported = true;
    return first;
}

void COnlineEditModel::RefreshParameter(const std::wstring& data) {
    if (!m_parameterAccess)
        return;
    const LONG id = CConversions::to_long(data, 10);
    LONG type = 0;
    CComBSTR controlData;
    com::ThrowIfFailed(m_parameterAccess->GetParameterDescription(m_mode, id, &type, &controlData));
    GetController()->UpdateView(GetController()->GetActiveViewId(), com::BstrText(controlData));
}

void COnlineEditModel::ReloadLayoutOfActiveView() {
    IUIController* controller = GetController();
    const int id = controller->GetActiveViewId();
    controller->RemoveView(id);
    if (m_parameterAccess) {
        CComBSTR xml;
        com::ThrowIfFailed(
            m_parameterAccess->GetMenuLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode, id, &xml));
        controller->SetLayoutDescription(com::BstrText(xml));
        controller->ActivateView(id);
    }
    m_skipReload = false;
}

void COnlineEditModel::RebuildUI() {
    IUIController* controller = GetController();
    m_uploadFailed = false;
    CreateCloseButton();
    ApplyIdentification();
    const int savedViewId = controller->GetActiveViewId();
    controller->RemoveAllViews();
    LoadLayout();
    INavigationArea* tree = controller->GetNavigationArea();
    if (tree && tree->GetItemByViewId(static_cast<ULONG>(savedViewId))) {
        controller->ActivateView(savedViewId);
        ReloadLayoutOfActiveView();
    } else if (const TreeItemInfo* root = tree ? tree->FindItemByTag(kRootItemTag) : nullptr) {
        controller->ActivateView(static_cast<int>(root->viewId));
    }
    controller->SetNavigationAreaProportion(kNavigationProportion);
}

void COnlineEditModel::OnDTMInfo(const std::wstring& data) {
    try {
        CComPtr<IXMLDOMDocument2> info = CGlobalUtilities::LoadXmlDocument(data);
        if (!info)
            return;
        const std::wstring state = CGlobalUtilities::GetNodeValue(info, L"//@state", L"");
        if (!state.empty()) {
            SetOnlineState(state);
            if (IApplicationView* view = GetController()->GetView(GetController()->GetActiveViewId()))
                view->OnUserLevelChanged();
        }
        if (CGlobalUtilities::GetNodeValue(info, L"/DTMInfo/@languageChanged", L"0") == L"1") {
            if (IActionArea* actions = GetController()->GetActionArea())
                actions->RemoveButton(ACTION_CLOSE_ONLINE);
            LoadLayout();
            // The layout brought the shown view anew, without its values.
            ReloadActiveView(!m_uploadFailed);
        }
    } catch (...) {
    }
}

bool COnlineEditModel::IsEditingAllowed() {
    return CEditModelBase::IsEditingAllowed() && m_isOnline;
}

void COnlineEditModel::OnViewStateChanged(int) {
    IUIController* controller = GetController();
    IApplicationView* view = controller ? controller->GetView(controller->GetActiveViewId()) : nullptr;
    if (view)
        m_methodProxy.EnableOkButton(view->GetViewState() != VIEW_STATE_INVALID);
}

bool COnlineEditModel::CanClose() {
    if (!m_methodProxy.IsMethodRunning())
        return true;
    if (const CComPtr<IUserInteraction> user = GetUserInteraction())
        user->ShowMessage(1, CComBSTR(GetText(online::kTextMessageTitle).c_str()),
                          CComBSTR(GetText(online::kTextCannotClose).c_str()));
    return false;
}

void COnlineEditModel::ReleaseDtm() {
    std::exception_ptr failure;
    try {
        if (m_timerView)
            m_timerView->StopTimer();
        if (m_methodProxy.IsMethodRunning())
            m_methodProxy.CancelMethod();
        CancelPendingReads();
        // Also when the DTM was asked to start and has not reported yet: nothing is left to show
        // the upload to.
        if (m_parameterAccess && m_consistency.GetState() != CConsistencyUploaderProxy::kIdle) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            com::ThrowIfFailed(m_parameterAccess->ManageEditSession(
                m_mode, online::kSessionCancelUpload, CComBSTR(online::kCancelUploadKey), &answer));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    m_parameterAccess.Release();
    CEditModelBase::ReleaseDtm();
    if (failure)
        std::rethrow_exception(failure);
}

CComPtr<IUserInteraction> COnlineEditModel::GetUserInteraction() const {
    CComPtr<IUserInteraction> user;
    if (const CComPtr<IDTMBaseServices> services = GetDtmServices())
        services->QueryInterface(&user);
    return user;
}
