#include "Wendrake/editmodel.h"

#include "Sorrelin/timerview.h"
#include "userinterface/globalutilities.h"
#include "userinterface/iactionarea.h"
#include "userinterface/iidentificationarea.h"
#include "userinterface/istatusarea.h"
#include "userinterface/iuicontroller.h"
#include "userinterface/textprovider.h"
#include "userinterface/uievents.h"

#include "common/Conversions.h"
#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComUtil.h"
#include "platform/com/Variant.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

// One hidden entry for the one view: the frame shows it without a tree.
const wchar_t kLayout[] =
    L"<UILayoutDescription>   <NavigationArea hide='1'>       <Entry label='Root' "
    L"assignedApplicationViewId='0' >       </Entry>   </NavigationArea></UILayoutDescription>";
constexpr int kLockStateObserving = 3;
constexpr double kNavigationProportion = 0.25;

std::wstring ItemText(IDTMBaseServices* services, const wchar_t* name) {
    CComVariant value;
    if (!services || FAILED(services->GetItem(CComBSTR(name), &value)))
        return L"";
    return VariantToText(value);
}

std::wstring Attribute(IXMLDOMNode* node, const wchar_t* name) {
    return CXMLUtilities::GetAttributeValue(node, L"", name, false);
}

// The attribute of the first node the query selects; the default without one.
std::wstring AttributeOf(IXMLDOMNode* context, const std::wstring& query, const wchar_t* fallback) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    return node ? xmlcom::NodeValueText(node) : std::wstring(fallback);
}

} // namespace

CObserveEditModel::CObserveEditModel() = default;

CObserveEditModel::~CObserveEditModel() = default;

void CObserveEditModel::CreateUI() {
    if (CComPtr<IDTMBaseServices> services = GetDtmServices())
        services->QueryInterface(&m_parameterAccess);
    IUIController* controller = GetController();
    controller->SetNavigationAreaProportion(kNavigationProportion);
    HWND parent = controller->GetApplicationAreaWindow();

    auto view = std::make_unique<CWendrakeDlg>(this, GetTextResource());
    if (view->Create(parent)) {
        view->SetController(controller);
        if (controller->RegisterView(VIEW_OBSERVE, view.get()))
            m_view = view.release();
    }
    if (m_view)
        m_updatePeriod = m_view->GetUpdateRate();

    m_timerView = std::make_unique<CTimerView>(this);
    if (m_timerView->Create(parent))
        m_timerView->SetController(controller);

    BuildLayout();
    m_observedIds.clear();
    LoadObservedParameters();
    StartTimer();
}

void CObserveEditModel::BuildLayout() {
    IUIController* controller = GetController();
    if (IActionArea* actions = controller->GetActionArea()) {
        actions->RemoveButton(ACTION_OK);
        actions->AddButton(ACTION_OK, GetTextResource()->GetText(L"BUTTON_LABEL_CLOSE"), kActionButtonRight);
    }
    if (IStatusArea* status = controller->GetStatusArea()) {
        status->SetLockState(kLockStateObserving);
        status->SetDirectMode(true);
    }
    if (IIdentificationArea* header = controller->GetIdentificationArea()) {
        CComPtr<IDTMBaseServices> services = GetDtmServices();
        const std::wstring logo = ItemText(services, L"CompanyLogoPath");
        const std::wstring picture = ItemText(services, L"DeviceImagePath");
        const std::wstring category = ItemText(services, L"DeviceCategory");
        const std::wstring manufacturer = ItemText(services, L"Manufacturer");
        header->SetLogoFile(logo);
        header->SetDeviceImageFile(picture);
        header->SetSubtitle(category);
        header->SetInfoLine(manufacturer);
    }
    controller->HideToolbarArea(true);
    ReadDtmState();
    controller->SetLayoutDescription(kLayout);
}

void CObserveEditModel::ReadDtmState() {
    CComPtr<IDTMBaseServices> services = GetDtmServices();
    CComBSTR info;
    if (!services || FAILED(services->GetDTMInfo(&info)))
        return;
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(std::wstring(info.view()));
    if (document)
        m_online = AttributeOf(document, L"//@state", L"") == L"Online";
}

