#include "dtmbase/documents/Documentation.h"

#include "common/BaseException.h"
#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "fdtenums/FdtEnums.h"

using xmlcom::Check;

namespace {

const wchar_t kDocumentationNamespace[] = L"x-schema:DTMDocumentationSchema.xml";
const wchar_t kDataTypesNamespace[] = L"x-schema:FDTDataTypesSchema.xml";

const wchar_t kTemplate[] =
    L"<?xml version='1.0'?>\t\t<FDT xmlns='x-schema:DTMDocumentationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' "
    L"title=''>\t\t<fdt:VersionInformation name='' vendor='' version='' date=''/>\t\t<DocumentVariables "
    L"fdt:name=''>\t\t</DocumentVariables>\t\t</FDT>";

[[noreturn]] void ThrowNotInitialized(const wchar_t* operation) {
    throw CBaseException(DTM_LOCATION(std::wstring(L"CDocumentation::") + operation),
                         ERR_CLASS_NOT_INITIALIZED, L"");
}

void SetAttribute(IXMLDOMElement* element, const std::wstring& name, const std::wstring& value) {
    CXMLUtilities::SetAttributeValue(element, L".", name, value);
}

void Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> appended;
    Check(parent->appendChild(child, &appended), parent);
}

CComPtr<IXMLDOMElement> SelectElement(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    return CComQIPtr<IXMLDOMElement>(node.p);
}

} // namespace

CDocumentation::~CDocumentation() {
    m_lastVariable = nullptr;
    m_currentList = nullptr;
    m_document = nullptr;
}

CComPtr<IXMLDOMElement> CDocumentation::NewElement(const wchar_t* name, const wchar_t* namespaceUri) const {
    CComPtr<IXMLDOMNode> node;
    Check(m_document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(name),
                                 CComBSTR(namespaceUri), &node),
          m_document.p);
    CComQIPtr<IXMLDOMElement> element(node.p);
    if (!element)
        xmlcom::ThrowPointer();
    return element;
}

void CDocumentation::CreateDocument(const std::wstring& title, const std::wstring& name,
                                    const std::wstring& vendor, const std::wstring& version,
                                    const std::wstring& date, const std::wstring& rootListName) {
    CComPtr<IXMLDOMDocument2> document =
        GetXMLLoader().LoadFromString(kTemplate, true, GetNullNamespaceManager());
    CXMLUtilities::SetAttributeValue(document, L"/FDT", L"title", title);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/fdt:VersionInformation", L"name", name);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/fdt:VersionInformation", L"vendor", vendor);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/fdt:VersionInformation", L"version", version);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/fdt:VersionInformation", L"date", date);
    CXMLUtilities::SetAttributeValue(document, L"/FDT/DocumentVariables", L"fdt:name", rootListName);
    m_document = document;
    m_currentList = SelectElement(m_document, L"//DocumentVariables");
    m_lastVariable = nullptr;
}

void CDocumentation::PushVariableList(const std::wstring& name) {
    if (!m_document)
        ThrowNotInitialized(L"PushVariableList");
    CComPtr<IXMLDOMElement> list = NewElement(L"DocumentVariables", kDocumentationNamespace);
    SetAttribute(list, L"fdt:name", name);
    if (m_currentList) {
        CXMLUtilities::InsertChildAfterLeading(m_currentList, list, {L"DocumentVariables"});
    } else {
        CComPtr<IXMLDOMNode> root = xmlcom::SelectSingleNode(m_document, L"/FDT");
        CXMLUtilities::InsertChildAfterLeading(
            root, list, {L"fdt:VersionInformation", L"fdt:ClassificationIds", L"DocumentVariables"});
    }
    m_currentList = list;
    m_lastVariable = nullptr;
}

void CDocumentation::PopVariableList() {
    if (m_currentList) {
        CComPtr<IXMLDOMNode> parent;
        Check(m_currentList->get_parentNode(&parent), m_currentList.p);
        if (parent && xmlcom::NodeName(parent) == L"DocumentVariables")
            m_currentList = CComQIPtr<IXMLDOMElement>(parent.p);
        else if (m_document)
            m_currentList = SelectElement(m_document, L"//DocumentVariables");
    }
    m_lastVariable = nullptr;
}

void CDocumentation::AddDocumentVariable(const std::wstring& name, const std::wstring& display,
                                         int statusFlag) {
    if (!m_currentList)
        ThrowNotInitialized(L"AddDocumentVariable");
    CComPtr<IXMLDOMElement> variable = NewElement(L"DocumentVariable", kDocumentationNamespace);
    SetAttribute(variable, L"fdt:name", name);
    SetAttribute(variable, L"fdt:display", display);
    CXMLUtilities::InsertChildAfterLeading(m_currentList, variable,
                                           {L"DocumentVariables", L"DocumentVariable"});
    m_lastVariable = variable;
    SetStatusFlag(statusFlag);
}

void CDocumentation::SetStatusFlag(int statusFlag) {
    if (!m_lastVariable)
        ThrowNotInitialized(L"SetStatusFlag");
    if (statusFlag != 0)
        SetAttribute(m_lastVariable, L"fdt:statusFlag", fdtenums::StatusFlagToString(statusFlag));
}

void CDocumentation::AddUnit(const std::wstring& unit) {
    if (!m_lastVariable)
        ThrowNotInitialized(L"AddUnit");
    if (unit.empty())
        return;
    CComPtr<IXMLDOMElement> unitElement = NewElement(L"fdt:Unit", kDataTypesNamespace);
    CComPtr<IXMLDOMElement> enumerator = NewElement(L"fdt:EnumeratorVariable", kDataTypesNamespace);
    CComPtr<IXMLDOMElement> variable = NewElement(L"fdt:Variable", kDataTypesNamespace);
    CComPtr<IXMLDOMElement> entry = NewElement(L"fdt:EnumeratorEntry", kDataTypesNamespace);
    SetAttribute(entry, L"index", L"1");
    SetAttribute(entry, L"name", unit);
    Append(variable, entry);
    Append(enumerator, variable);
    Append(unitElement, enumerator);
    CXMLUtilities::InsertChildAfterLeading(m_lastVariable, unitElement, {});
}

void CDocumentation::AddRange(const std::wstring& lower, const std::wstring& upper) {
    if (!m_lastVariable)
        ThrowNotInitialized(L"AddRange");
    if (lower.empty() && upper.empty())
        return;
    CComPtr<IXMLDOMElement> ranges = NewElement(L"fdt:Ranges", kDataTypesNamespace);
    CComPtr<IXMLDOMElement> range = NewElement(L"fdt:Range", kDataTypesNamespace);
    for (const auto& [name, bound] :
         {std::pair{L"fdt:LowerRange", &lower}, std::pair{L"fdt:UpperRange", &upper}}) {
        CComPtr<IXMLDOMElement> side = NewElement(name, kDataTypesNamespace);
        CComPtr<IXMLDOMElement> number = NewElement(L"fdt:NumberData", kDataTypesNamespace);
        SetAttribute(number, L"number", *bound);
        Append(side, number);
        Append(range, side);
    }
    Append(ranges, range);
    CXMLUtilities::InsertChildAfterLeading(m_lastVariable, ranges, {L"fdt:Unit"});
}

std::wstring CDocumentation::GetXML() const {
    if (!m_document)
        return std::wstring();
    CComBSTR text;
    Check(m_document->get_xml(&text), m_document.p);
    return text.str();
}
