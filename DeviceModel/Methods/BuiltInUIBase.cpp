#include "DeviceModel/Methods/BuiltInUIBase.h"

#include "DeviceModel/EnumParameter.h"
#include "DeviceModel/MethodEnvironment.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/Parameters.h"
#include "common/AutoLock.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "platform/com/Bstr.h"

#include <algorithm>

namespace {

constexpr const wchar_t* PageTemplate =
    L"<MethodPage>\t<UILayoutDescription>\t</UILayoutDescription>\t<ControlData>\t"
    L"</ControlData>\t<Response>\t</Response></MethodPage>";

bool IsUnsignedNumber(const std::wstring& text) {
    try {
        CConversions::to_ulong(text, 10);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

LONG LineCount(const std::wstring& text) {
    return 1 + static_cast<LONG>(std::count(text.begin(), text.end(), L'\n'));
}

CBuiltInUIBase::CBuiltInUIBase(const std::wstring& title)
    : m_page(GetXMLLoader().LoadFromString(PageTemplate, false, GetNullNamespaceManager())), m_title(title) {}

CBuiltInUIBase::~CBuiltInUIBase() = default;

LONG CBuiltInUIBase::ButtonOf(const std::wstring& clicked) {
    if (clicked == L"cancel")
        return BUTTON_CANCEL;
    if (clicked == L"ok")
        return BUTTON_OK;
    if (clicked == L"yes")
        return BUTTON_YES;
    if (clicked == L"No")
        return BUTTON_NO;
    return BUTTON_OTHER;
}

std::wstring CBuiltInUIBase::GetPageXml() const {
    CComBSTR xml;
    if (!m_page || FAILED(m_page->get_xml(&xml)))
        return std::wstring();
    return xml.str();
}

void CBuiltInUIBase::SetResponse(const std::wstring& response) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(response, false, GetNullNamespaceManager());
    const LONG button = ButtonOf(CXMLUtilities::GetNodeValue(document, L"//@clicked", false));
    m_response = document;
    m_button = button;
}

void CBuiltInUIBase::Execute(CBuiltInLibraryBase& library) {
    std::wstring page;
    {
        CAutoLock lock(library.GetLock());
        library.SetCurrentBuiltIn(this);
        page = GetPageXml();
    }
    // Whatever ends the dialog, no later answer may reach this object.
    auto forget = [&library] {
        CAutoLock lock(library.GetLock());
        library.SetCurrentBuiltIn(nullptr);
        ResetEvent(library.GetResponseEvent());
    };
    bool cancelled = false;
    try {
        library.PostPage(page);
        if (NeedsResponse()) {
            const HANDLE events[] = {library.GetResponseEvent(), library.GetCancelEvent()};
            const DWORD woken = WaitForMultipleObjects(2, events, FALSE, INFINITE);
            // The answer is read below without the lock, so a second answer must not replace it.
            forget();
            if (woken == WAIT_OBJECT_0) {
                cancelled = m_button == BUTTON_CANCEL;
                if (!cancelled)
                    ProcessResponse();
            } else {
                if (woken != WAIT_OBJECT_0 + 1)
                    library.Log(L"The wait for the answer of a method dialog failed.",
                                L"The dialog counts as cancelled.");
                cancelled = true;
            }
        } else {
            ProcessResponse();
            CAutoLock lock(library.GetLock());
            cancelled = m_button == BUTTON_CANCEL;
        }
    } catch (...) {
        forget();
        throw;
    }
    forget();
    if (cancelled)
        throw cancel_exception();
}

void CBuiltInUIBase::SetControlData(const std::wstring& name, const std::wstring& value) {
    CXMLUtilities::SetAttributeValue(m_page, L"/MethodPage/ControlData", name, value);
}

void CBuiltInUIBase::SetDefaultResponse(const std::wstring& clicked) {
    CXMLUtilities::SetAttributeValue(m_page, L"/MethodPage/Response", L"clicked", clicked);
}

void CBuiltInUIBase::SetDefaultResponseValue(const std::wstring& tag, const std::wstring& value,
                                             bool withAttributes) {
    CComPtr<IXMLDOMElement> element;
    CComBSTR name(L"Value");
    xmlcom::Check(m_page->createElement(name, &element), m_page.p);
    CComPtr<IXMLDOMNode> response = xmlcom::SelectSingleNode(m_page, L"/MethodPage/Response");
    if (!response || !element)
        xmlcom::ThrowPointer();
    CXMLUtilities::InsertNode(response, element, false, false);
    if (withAttributes) {
        CXMLUtilities::SetAttributeValue(element, L".", L"tag", tag);
        CXMLUtilities::SetAttributeValue(element, L".", L"value", value);
    }
}

std::wstring CBuiltInUIBase::ReadResponse(const std::wstring& query) const {
    if (!m_response)
        return std::wstring();
    return CXMLUtilities::GetNodeValue(m_response, query, false);
}

CBuiltInEmbedVarBase::CBuiltInEmbedVarBase(CHARTMethodEnvironment* environment, ILocalVariableAccess* locals,
                                           const VariableIds* ids)
    : m_pEnvironment(environment), m_pLocals(locals), m_pIds(ids) {}

std::wstring CBuiltInEmbedVarBase::ExpandMessage(const std::wstring& message) const {
    std::wstring result;
    size_t position = 0;
    for (;;) {
        const size_t percent = message.find(L'%', position);
        if (percent == std::wstring::npos)
            break;
        const size_t open = message.find(L'{', percent + 1);
        if (open == std::wstring::npos)
            break;
        const size_t close = message.find(L'}', open + 1);
        if (close == std::wstring::npos)
            break;
        if (message.find(L'%', percent + 1) < open) {
            result.append(message, position, percent + 1 - position);
            position = percent + 1;
            continue;
        }
        result.append(message, position, percent - position);
        const std::wstring reference = message.substr(open + 1, close - open - 1);
        if (IsUnsignedNumber(reference))
            result += DeviceVariableText(CConversions::to_ulong(reference, 10));
        else
            result += LocalVariableText(reference);
        position = close + 1;
    }
    result.append(message, position, std::wstring::npos);
    return result;
}

std::wstring CBuiltInEmbedVarBase::DisplayMessage(const std::wstring& message) const {
    std::wstring text = ExpandMessage(message);
    if (!text.empty() && text.front() == L'\n')
        text.erase(0, 1);
    return text;
}

std::wstring CBuiltInEmbedVarBase::DeviceVariableText(ULONG index) const {
    if (!m_pIds || index >= m_pIds->size() || !m_pEnvironment || !m_pEnvironment->m_pParameters)
        throw invalid_message_exception();
    try {
        CParameters& registry = *m_pEnvironment->m_pParameters;
        CAutoLock lock(registry.GetLock());
        CPrimitiveParameter* parameter =
            registry.GetStore(CParameters::ONLINE_STORE)->GetPrimitiveParameter((*m_pIds)[index]);
        const LONG type = parameter->GetDataType();
        if (type >= EEnum8 && type <= EEnum32) {
            auto* enumeration = dynamic_cast<CEnumParameter*>(parameter);
            if (!enumeration)
                throw invalid_message_exception();
            return GetText(enumeration->GetDescriptionForValue(enumeration->GetValue()));
        }
        return parameter->GetEngineeringValue();
    } catch (...) {
        throw invalid_message_exception();
    }
}

std::wstring CBuiltInEmbedVarBase::LocalVariableText(const std::wstring& name) const {
    CParameterBase* variable = m_pLocals ? m_pLocals->GetVariable(name) : nullptr;
    if (!variable)
        throw invalid_message_exception();
    return variable->GetEngineeringValue();
}
