#include "Calderis/server/editmodel.h"

#include "common/NotificationIds.h"
#include "customcontrols/customcontrolfactory.h"
#include "common/UserInterfaceIds.h"
#include "parameterdescriptions/parameterdescriptionfactory.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Variant.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Version.h"
#include "userinterface/fdtcontrolfactory.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iactionarea.h"
#include "userinterface/iapplicationview.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/inavigationarea.h"
#include "userinterface/istatusarea.h"
#include "userinterface/itoolbararea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/sharedicons.h"

#include <stdexcept>

namespace {

constexpr LONG kOfflineDataSet = 1;

// IParameterAccess::ManageEditSession actions.
constexpr LONG kSessionOpen = 0;
constexpr LONG kSessionEnd = 1;
constexpr LONG kSessionCommit = 2;
constexpr LONG kSessionDiscard = 3;

// IUserInteraction: a message of the information kind, a question with yes and no.
constexpr LONG kMessageInformation = 1;
constexpr LONG kDialogQuestion = 2;
constexpr LONG kButtonsYesNo = 4;
constexpr LONG kAnswerYes = 6;
constexpr LONG kAnswerNo = 7;

// Notifications that stop the frame buttons until a download or an upload ends.
constexpr int kDownloadStarting = 500;
constexpr int kUploadStarting = 501;

constexpr int kSharedIconNavigationTree = 20;
constexpr int kPrintIconId = 202;
constexpr double kNavigationProportion = 0.25;
constexpr const wchar_t* kRootItemTag = L"RootItem";
constexpr const wchar_t* kObserver = L"observer";

std::wstring ItemText(IDTMBaseServices* services, const wchar_t* name) {
    CComVariant value;
    services->GetItem(CComBSTR(name), &value);
    if (value.vt == VT_EMPTY || value.vt == VT_NULL)
        return {};
    try {
        return VariantToText(value);
    } catch (const _com_error&) {
        return {};
    }
}

// One for the module: the global control factory keeps it while any user interface of the module
// is open, so it must not go with one of them.
CCustomControlFactory& ModuleCustomControlFactory() {
    static CCustomControlFactory factory;
    return factory;
}

} // namespace

CEditModel::CEditModel() = default;
CEditModel::~CEditModel() = default;

CComPtr<IParameterAccess> CEditModel::ParameterAccess() const {
    CComPtr<IParameterAccess> access;
    if (CComPtr<IDTMBaseServices> services = GetDtmServices())
        services->QueryInterface(&access);
    return access;
}

CComPtr<IUserInteraction> CEditModel::UserInteraction() const {
    CComPtr<IUserInteraction> interaction;
    if (CComPtr<IDTMBaseServices> services = GetDtmServices())
        services->QueryInterface(&interaction);
    return interaction;
}

void CEditModel::CreateUI() {
    m_mode = kOfflineDataSet;
    CComPtr<IDTMBaseServices> services = GetDtmServices();
    m_methodProxy.Initialize(GetController(), services);
    m_methodProxy.SetProgId(GetProgId());
    if (CComPtr<IParameterAccess> access = ParameterAccess()) {
        m_parameterDescriptions = std::make_unique<CParameterDescriptionFactory>(access);
        CFdtControlFactory::GetInstance().SetCustomControlFactory(&ModuleCustomControlFactory());
        GetController()->GetNavigationArea()->SetIconMode(kNavigationStatesFromViews);
        BuildUI();
        // The session opens once the first view is shown.
        VARIANT_BOOL opened = VARIANT_FALSE;
        com::ThrowIfFailed(access->ManageEditSession(m_mode, kSessionOpen, CComBSTR(L""), &opened));
    }
    CreateToolbar();
}

