#include "DeviceModel/Methods/DialogBuiltIns.h"

#include "DeviceModel/Descriptions/LayoutBuilder.h"
#include "DeviceModel/Descriptions/ParameterDescriptionBuilder.h"
#include "DeviceModel/Descriptions/UILayoutDescriptionWriter.h"
#include "DeviceModel/MethodExceptions.h"
#include "DeviceModel/Methods/MethodVariableVM.h"
#include "DeviceModel/NumericParameters.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "common/AutoLock.h"
#include "common/Conversions.h"
#include "common/LanguageSupport.h"
#include "common/Services.h"
#include "common/XMLComHelpers.h"
#include "common/XMLUtilities.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

CComPtr<IXMLDOMElement> ControlDataElement(IXMLDOMDocument2* page) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(page, L"/MethodPage/ControlData");
    CComPtr<IXMLDOMElement> element;
    if (node)
        node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element));
    if (!element)
        xmlcom::ThrowPointer();
    return element;
}

} // namespace

CBuiltInAcknowledge::CBuiltInAcknowledge(const CBuiltInLibraryBase& library, const std::wstring& message,
                                         const VariableIds* ids)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids) {
    BuildMessagePage(DisplayMessage(message), true);
}

CBuiltInPutMessage::CBuiltInPutMessage(const CBuiltInLibraryBase& library, const std::wstring& message,
                                       const VariableIds* ids)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids) {
    BuildMessagePage(DisplayMessage(message), false);
}

CBuiltInSelectFromList::CBuiltInSelectFromList(const CBuiltInLibraryBase& library,
                                               const std::wstring& message, const VariableIds* ids,
                                               const std::wstring& list)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids) {
    const std::wstring text = DisplayMessage(message);
    CUILayoutDescriptionWriter writer(m_page);
    StartPage(writer);
    writer.AddComboBoxControl(2, L"user_selection", text);
    writer.SetOverwriteLabelLines(LineCount(text));
    CComPtr<IXMLDOMNode> combo = xmlcom::SelectSingleNode(m_page, L"//FdtComboBoxControl");
    CComPtr<IXMLDOMElement> comboElement;
    if (combo)
        combo->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&comboElement));
    if (!comboElement)
        xmlcom::ThrowPointer();
    writer.SetCurrentControl(comboElement);
    ULONG position = 0;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos)
            end = list.size();
        if (end > start)
            writer.AddChoiceToCurrent(list.substr(start, end - start), CConversions::to_string(position++));
        start = end + 1;
    }
    AddButton(writer, 3, true);
    AddButton(writer, 4, false);
    SetControlData(L"tag", L"user_selection");
    SetControlData(L"value", L"0");
    SetDefaultResponse(L"ok");
    SetDefaultResponseValue(L"user_selection", L"0", true);
}

ULONG CBuiltInSelectFromList::GetSelection() const {
    return CConversions::to_ulong(ReadResponse(L"//Value/@value"), 10);
}

CBuiltInDelay::CBuiltInDelay(CBuiltInLibraryBase& library, LONG seconds, const std::wstring& message,
                             const VariableIds* ids)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids),
      m_library(library), m_message(message), m_seconds(seconds < 0 ? 0 : seconds) {
    const std::wstring text = DisplayText();
    CUILayoutDescriptionWriter writer(m_page);
    StartPage(writer);
    writer.AddStaticTextControl(2, L"static_control", L"");
    writer.SetOverwriteSize(400, 20 * LineCount(text));
    AddButton(writer, 5, false);
    SetControlData(L"tag", L"static_control");
    SetControlData(L"label", text);
    SetDefaultResponse(L"cancel");
    SetDefaultResponseValue(std::wstring(), std::wstring(), false);
}

CBuiltInDelay::~CBuiltInDelay() = default;

std::wstring CBuiltInDelay::DisplayText() const {
    std::wstring text =
        ExpandMessage(m_message) + L"\nDelay for " + CConversions::to_string(m_seconds - m_ticks) + L" s";
    if (!text.empty() && text.front() == L'\n')
        text.erase(0, 1);
    return text;
}

void CBuiltInDelay::ProcessResponse() {
    if (m_seconds == 0)
        return;
    std::unique_ptr<IDelayTimer> timer = m_library.CreateDelayTimer();
    if (!timer || !timer->Start([this] { Tick(); })) {
        m_library.Log(L"DELAY could not start its timer.", L"The delay ends at once.");
        return;
    }
    WaitForSingleObject(m_event.get(), INFINITE);
    timer->Stop();
}