void CObserveEditModel::LoadObservedParameters() {
    StopTimer();
    std::vector<std::wstring> shown = m_observedIds;
    try {
        CComPtr<IDTMBaseServices> services = GetDtmServices();
        CComPtr<IWendrakeAccess> access;
        CComBSTR answer;
        com::ThrowIfFailed(services ? services->QueryInterface(&access) : E_POINTER);
        com::ThrowIfFailed(access->GetObserveParameters(&answer));
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(std::wstring(answer.view()));
        if (!document)
            return;
        CComPtr<IXMLDOMNodeList> nodes;
        if (FAILED(document->selectNodes(CComBSTR(L"//WendrakeParams/Parameter"), &nodes)) || !nodes)
            return;
        struct Listed {
            std::wstring id, label, unit;
        };
        // In document order; a parameter the list names twice is shown and read once.
        std::vector<Listed> listed;
        CComPtr<IXMLDOMNode> node;
        while (SUCCEEDED(nodes->nextNode(&node)) && node) {
            Listed entry{Attribute(node, L"parameterID"), Attribute(node, L"label"),
                         Attribute(node, L"unit")};
            node.Release();
            if (std::none_of(listed.begin(), listed.end(), [&](const Listed& l) { return l.id == entry.id; }))
                listed.push_back(std::move(entry));
        }
        const auto isListed = [&](const std::wstring& id) {
            return std::any_of(listed.begin(), listed.end(), [&](const Listed& l) { return l.id == id; });
        };
        // Ids are compared as texts, whatever characters they hold.
        for (const std::wstring& id : m_observedIds) {
            if (isListed(id))
                continue;
            if (m_view)
                m_view->RemoveParameter(id);
            std::erase(shown, id);
        }
        for (const Listed& entry : listed) {
            if (std::find(m_observedIds.begin(), m_observedIds.end(), entry.id) != m_observedIds.end())
                continue;
            if (m_view)
                m_view->AddParameter(entry.id, entry.label, entry.unit);
            shown.push_back(entry.id);
        }
        shown.clear();
        for (const Listed& entry : listed)
            shown.push_back(entry.id);
    } catch (...) {
        // What the view shows now is what the next load compares with.
    }
    m_observedIds = shown;
    StartTimer();
}

void CObserveEditModel::RefreshCyclic() {
    if (!m_parameterAccess)
        return;
    const CComBSTR progId(GetController()->GetProgId().c_str());
    // The list may change while a read is queued.
    const std::vector<std::wstring> ids = m_observedIds;
    for (const std::wstring& id : ids) {
        LONG parameterId = 0;
        try {
            parameterId = static_cast<LONG>(CConversions::to_uint(id, 10));
        } catch (const std::exception&) {
            continue;
        }
        VARIANT_BOOL queued = VARIANT_FALSE;
        if (FAILED(
                m_parameterAccess->ExecutePreEditAction(kMode, progId, parameterId, VARIANT_FALSE, &queued)))
            return;
    }
}

void CObserveEditModel::OnUpdateUI(int id, const std::wstring& data) {
    try {
        if (id == NOTIFY_DTM_INFO)
            OnDtmInfo(data);
        else if (id == NOTIFY_PARAMETER_VALUE_CHANGED)
            OnParameterValue(data);
        else if (id == NOTIFY_OBSERVED_PARAMETERS_CHANGED)
            LoadObservedParameters();
    } catch (...) {
        // A notification never fails the DTM's delivery.
    }
}

void CObserveEditModel::OnDtmInfo(const std::wstring& data) {
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(data);
    if (!document)
        return;
    IUIController* controller = GetController();
    const std::wstring state = AttributeOf(document, L"//@state", L"");
    if (!state.empty()) {
        m_online = state == L"Online";
        if (IApplicationView* view = controller->GetView(controller->GetActiveViewId()))
            view->OnUserLevelChanged();
    }
    if (AttributeOf(document, L"/DTMInfo/@languageChanged", L"0") == L"1") {
        if (IActionArea* actions = controller->GetActionArea())
            actions->RemoveButton(ACTION_OK);
        BuildLayout();
    }
}

void CObserveEditModel::OnParameterValue(const std::wstring& data) {
    if (!m_parameterAccess || !m_view)
        return;
    const LONG parameterId = CConversions::to_long(data, 10);
    LONG type = 0;
    CComBSTR controlData;
    if (FAILED(m_parameterAccess->GetParameterDescription(kMode, parameterId, &type, &controlData)))
        return;
    CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(std::wstring(controlData.view()));
    if (!document)
        return;
    CComPtr<IXMLDOMNode> element = xmlcom::SelectSingleNode(document, L"//ControlData");
    if (!element)
        return;
    CComPtr<IXMLDOMNode> value = xmlcom::SelectSingleNode(element, L"@value");
    CComPtr<IXMLDOMNode> id = xmlcom::SelectSingleNode(element, L"@parameterID");
    if (!value || !id)
        return;
    m_view->SetParameterValue(xmlcom::NodeValueText(id), xmlcom::NodeValueText(value));
}

bool CObserveEditModel::OnActionEvent(CActionEvent* event) {
    if (event && event->GetActionId() == ACTION_OK) {
        CComPtr<IDTMBaseServices> services = GetDtmServices();
        if (services && !GetSystemTag().empty())
            services->CloseRequest(CComBSTR(GetSystemTag().c_str()));
    }
    return true;
}

void CObserveEditModel::SetUpdateRate(UINT milliseconds) {
    m_updatePeriod = milliseconds;
    StartTimer();
}

void CObserveEditModel::ReleaseDtm() {
    StopTimer();
    CEditModelBase::ReleaseDtm();
}

bool CObserveEditModel::IsEditingAllowed() {
    return CEditModelBase::IsEditingAllowed() && m_online;
}

void CObserveEditModel::StartTimer() {
    if (m_timerView)
        m_timerView->StartTimer(m_updatePeriod);
}

void CObserveEditModel::StopTimer() {
    if (m_timerView)
        m_timerView->StopTimer();
}