void CEditModel::BuildUI() {
    CreateActionButtons();
    ShowLockState();
    ApplyIdentification();
    IUIController* controller = GetController();
    const int active = controller->GetActiveViewId();
    m_currentViewId = static_cast<ULONG>(active);
    controller->RemoveAllViews();
    CComPtr<IParameterAccess> access = ParameterAccess();
    if (!access)
        return;
    BuildNavigation(access);
    INavigationArea* navigation = controller->GetNavigationArea();
    if (active >= 0 && navigation->GetItemByViewId(m_currentViewId)) {
        controller->ActivateView(active);
        CreateView(m_currentViewId);
    } else if (TreeItemInfo* root = navigation->FindItemByTag(kRootItemTag)) {
        controller->ActivateView(static_cast<int>(root->viewId));
    }
    controller->SetNavigationAreaProportion(kNavigationProportion);
}

void CEditModel::BuildNavigation(IParameterAccess* access) {
    CComBSTR layout;
    com::ThrowIfFailed(access->GetLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode, &layout));
    // A layout that does not load changes nothing.
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(com::BstrText(layout));
    if (!document)
        return;
    CComBSTR xml;
    com::ThrowIfFailed(document->get_xml(&xml));
    GetController()->SetLayoutDescription(com::BstrText(xml));
    m_treeViewIds.clear();
    CGlobalUtilities::ForEachNode(document, L"//Entry/@assignedApplicationViewId", [&](IXMLDOMNode* node) {
        CComVariant value;
        if (SUCCEEDED(node->get_nodeValue(&value)) && value.vt == VT_BSTR)
            m_treeViewIds.push_back(CGlobalUtilities::ToULong(com::BstrText(value.bstrVal)));
    });
    GetController()->GetNavigationArea()->ExpandAll();
}

void CEditModel::CreateView(ULONG viewId) {
    CComPtr<IParameterAccess> access = ParameterAccess();
    if (!access)
        return;
    CComBSTR layout;
    com::ThrowIfFailed(access->GetMenuLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode,
                                                        static_cast<LONG>(viewId), &layout));
    const std::wstring text = com::BstrText(layout);
    if (CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(text)) {
        GetController()->SetLayoutDescription(text);
        CComPtr<IXMLDOMNode> view;
        const std::wstring query = L"//GenericView[@viewId='" + std::to_wstring(viewId) + L"']";
        if (document->selectSingleNode(CComBSTR(query.c_str()), &view) == S_OK && view)
            GetController()->ActivateView(static_cast<int>(viewId));
        else
            GetController()->GetNavigationArea()->ExpandAll();
    }
    LoadActiveViewData();
}

void CEditModel::LoadViewData(ULONG viewId) {
    IApplicationView* view = GetController()->GetView(static_cast<int>(viewId));
    CComPtr<IParameterAccess> access = ParameterAccess();
    if (!view || !access)
        return;
    CComBSTR data;
    com::ThrowIfFailed(access->GetViewData(m_mode, CComBSTR(view->GetControlList().c_str()), &data));
    GetController()->UpdateView(static_cast<int>(viewId), com::BstrText(data));
}

void CEditModel::LoadActiveViewData() {
    const int active = GetController()->GetActiveViewId();
    if (active >= 0)
        LoadViewData(static_cast<ULONG>(active));
}

void CEditModel::ReloadLayoutOfActiveView() {
    CComPtr<IParameterAccess> access = ParameterAccess();
    const int active = GetController()->GetActiveViewId();
    if (!access || active < 0)
        return;
    CComBSTR layout;
    com::ThrowIfFailed(
        access->GetMenuLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode, active, &layout));
    GetController()->SetLayoutDescription(com::BstrText(layout));
    GetController()->ActivateView(active);
    LoadActiveViewData();
}

bool CEditModel::HandleEvent(CUIEventBase* event) {
    if (m_methodProxy.OnButtonEvent(event))
        return true;
    const bool handled = CEditModelBase::HandleEvent(event);
    if (handled && event->GetKind() != kViewRequestEvent)
        LoadActiveViewData();
    return handled;
}