void CBuiltInDelay::Tick() {
    CAutoLock lock(m_library.GetLock());
    if (m_done)
        return;
    ++m_ticks;
    // The method's cancel ends a delay too, at its next tick; the consumed signal becomes the
    // cancel answer.
    if (m_button != BUTTON_CANCEL && WaitForSingleObject(m_library.GetCancelEvent(), 0) == WAIT_OBJECT_0)
        m_button = BUTTON_CANCEL;
    if (m_button == BUTTON_CANCEL || m_ticks >= m_seconds) {
        m_done = true;
        SetEvent(m_event.get());
        return;
    }
    try {
        SetControlData(L"label", DisplayText());
        m_library.PostPage(GetPageXml());
    } catch (...) {
        m_library.Log(L"DELAY could not show the remaining time.", std::wstring());
    }
}

CBuiltInGetDevVarValue::CBuiltInGetDevVarValue(const CBuiltInLibraryBase& library,
                                               const std::wstring& message, const VariableIds* ids,
                                               LONG parameterId)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids),
      m_pParameter(nullptr) {
    CVirtualMemory* store = library.GetParameterStore();
    if (!store)
        throw std::runtime_error("Parameter is unknown");
    m_pParameter = store->GetPrimitiveParameter(parameterId);
    const std::wstring text = DisplayMessage(message);
    {
        CUILayoutDescriptionWriter writer(m_page);
        StartPage(writer);
        CLayoutBuilder builder;
        builder.BuildParameterControl(text, m_pParameter, writer, 3);
        AddButton(writer, 4, true);
        AddButton(writer, 5, false);
    }
    CParameterDescriptionBuilder descriptions(store);
    descriptions.BuildDescription(m_pParameter, ControlDataElement(m_page));
    SetControlData(L"modified", L"0");
    SetControlData(L"label", message);
    SetDefaultResponse(L"ok");
    SetDefaultResponseValue(CConversions::to_string(static_cast<ULONG>(parameterId)),
                            m_pParameter->GetEngineeringValue(), true);
}

void CBuiltInGetDevVarValue::ProcessResponse() {
    const std::wstring value = CXMLUtilities::GetNodeValue(m_response, L"//Response/Value/@value", true);
    std::wstring refusal;
    m_result = m_pParameter->SetFromEngineeringValue(value, refusal) ? CBuiltInLibraryBase::ENTRY_TAKEN
                                                                     : CBuiltInLibraryBase::ENTRY_REFUSED;
}

CBuiltInGetLocalVarValue::CBuiltInGetLocalVarValue(const CBuiltInLibraryBase& library,
                                                   const std::wstring& message, const VariableIds* ids,
                                                   const std::wstring& name)
    : CBuiltInUIBase(library.GetTitle()),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids), m_name(name),
      m_pVariable(m_pLocals ? m_pLocals->GetVariable(name) : nullptr) {
    const std::wstring text = DisplayMessage(message);
    const std::wstring tag =
        m_pVariable ? CConversions::to_string(static_cast<ULONG>(m_pVariable->GetId())) : std::wstring(L"0");
    {
        CUILayoutDescriptionWriter writer(m_page);
        StartPage(writer);
        writer.AddStaticTextControl(2, L"static_control", text);
        if (m_pVariable) {
            auto* primitive = dynamic_cast<CPrimitiveParameter*>(m_pVariable);
            if (primitive && primitive->GetDataType() < EEnum8) {
                CComPtr<IXMLDOMElement> numeric;
                CComBSTR elementName(L"FdtNumericControl");
                xmlcom::Check(m_page->createElement(elementName, &numeric), m_page.p);
                CXMLUtilities::SetAttributeValue(numeric, L".", L"controlId", L"3");
                CXMLUtilities::SetAttributeValue(numeric, L".", L"label", m_name);
                CXMLUtilities::SetAttributeValue(numeric, L".", L"tag", tag);
                CXMLUtilities::InsertNodeAt(m_page, L"//GenericView", numeric, false, false);
            } else {
                writer.AddTextControl(3, tag, m_name, -1);
            }
        }
        AddButton(writer, 4, true);
        AddButton(writer, 5, false);
    }
    if (m_pVariable) {
        CParameterDescriptionBuilder descriptions(nullptr);
        descriptions.BuildDescription(m_pVariable, ControlDataElement(m_page));
        SetControlData(L"modified", L"0");
        SetControlData(L"label", L"");
    }
    SetDefaultResponse(L"ok");
    SetDefaultResponseValue(tag, m_pVariable ? m_pVariable->GetEngineeringValue() : std::wstring(), true);
}

void CBuiltInGetLocalVarValue::ProcessResponse() {
    m_result = CBuiltInLibraryBase::ENTRY_REFUSED;
    const std::wstring value = CXMLUtilities::GetNodeValue(m_response, L"//Response/Value/@value", true);
    std::wstring refusal;
    if (m_pVariable && m_pVariable->SetFromEngineeringValue(value, refusal))
        m_result = CBuiltInLibraryBase::ENTRY_TAKEN;
}

