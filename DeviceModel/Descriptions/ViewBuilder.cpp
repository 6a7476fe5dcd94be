#include "DeviceModel/Descriptions/ViewBuilder.h"

#include "DeviceModel/Descriptions/DescriptionXml.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/WrittenViewData.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "common/Translator.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"

using xmlcom::Check;

using descxml::ForEachSelected;

namespace {

const wchar_t kMethodTemplate[] = L"<ControlData tag='' label='' name='' tooltip='' />";
const wchar_t kEmptyList[] = L"<ViewData preEditActionFlag='0' />";
const wchar_t kEmptyView[] = L"<ViewData />";

void LogFailure() {
    try {
        const CBaseException e =
            ConvertCaughtException(L"CViewBuilder::GetViewData", DTM_SOURCE_FILE, __LINE__);
        GetLogger().Log(LOG_LEVEL_ERROR, L"", e.GetLocation(), L"Error in GetViewData()",
                        e.GetDescription() + L" " + e.GetMessage());
    } catch (...) {
        // Logging the failure failed too; there is nowhere left to report it.
    }
}

} // namespace

CViewBuilder::CViewBuilder(IParameterDescriptionBuilder* descriptionBuilder, IOperations* operations,
                           CVirtualMemory* store)
    : m_pDescriptionBuilder(descriptionBuilder), m_pOperations(operations), m_pStore(store) {
    if (m_pDescriptionBuilder && m_pStore)
        m_pDescriptionBuilder->SetVirtualMemory(m_pStore);
}

void CViewBuilder::SetVirtualMemory(CVirtualMemory* store) {
    m_pStore = store;
    if (m_pDescriptionBuilder)
        m_pDescriptionBuilder->SetVirtualMemory(store);
}

std::wstring CViewBuilder::ParameterDescription(LONG id, bool editable) {
    return m_pDescriptionBuilder ? m_pDescriptionBuilder->GetParameterDescription(id, editable)
                                 : std::wstring();
}

bool CViewBuilder::HasPreEditAction(LONG id) const {
    if (!m_pStore)
        return false;
    CAutoLock lock(m_pStore->GetLock());
    if (!m_pStore->Contains(id))
        return false;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(m_pStore->GetParameter(id));
    return primitive && primitive->GetPreEditAction() != 0;
}

std::wstring CViewBuilder::GetMethodDescription(const std::wstring& name) {
    if (name.empty() || !m_pOperations)
        return std::wstring();
    IMethod* method = nullptr;
    try {
        method = m_pOperations->GetMethodByName(name);
    } catch (const CBaseException&) {
        // The lookup refuses names it does not know: such a tag names nothing.
        return std::wstring();
    }
    if (!method)
        return std::wstring();
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(kMethodTemplate, false, GetNullNamespaceManager());
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, L"/ControlData");
    CXMLUtilities::SetAttributeValue(node, L".", L"tag", name);
    CXMLUtilities::SetAttributeValue(node, L".", L"label", GetText(method->GetLabel()));
    const std::wstring help = method->GetHelp();
    if (!help.empty())
        CXMLUtilities::SetAttributeValue(node, L".", L"tooltip", GetText(help));
    CXMLUtilities::SetAttributeValue(node, L".", L"onlineMethod", L"1");
    return descxml::Xml(document);
}

const std::vector<std::wstring>& CViewBuilder::ListedTags(const std::wstring& listOfControls) {
    // A view asks with the same list after every change; its checked load is done once.
    if (m_listedRequest && *m_listedRequest == listOfControls)
        return m_listedTags;
    m_listedRequest.reset();
    m_listedTags.clear();
    CComPtr<IXMLDOMDocument2> request =
        GetXMLLoader().LoadFromString(listOfControls, true, GetNullNamespaceManager());
    std::vector<std::wstring> tags;
    ForEachSelected(request, L"/ListOfControls/Control", [&](IXMLDOMNode* control) {
        tags.push_back(CXMLUtilities::GetAttributeValue(control, L"", L"tag", false));
    });
    m_listedTags = std::move(tags);
    m_listedRequest = listOfControls;
    return m_listedTags;
}

std::wstring CViewBuilder::GetViewData(const std::wstring& listOfControls) {
    try {
        std::vector<std::wstring> parts;
        bool preEdit = false;
        for (const std::wstring& tag : ListedTags(listOfControls)) {
            LONG id = 0;
            try {
                id = static_cast<LONG>(CConversions::to_ulong(tag, 10));
            } catch (...) {
                parts.push_back(GetMethodDescription(tag));
                continue;
            }
            if (!preEdit)
                preEdit = HasPreEditAction(id);
            parts.push_back(ParameterDescription(id, true));
        }
        if (std::optional<std::wstring> written = writtenxml::ViewData(parts, preEdit))
            return *written;
        std::wstring text = L"<ViewData preEditActionFlag='0'>";
        for (const std::wstring& part : parts)
            text += part;
        text += L"</ViewData>";
        try {
            CComPtr<IXMLDOMDocument2> assembled =
                GetXMLLoader().LoadFromString(text, false, GetNullNamespaceManager());
            CXMLUtilities::SetAttributeValue(assembled, L"//ViewData", L"preEditActionFlag",
                                             preEdit ? L"1" : L"0");
            text = descxml::Xml(assembled);
        } catch (const CBaseException&) {
            // A text that does not load stands as assembled.
        }
        const std::wstring answer = Finish(text);
        return answer.empty() ? kEmptyView : answer;
    } catch (...) {
        LogFailure();
    }
    return kEmptyList;
}

std::wstring CViewBuilder::GetViewData(const std::wstring& layout, LONG viewId) {
    try {
        std::wstring text = L"<ViewData>";
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(layout, false, GetNullNamespaceManager());
        CComPtr<IXMLDOMNode> view = xmlcom::SelectSingleNode(
            document,
            L"//UILayoutDescription/ApplicationArea/GenericView[@viewId='" + std::to_wstring(viewId) + L"']");
        if (view) {
            ForEachSelected(view, L".//@tag", [&](IXMLDOMNode* tagNode) {
                const std::wstring tag = xmlcom::NodeValueText(tagNode);
                try {
                    bool editable = true;
                    CComPtr<IXMLDOMNode> owner = xmlcom::SelectSingleNode(tagNode, L"..");
                    const std::wstring enabled =
                        owner ? CXMLUtilities::GetAttributeValue(owner, L"", L"enabled", false)
                              : std::wstring();
                    if (!enabled.empty())
                        editable = CConversions::to_bool(enabled);
                    const LONG id = static_cast<LONG>(CConversions::to_ulong(tag, 10));
                    text += ParameterDescription(id, editable);
                } catch (...) {
                    text += GetMethodDescription(tag);
                }
            });
        }
        text += L"</ViewData>";
        const std::wstring answer = Finish(text);
        return answer.empty() ? kEmptyView : answer;
    } catch (...) {
        LogFailure();
    }
    return kEmptyView;
}

std::wstring CViewBuilder::Finish(const std::wstring& assembled) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(assembled, false, GetNullNamespaceManager());
    CTranslator().TranslateAttributeValues(document);
    return descxml::Xml(document);
}