void CEditModel::WriteValue(CDataEvent* event, const std::wstring& value) {
    CComPtr<IParameterAccess> access = ParameterAccess();
    if (!access)
        return;
    try {
        const LONG parameterId = static_cast<LONG>(CGlobalUtilities::ToULong(event->GetTag()));
        CComBSTR answer;
        com::ThrowIfFailed(
            access->SetEngineeringValue(m_mode, parameterId, CComBSTR(value.c_str()), &answer));
        const std::wstring refusal = com::BstrText(answer);
        if (!refusal.empty()) {
            event->SetReplyText(refusal);
            return;
        }
        m_modified = true;
        GetController()->GetActionArea()->EnableButton(ACTION_APPLY, true);
    } catch (...) {
        // A write that fails leaves the value shown as the DTM has it.
    }
}

bool CEditModel::OnTextDataSetEvent(CTextDataSetEvent* event) {
    if (event->IsValid())
        WriteValue(event, event->GetValue());
    try {
        LoadViewData(m_previousViewId);
    } catch (...) {
    }
    return true;
}

bool CEditModel::OnComboBoxSetEvent(CComboBoxSetEvent* event) {
    const CChoice choice = event->GetChoice();
    if (!choice.IsEmpty())
        WriteValue(event, choice.GetValue());
    return true;
}

bool CEditModel::OnBitEnumSetEvent(CBitEnumSetEvent* event) {
    if (event->IsBitSet())
        WriteValue(event, std::to_wstring(event->GetBitMask()));
    return true;
}

bool CEditModel::OnGenericSetEvent(CGenericSetEvent* event) {
    if (event->IsValid())
        WriteValue(event, event->GetValue());
    return true;
}

bool CEditModel::OnOptionSetEvent(COptionSetEvent* event) {
    const CChoice choice = event->GetChoice();
    if (!choice.IsEmpty())
        WriteValue(event, choice.GetValue());
    return true;
}

void CEditModel::ShowMessage(const std::wstring& textKey) {
    if (CComPtr<IUserInteraction> interaction = UserInteraction())
        com::ThrowIfFailed(interaction->ShowMessage(kMessageInformation,
                                                    CComBSTR(GetText(L"OFFLINEUI_MSGBOX_TITLE").c_str()),
                                                    CComBSTR(GetText(textKey).c_str())));
}

bool CEditModel::ApplyData(IParameterAccess* access) {
    if (!m_modified)
        return true;
    VARIANT_BOOL committed = VARIANT_FALSE;
    com::ThrowIfFailed(access->ManageEditSession(m_mode, kSessionCommit, CComBSTR(L""), &committed));
    if (committed != VARIANT_TRUE) {
        ShowMessage(L"OFFLINEUI_CANNOT_APPLY_DATA");
        return false;
    }
    m_modified = false;
    for (const ULONG viewId : m_treeViewIds)
        LoadViewData(viewId);
    return true;
}

bool CEditModel::OnActionEvent(CActionEvent* event) {
    const std::wstring title = GetText(L"OFFLINEUI_MSGBOX_TITLE");
    CComPtr<IParameterAccess> access = ParameterAccess();
    CComPtr<IUserInteraction> interaction = UserInteraction();
    CComPtr<IDTMBaseServices> services = GetDtmServices();
    IUIController* controller = GetController();
    const bool running = m_methodProxy.IsMethodRunning();
    switch (event->GetActionId()) {
    case ACTION_OK:
        if (running) {
            ShowMessage(L"OFFLINEUI_CANNOT_APPLY_CLOSE_UI");
        } else if ((!access || ApplyData(access)) && services) {
            com::ThrowIfFailed(services->CloseRequest(CComBSTR(GetSystemTag().c_str())));
        }
        break;
    case ACTION_CANCEL: {
        LONG answer = kAnswerNo;
        if (interaction && m_modified)
            com::ThrowIfFailed(
                interaction->ShowDialog(kDialogQuestion, CComBSTR(title.c_str()),
                                        CComBSTR(GetText(L"OFFLINEUI_ASK_USER_CLOSE_UI").c_str()),
                                        kButtonsYesNo, kAnswerYes, &answer));
        if (answer != kAnswerYes && m_modified)
            break;
        if (running) {
            ShowMessage(L"OFFLINEUI_CANNOT_CLOSE_UI");
            break;
        }
        if (access) {
            VARIANT_BOOL discarded = VARIANT_FALSE;
            com::ThrowIfFailed(access->ManageEditSession(m_mode, kSessionDiscard, CComBSTR(L""), &discarded));
        }
        if (services)
            com::ThrowIfFailed(services->CloseRequest(CComBSTR(GetSystemTag().c_str())));
        m_modified = false;
        break;
    }
    case ACTION_APPLY:
        if (running) {
            ShowMessage(L"OFFLINEUI_CANNOT_APPLY_DATA");
        } else if (!access || ApplyData(access)) {
            controller->GetActionArea()->EnableButton(ACTION_APPLY, false);
        }
        break;
    case ACTION_TOGGLE_NAVIGATION:
        controller->HideNavigationArea(event->GetCheckState() != 0);
        break;
    case ACTION_PRINT:
        if (services) {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            CComVariant request;
            request.vt = VT_INT;
            request.intVal = 2;
            com::ThrowIfFailed(services->SetItem(CComBSTR(L"PrintRequest"), request, &accepted));
        }
        event->SetCheckState(kToolbarPushButton);
        break;
    default:
        m_methodProxy.StartMethod(event->GetResultData());
        break;
    }
    return true;
}

