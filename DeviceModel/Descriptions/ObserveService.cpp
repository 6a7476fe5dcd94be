#include "DeviceModel/Descriptions/ObserveService.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/ParameterBase.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UIManagerInterfaces.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/LanguageSupport.h"
#include "common/NotificationIds.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"

#include <algorithm>

using xmlcom::Check;

using descxml::SetAttribute;

namespace {} // namespace

CObserveService::CObserveService(CParameters* parameters, IUIManager* uiManager)
    : m_pParameters(parameters), m_pUIManager(uiManager) {}

void CObserveService::NotifyChanged() {
    if (m_pUIManager)
        m_pUIManager->NotifyAll(NOTIFY_OBSERVED_PARAMETERS_CHANGED, L"");
}

void CObserveService::AddParameter(LONG parameterId) {
    if (std::find(m_ids.begin(), m_ids.end(), parameterId) != m_ids.end())
        return;
    m_ids.push_back(parameterId);
    NotifyChanged();
}

void CObserveService::RemoveParameter(LONG parameterId) {
    auto it = std::find(m_ids.begin(), m_ids.end(), parameterId);
    if (it == m_ids.end())
        return;
    m_ids.erase(it);
    NotifyChanged();
}

std::wstring CObserveService::GetParameterDocument() {
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(L"<WendrakeParams/>", false, GetNullNamespaceManager());
        CComPtr<IXMLDOMNode> root = xmlcom::SelectSingleNode(document, L"//WendrakeParams");
        if (!root)
            return std::wstring();
        CVirtualMemory* store = m_pParameters ? m_pParameters->GetStore(CParameters::ONLINE_STORE) : nullptr;
        for (LONG id : m_ids) {
            if (!store || !store->Contains(id))
                continue;
            CParameterBase* parameter = store->GetParameter(id);
            if (!parameter)
                continue;
            CComPtr<IXMLDOMElement> element;
            Check(document->createElement(CComBSTR(L"Parameter"), &element), document.p);
            SetAttribute(element, L"parameterID", std::to_wstring(static_cast<ULONG>(id)));
            SetAttribute(element, L"name", parameter->GetName());
            SetAttribute(element, L"label", GetText(parameter->GetLabel()));
            SetAttribute(element, L"unit", parameter->GetUnitText());
            CComPtr<IXMLDOMNode> appended;
            Check(root->appendChild(element, &appended), root.p);
        }
        CComBSTR text;
        Check(document->get_xml(&text), document.p);
        return text.str();
    } catch (...) {
        return std::wstring();
    }
}