void CBuiltInValueAssign::Execute() {
    m_result = 0;
    CPrimitiveParameter* parameter = nullptr;
    try {
        parameter = m_pStore ? m_pStore->GetCheckedParameter(m_parameterId) : nullptr;
    } catch (...) {
        return;
    }
    if (!parameter)
        return;
    CValueWrapper* wrapper = parameter->GetValueWrapper();
    // Truncated toward zero; values beyond the 64-bit range are held at its ends.
    const double truncated = std::isnan(m_value) ? 0.0 : std::trunc(m_value);
    const long long whole = truncated >= 9.2e18    ? LLONG_MAX
                            : truncated <= -9.2e18 ? LLONG_MIN
                                                   : static_cast<long long>(truncated);
    switch (parameter->GetDataType()) {
    case EUInt8:
    case EIndex8:
    case EEnum8:
        wrapper->SetUChar(static_cast<BYTE>(whole));
        break;
    case EUInt16:
    case EIndex16:
    case EEnum16:
        wrapper->SetUShort(static_cast<USHORT>(whole));
        break;
    case EUInt24:
    case EUInt32:
    case EIndex24:
    case EIndex32:
    case EEnum24:
    case EEnum32:
        wrapper->SetULong(static_cast<ULONG>(whole));
        break;
    case EInt8:
        wrapper->SetChar(static_cast<CHAR>(whole));
        break;
    case EInt16:
        if (auto* int16 = dynamic_cast<CInt16Parameter*>(parameter))
            int16->SetValue(static_cast<SHORT>(whole));
        else
            wrapper->SetShort(static_cast<SHORT>(whole));
        break;
    case EInt24:
    case EInt32:
        wrapper->SetLong(static_cast<LONG>(whole));
        break;
    case EFloat:
        wrapper->SetFloat(static_cast<FLOAT>(m_value));
        break;
    case EDouble:
        wrapper->SetDouble(m_value);
        break;
    default:
        break;
    }
    m_result = 1;
}

LONG CBuiltInLibraryBase::Acknowledge(const std::wstring& message, const VariableIds* ids) {
    CBuiltInAcknowledge builtIn(*this, message, ids);
    builtIn.Execute(*this);
    return 0;
}

void CBuiltInLibraryBase::PutMessage(const std::wstring& message, const VariableIds* ids) {
    CBuiltInPutMessage builtIn(*this, message, ids);
    builtIn.Execute(*this);
}

ULONG CBuiltInLibraryBase::SelectFromList(const std::wstring& message, const VariableIds* ids,
                                          const std::wstring& list) {
    CBuiltInSelectFromList builtIn(*this, message, ids, list);
    builtIn.Execute(*this);
    return builtIn.GetSelection();
}

void CBuiltInLibraryBase::Delay(LONG seconds, const std::wstring& message, const VariableIds* ids) {
    CBuiltInDelay builtIn(*this, seconds, message, ids);
    builtIn.Execute(*this);
}

LONG CBuiltInLibraryBase::GetDevVarValue(const std::wstring& message, const VariableIds* ids,
                                         LONG parameterId) {
    CBuiltInGetDevVarValue builtIn(*this, message, ids, parameterId);
    builtIn.Execute(*this);
    return builtIn.GetResult();
}

LONG CBuiltInLibraryBase::GetLocalVarValue(const std::wstring& message, const VariableIds* ids,
                                           const std::wstring& name) {
    CBuiltInGetLocalVarValue builtIn(*this, message, ids, name);
    builtIn.Execute(*this);
    return builtIn.GetResult();
}

bool CBuiltInLibraryBase::GetDictionaryString(const std::wstring& key, char* buffer, LONG length) {
    std::wstring text = GetText(key);
    if (buffer && length > 0) {
        if (static_cast<size_t>(length) < text.size())
            text.resize(static_cast<size_t>(length));
        std::memset(buffer, 0, static_cast<size_t>(length));
        for (size_t i = 0; i < text.size(); ++i)
            buffer[i] = static_cast<char>(static_cast<unsigned long>(text[i]) & 0xFFu);
    }
    return GetLanguageSupport().HasText(key);
}

LONG CBuiltInLibraryBase::AssignInteger(LONG parameterId, LONG value) {
    CBuiltInValueAssign builtIn(m_pStore, parameterId, static_cast<double>(value));
    builtIn.Execute();
    return builtIn.GetResult();
}

LONG CBuiltInLibraryBase::AssignFloat(LONG parameterId, FLOAT value) {
    CBuiltInValueAssign builtIn(m_pStore, parameterId, static_cast<double>(value));
    builtIn.Execute();
    return builtIn.GetResult();
}