bool CEditModel::OnViewActivatedEvent(CViewActivatedEvent* event) {
    m_previousViewId = m_currentViewId;
    m_currentViewId = static_cast<ULONG>(event->GetViewId());
    m_viewHistory.Activate(m_currentViewId,
                           [this](ULONG viewId) { GetController()->RemoveView(static_cast<int>(viewId)); });
    return true;
}

bool CEditModel::OnViewRequestEvent(CViewRequestEvent* event) {
    const int viewId = event->GetViewId();
    CComPtr<IParameterAccess> access = ParameterAccess();
    if (access && !GetController()->GetView(viewId)) {
        CComBSTR layout;
        com::ThrowIfFailed(
            access->GetMenuLayoutDescription(CComBSTR(GetProgId().c_str()), m_mode, viewId, &layout));
        GetController()->SetLayoutDescription(com::BstrText(layout));
    }
    return true;
}

void CEditModel::OnUpdateUI(int id, const std::wstring& data) {
    // The proxy's answer is not consulted: a layout change reaches the shown view during a method.
    m_methodProxy.OnNotification(id, data);
    IUIController* controller = GetController();
    if (!controller)
        return;
    switch (id) {
    case NOTIFY_DTM_INFO:
        try {
            OnLanguageChanged(data);
        } catch (...) {
        }
        break;
    case NOTIFY_VIEW_LAYOUT:
        try {
            ReloadLayoutOfActiveView();
        } catch (...) {
        }
        break;
    case NOTIFY_LAYOUT:
    case NOTIFY_UPLOAD_RESULT:
        try {
            BuildUI();
            EnableFrameButtons(true);
            controller->GetActionArea()->EnableButton(ACTION_APPLY, false);
        } catch (...) {
        }
        break;
    case kDownloadStarting:
    case kUploadStarting:
        EnableFrameButtons(false);
        break;
    case NOTIFY_DOWNLOAD_RESULT: {
        const int active = controller->GetActiveViewId();
        m_currentViewId = static_cast<ULONG>(active);
        EnableFrameButtons(true);
        controller->GetActionArea()->EnableButton(ACTION_APPLY, false);
        controller->RemoveAllViews();
        if (active >= 0)
            CreateView(m_currentViewId);
        break;
    }
    default:
        break;
    }
}

void CEditModel::OnLanguageChanged(const std::wstring& data) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(data);
    if (!document || CGlobalUtilities::GetNodeValue(document, L"/DTMInfo/@languageChanged", L"0") != L"1")
        return;
    IActionArea* actions = GetController()->GetActionArea();
    for (const int button : {ACTION_OK, ACTION_CANCEL, ACTION_APPLY})
        actions->RemoveButton(button);
    BuildUI();
}

void CEditModel::EnableFrameButtons(bool enable) {
    GetController()->GetActionArea()->EnableAllButtons(enable);
    IToolbarArea* toolbar = GetController()->GetToolbarArea();
    toolbar->EnableButton(ACTION_TOGGLE_NAVIGATION, enable);
    toolbar->EnableButton(ACTION_PRINT, enable);
}

void CEditModel::CreateActionButtons() {
    IActionArea* actions = GetController()->GetActionArea();
    actions->AddButton(ACTION_OK, GetText(L"BUTTON_LABEL_OK"), kActionButtonRight);
    actions->AddButton(ACTION_CANCEL, GetText(L"BUTTON_LABEL_CANCEL"), kActionButtonRight);
    actions->AddButton(ACTION_APPLY, GetText(L"BUTTON_LABEL_APPLY"), kActionButtonRight);
    if (GetUserLevel() == kObserver)
        actions->EnableButton(ACTION_OK, false);
    actions->EnableButton(ACTION_APPLY, false);
}

void CEditModel::CreateToolbar() {
    IToolbarArea* toolbar = GetController()->GetToolbarArea();
    toolbar->AddButton(ACTION_TOGGLE_NAVIGATION, CSharedIcons::GetIcon(kSharedIconNavigationTree),
                       kToolbarCheckedButton, GetText(L"TOOLBAR_SHOW_NAV_TREE"));
    if (!m_printIcon)
        m_printIcon.reset(static_cast<HICON>(LoadImageW(win32::ThisModule(), MAKEINTRESOURCEW(kPrintIconId),
                                                        IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
    toolbar->AddButton(ACTION_PRINT, m_printIcon.get(), kToolbarPushButton, GetText(L"TOOLBAR_PRINT_UI"));
}

void CEditModel::ShowLockState() {
    GetController()->GetStatusArea()->SetLockState(GetController()->IsEditingEnabled() ? kLockDataSet
                                                                                       : kLockDataSetLocked);
}

void CEditModel::ApplyIdentification() {
    CComPtr<IDTMBaseServices> services = GetDtmServices();
    if (!services)
        return;
    IIdentificationArea* identification = GetController()->GetIdentificationArea();
    identification->SetLogoFile(ItemText(services, L"CompanyLogoPath"));
    identification->SetDeviceImageFile(ItemText(services, L"DeviceImagePath"));
    identification->SetSubtitle(ItemText(services, L"DeviceCategory"));
    identification->SetInfoLine(ItemText(services, L"Manufacturer"));
}

void CEditModel::SetUserLevel(const std::wstring& userLevel) {
    CEditModelBase::SetUserLevel(userLevel);
    if (userLevel == kObserver && GetController())
        GetController()->GetActionArea()->EnableButton(ACTION_APPLY, false);
}

void CEditModel::OnViewStateChanged(int viewId) {
    CEditModelBase::OnViewStateChanged(viewId);
    IUIController* controller = GetController();
    IActionArea* actions = controller->GetActionArea();
    const bool invalid = controller->GetNavigationArea()->GetMaxItemState() == VIEW_STATE_INVALID;
    const bool observer = GetUserLevel() == kObserver;
    actions->EnableButton(ACTION_APPLY, !invalid && !observer && m_modified);
    actions->EnableButton(ACTION_OK, !invalid && !observer);
}

bool CEditModel::CanClose() {
    if (!m_methodProxy.IsMethodRunning())
        return true;
    ShowMessage(L"OFFLINEUI_CANNOT_CLOSE_UI");
    return false;
}

void CEditModel::ReleaseDtm() {
    // The control goes whatever the DTM answers: a failure here must not keep its registration.
    try {
        if (m_methodProxy.IsMethodRunning())
            m_methodProxy.CancelMethod();
        if (CComPtr<IParameterAccess> access = ParameterAccess()) {
            VARIANT_BOOL ended = VARIANT_FALSE;
            com::ThrowIfFailed(access->ManageEditSession(m_mode, kSessionEnd, CComBSTR(L""), &ended));
        }
    } catch (...) {
    }
    CEditModelBase::ReleaseDtm();
}
