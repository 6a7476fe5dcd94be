#include "dtmbase/documents/DeviceType.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/XMLComparer.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/DocumentXml.h"
#include "fdtenums/FdtEnums.h"
#include "platform/base/Text.h"
#include "platform/com/Variant.h"
#include "platform/win32/Locale.h"
#include "platform/win32/Path.h"

#include <fstream>
#include <functional>
#include <iterator>

using fdtdoc::kDataTypesNamespace;
using fdtdoc::SelectNodes;
using xmlcom::Check;

namespace {

const wchar_t kVersionInformation[] = L"fdt:VersionInformation";
const wchar_t kSupportedLanguages[] = L"fdt:SupportedLanguages";
const wchar_t kBusCategories[] = L"fdt:BusCategories";
const wchar_t kDeviceIcon[] = L"fdt:DeviceIcon";
const wchar_t kDtmDocuments[] = L"fdt:DtmDocuments";
const wchar_t kDeviceBitmap[] = L"fdt:DeviceBitmap";
const wchar_t kClassificationIds[] = L"fdt:ClassificationIds";

const wchar_t kProtocolListHead[] = L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
                                    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories>";
const wchar_t kProtocolListTail[] = L"</fdt:BusCategories></FDT>";

std::wstring Location(const wchar_t* operation) {
    return std::wstring(L"CDeviceType::") + operation;
}

std::wstring AttributeOf(IXMLDOMNode* node, const wchar_t* name) {
    return CXMLUtilities::GetAttributeValue(node, L"", name, false);
}

bool HasAttribute(IXMLDOMNode* node, const wchar_t* name) {
    return xmlcom::SelectSingleNode(node, std::wstring(L"@") + name) != nullptr;
}

void SetAttribute(IXMLDOMNode* node, const std::wstring& name, const std::wstring& value) {
    CXMLUtilities::SetAttributeValue(node, L"", name, value);
}

void InsertFirst(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CXMLUtilities::InsertNode(parent, child, false, true);
}

// "" for the states outside 0 to 2 (3 included).
std::wstring GraphicStateText(int state) {
    return fdtenums::DeviceGraphicStateToString(state);
}

} // namespace

CDeviceType::CDeviceType(const std::wstring& xml, IDTMStatus* context) : m_context(context) {
    LoadFromXML(xml);
    m_modified = true;
}

CDeviceType::~CDeviceType() {
    m_node = nullptr;
    m_document = nullptr;
}

void CDeviceType::RequireNode(const wchar_t* operation) const {
    if (!m_node)
        throw CBaseException(DTM_LOCATION(Location(operation)), ERR_CLASS_NOT_INITIALIZED, L"");
}

std::wstring CDeviceType::Read(const wchar_t* operation, const std::wstring& query, bool mandatory) {
    RequireNode(operation);
    return CXMLUtilities::GetNodeValue(m_node, query, mandatory);
}

void CDeviceType::Write(const std::wstring& attribute, const std::wstring& value) {
    SetAttribute(m_node, attribute, value);
    m_modified = true;
}

void CDeviceType::WriteLogged(const wchar_t* location, const wchar_t* attribute,
                              const std::function<std::wstring()>& value) {
    try {
        Write(attribute, value());
    }
    DTM_CATCH_AND_LOG(location)
}

LONG CDeviceType::FdtVersion() const {
    return m_context ? m_context->GetFdtVersion() : 0;
}

CComPtr<IXMLDOMElement> CDeviceType::NewElement(const std::wstring& name) {
    return fdtdoc::NewElement(m_document, name, kDataTypesNamespace);
}

// ---- persistence and sharing ----

void CDeviceType::ReadFromXML(const std::wstring& xml) {
    GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, L"", DTM_LOCATION(L"CDeviceType::LoadFromXML"),
                    L"Load device type", xml);
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(xml, false, GetFdtCommonNamespaceManager());
        CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, L"//fdt:DtmDeviceType");
        if (!node)
            throw CBaseException(DTM_LOCATION(L"CDeviceType::ReadFromXML"), ERR_INVALID_XML_FORMAT, xml);
        m_node = node;
        m_document = document;
        m_modified = false;
    }
    DTM_CATCH_AND_CONVERT(L"CDeviceType::ReadFromXML")
}

std::wstring CDeviceType::WriteToXML() {
    RequireNode(L"WriteToXML");
    // An element attached inside a document takes its declarations from its ancestors; a copy that
    // declares them itself (the nearest declaration of a prefix wins) reads back on its own.
    CComPtr<IXMLDOMNode> copy;
    Check(m_node->cloneNode(VARIANT_TRUE, &copy), m_node.p);
    CComQIPtr<IXMLDOMElement> element(copy.p);
    if (!element)
        return fdtdoc::NodeXml(copy);
    const auto declare = [&](const std::wstring& name, const std::wstring& uri) {
        if (!HasAttribute(copy, name.c_str()))
            Check(element->setAttribute(CComBSTR(name), CComVariant(uri)), element.p);
    };
    CComPtr<IXMLDOMNode> ancestor;
    Check(m_node->get_parentNode(&ancestor), m_node.p);
    while (ancestor && xmlcom::NodeType(ancestor) == NODE_ELEMENT) {
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        Check(ancestor->get_attributes(&attributes), ancestor.p);
        long count = 0;
        if (attributes)
            Check(attributes->get_length(&count), attributes.p);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            Check(attributes->get_item(i, &attribute), attributes.p);
            const std::wstring name = xmlcom::NodeName(attribute);
            if (name == L"xmlns" || name.rfind(L"xmlns:", 0) == 0)
                declare(name, xmlcom::NodeValueText(attribute));
        }
        CComPtr<IXMLDOMNode> parent;
        Check(ancestor->get_parentNode(&parent), ancestor.p);
        ancestor = parent;
    }
    declare(L"xmlns:fdt", kDataTypesNamespace);
    return fdtdoc::NodeXml(copy);
}

void CDeviceType::Attach(IXMLDOMDocument2* document, IXMLDOMNode* element, IDTMStatus* context) {
    m_document = document;
    m_node = element;
    m_context = context;
    m_modified = false;
}

void CDeviceType::CopyTo(CDeviceType& target) {
    target.m_node = m_node;
    target.m_document = m_document;
    target.m_context = m_context;
    target.m_modified = m_modified;
}

CComPtr<IXMLDOMNode> CDeviceType::GetNode() {
    RequireNode(L"GetNode");
    CComPtr<IXMLDOMNode> copy;
    Check(m_node->cloneNode(VARIANT_TRUE, &copy), m_node.p);
    return copy;
}

bool CDeviceType::IsEqual(CDeviceType& other) {
    return CXMLComparer().Compare(m_node, other.m_node);
}

// ---- reads ----

std::wstring CDeviceType::GetVerInfo_Date(bool localized) {
    RequireNode(L"GetVerInfo_Date");
    CComPtr<IXMLDOMNode> attribute = xmlcom::SelectSingleNode(m_node, L"fdt:VersionInformation/@date");
    if (!attribute)
        return L"";
    CComVariant value = xmlcom::NodeValue(attribute);
    if (!localized)
        return VariantToText(value);
    CComVariant date;
    if (value.vt == VT_DATE) {
        date = value;
    } else {
        HRESULT hr = VariantChangeType(&date, &value, 0, VT_DATE);
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    SYSTEMTIME calendar{};
    if (!VariantTimeToSystemTime(date.date, &calendar))
        _com_issue_error(E_INVALIDARG);
    wchar_t buffer[255] = {};
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &calendar, nullptr, buffer, 255) == 0)
        _com_issue_error(E_FAIL);
    return buffer;
}

std::wstring CDeviceType::GetVerInfo_Version() {
    return Read(L"GetVerInfo_Version", L"fdt:VersionInformation/@version");
}

std::wstring CDeviceType::GetVerInfo_Name() {
    return Read(L"GetVerInfo_Name", L"fdt:VersionInformation/@name", true);
}

std::wstring CDeviceType::GetVerInfo_Vendor() {
    return Read(L"GetVerInfo_Vendor", L"fdt:VersionInformation/@vendor");
}

std::wstring CDeviceType::GetDeviceTypeInformation() {
    return Read(L"GetDeviceTypeInformation", L"@deviceTypeInformation");
}

std::wstring CDeviceType::GetDeviceTypeInformationPath() {
    return Read(L"GetDeviceTypeInformationPath", L"@deviceTypeInformationPath");
}

std::wstring CDeviceType::GetSubDeviceType() {
    return Read(L"GetSubDeviceType", L"@subDeviceType");
}

std::wstring CDeviceType::GetDtmDevTypeID() {
    return Read(L"GetDtmDevTypeID", L"@dtmDevTypeID");
}

ULONG CDeviceType::GetManufacturerId() {
    return CConversions::to_ulong(Read(L"GetManufacturerId", L"@manufacturerId"), 10);
}

ULONG CDeviceType::GetDeviceTypeId() {
    return CConversions::to_ulong(Read(L"GetDeviceTypeId", L"@deviceTypeId"), 10);
}

ULONG CDeviceType::GetDtmDevTypeIDVersion() {
    return CConversions::to_ulong(Read(L"GetDtmDevTypeIDVersion", L"@dtmDevTypeIDVersion"), 10);
}

// ---- writes ----

void CDeviceType::SetSubDeviceType(const std::wstring& subDeviceType) {
    RequireNode(L"SetSubDeviceType");
    Write(L"subDeviceType", subDeviceType);
}

void CDeviceType::SetDeviceTypeId(ULONG deviceTypeId) {
    RequireNode(L"SetDeviceTypeId");
    Write(L"deviceTypeId", CConversions::to_string(deviceTypeId));
}

void CDeviceType::SetDtmDevTypeID(const std::wstring& id) {
    RequireNode(L"SetDtmDevTypeID");
    WriteLogged(L"CDeviceType::SetDtmDevTypeID", L"dtmDevTypeID", [&] { return id; });
}

void CDeviceType::SetDtmDevTypeIDVersion(INT version) {
    RequireNode(L"SetDtmDevTypeIDVersion");
    WriteLogged(L"CDeviceType::SetDtmDevTypeIDVersion", L"dtmDevTypeIDVersion",
                [&] { return CConversions::to_string(version); });
}

void CDeviceType::SetDeviceTypeInformationFromString(const std::wstring& text) {
    RequireNode(L"SetDeviceTypeInformationFromString");
    WriteLogged(L"CDeviceType::SetDeviceTypeInformationFromString", L"deviceTypeInformation",
                [&] { return text; });
}

void CDeviceType::SetDeviceTypeInformationFromFile(const std::wstring& path) {
    RequireNode(L"SetDeviceTypeInformationFromFile");
    try {
        std::ifstream file(win32::NativePath(path), std::ios::binary);
        if (!file)
            throw CBaseException(DTM_LOCATION(L"CDeviceType::SetDeviceTypeInformationFromFile"),
                                 ERR_MISSING_FILE, path);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (!bytes.empty())
            Write(L"deviceTypeInformation", text::FromAnsi(bytes));
        if (FdtVersion() > 0)
            Write(L"deviceTypeInformationPath", path);
    }
    DTM_CATCH_AND_LOG(L"CDeviceType::SetDeviceTypeInformationFromFile")
}

// ---- lookups ----

std::wstring CDeviceType::GetDeviceIcon(int graphicState) {
    RequireNode(L"GetDeviceIcon");
    try {
        const std::wstring state = GraphicStateText(graphicState);
        const auto icons = SelectNodes(m_node, L".//fdt:DeviceIcon");
        if (icons.size() == 1) {
            const std::wstring own = AttributeOf(icons[0], L"deviceGraphicState");
            return own.empty() || own == state ? AttributeOf(icons[0], L"path") : L"";
        }
        for (const auto& icon : icons)
            if (AttributeOf(icon, L"deviceGraphicState") == state)
                return AttributeOf(icon, L"path");
    }
    DTM_CATCH_AND_LOG(L"CDeviceType::GetDeviceIcon")
    return L"";
}

std::wstring CDeviceType::GetDeviceBitmap(int graphicState) {
    RequireNode(L"GetDeviceBitmap");
    try {
        const std::wstring state = GraphicStateText(graphicState);
        for (const auto& bitmap : SelectNodes(m_node, L".//fdt:DeviceBitmap"))
            if (AttributeOf(bitmap, L"deviceGraphicState") == state)
                return AttributeOf(bitmap, L"path");
    }
    DTM_CATCH_AND_LOG(L"CDeviceType::GetDeviceBitmap")
    return L"";
}

bool CDeviceType::GetDtmDocument(int classification, ULONG languageId, int& kind, std::wstring& label,
                                 std::wstring& location, std::wstring& parameters) {
    RequireNode(L"GetDtmDocument");
    try {
        const std::wstring classText = fdtenums::DocumentClassificationToString(classification);
        std::wstring query = L".//fdt:DtmDocument[@documentClassification='" + classText + L"'";
        if (languageId != 0 && xmlcom::SelectSingleNode(m_node, L".//fdt:DtmDocument[@documentLanguageId]"))
            query += L" and @documentLanguageId='" + CConversions::to_string(languageId) + L"'";
        query += L"]";
        CComPtr<IXMLDOMNode> document = xmlcom::SelectSingleNode(m_node, query);
        if (!document)
            return false;
        label = AttributeOf(document, L"label");
        if (CComPtr<IXMLDOMNode> file = xmlcom::SelectSingleNode(document, L"fdt:DocumentFile")) {
            kind = 0;
            location = AttributeOf(file, L"file");
            return true;
        }
        if (CComPtr<IXMLDOMNode> url = xmlcom::SelectSingleNode(document, L"fdt:DocumentUrl")) {
            kind = 1;
            location = AttributeOf(url, L"url");
            return true;
        }
        if (CComPtr<IXMLDOMNode> program = xmlcom::SelectSingleNode(document, L"fdt:DocumentExe")) {
            kind = 2;
            location = AttributeOf(program, L"file");
            parameters = AttributeOf(program, L"parameters");
            return true;
        }
    }
    DTM_CATCH_AND_LOG(L"CDeviceType::GetDtmDocument")
    return false;
}

std::wstring CDeviceType::GetCurrentDataSetFormat() {
    RequireNode(L"GetCurrentDataSetFormat");
    try {
        return CXMLUtilities::GetNodeValue(m_node, L".//fdt:DataSetFormats/fdt:Current/@dataSetID", false);
    }
    DTM_CATCH_AND_LOG(L"CDeviceType::GetCurrentDataSetFormat")
    return L"";
}

// ---- builders ----

CComPtr<IXMLDOMNode> CDeviceType::Container(const std::wstring& query, const std::wstring& name,
                                            const std::vector<std::wstring>& leadingNames) {
    if (CComPtr<IXMLDOMNode> found = xmlcom::SelectSingleNode(m_node, query))
        return found;
    CComPtr<IXMLDOMElement> created = NewElement(name);
    CXMLUtilities::InsertChildAfterLeading(m_node, created, leadingNames);
    CComPtr<IXMLDOMNode> found = xmlcom::SelectSingleNode(m_node, query);
    if (!found)
        throw CBaseException(DTM_LOCATION(Location(L"Container")), ERR_OUT_OF_MEMORY, L"");
    return found;
}

void CDeviceType::SetVersionInfo(const std::wstring& name, const std::wstring& vendor,
                                 const std::wstring& version, const std::wstring& date) {
    RequireNode(L"SetVersionInfo");
    try {
        CComPtr<IXMLDOMNode> information = Container(L"./fdt:VersionInformation", kVersionInformation, {});
        SetAttribute(information, L"name", name);
        SetAttribute(information, L"vendor", vendor);
        SetAttribute(information, L"version", version);
        SetAttribute(information, L"date", date);
        m_modified = true;
    }
    DTM_CATCH_AND_CONVERT(L"CDeviceType::SetVersionInfo")
}

void CDeviceType::AddDeviceIcon(int graphicState, const std::wstring& path) {
    RequireNode(L"AddDeviceIcon");
    if (graphicState == 3) {
        if (CComPtr<IXMLDOMNode> icon =
                xmlcom::SelectSingleNode(m_node, L".//fdt:DeviceIcon[not(@deviceGraphicState)]")) {
            SetAttribute(icon, L"path", path);
            m_modified = true;
            return;
        }
    }
    CComPtr<IXMLDOMElement> icon = NewElement(kDeviceIcon);
    if (graphicState != 3)
        SetAttribute(icon, L"deviceGraphicState", GraphicStateText(graphicState));
    SetAttribute(icon, L"path", path);
    CXMLUtilities::InsertChildAfterLeading(m_node, icon,
                                           {kVersionInformation, kSupportedLanguages, kBusCategories});
    m_modified = true;
}

void CDeviceType::AddDeviceBitmap(int graphicState, const std::wstring& path) {
    RequireNode(L"AddDeviceBitmap");
    CComPtr<IXMLDOMElement> bitmap = NewElement(kDeviceBitmap);
    SetAttribute(bitmap, L"deviceGraphicState", GraphicStateText(graphicState));
    SetAttribute(bitmap, L"path", path);
    CXMLUtilities::InsertChildAfterLeading(
        m_node, bitmap,
        {kVersionInformation, kSupportedLanguages, kBusCategories, kDeviceIcon, kDtmDocuments});
    m_modified = true;
}

void CDeviceType::AddDtmDocument(int classification, ULONG languageId, int kind, const std::wstring& label,
                                 const std::wstring& location, const std::wstring& parameters) {
    RequireNode(L"AddDtmDocument");
    CComPtr<IXMLDOMElement> document = NewElement(L"fdt:DtmDocument");
    SetAttribute(document, L"label", label);
    SetAttribute(document, L"documentClassification",
                 fdtenums::DocumentClassificationToString(classification));
    if (languageId != 0)
        SetAttribute(document, L"documentLanguageId", CConversions::to_string(languageId));
    CComPtr<IXMLDOMElement> target;
    if (kind == 0) {
        target = NewElement(L"fdt:DocumentFile");
        SetAttribute(target, L"file", location);
    } else if (kind == 1) {
        target = NewElement(L"fdt:DocumentUrl");
        SetAttribute(target, L"url", location);
    } else if (kind == 2) {
        target = NewElement(L"fdt:DocumentExe");
        SetAttribute(target, L"file", location);
        SetAttribute(target, L"parameters", parameters);
    } else {
        // No child to insert: the insertion of nothing fails before the container exists.
        _com_issue_error(E_POINTER);
    }
    InsertFirst(document, target);
    CComPtr<IXMLDOMNode> documents =
        Container(L".//fdt:DtmDocuments", kDtmDocuments,
                  {kVersionInformation, kSupportedLanguages, kBusCategories, kDeviceIcon});
    InsertFirst(documents, document);
    m_modified = true;
}

void CDeviceType::AddBusCategory(const std::wstring& busCategoryId, const std::wstring& busCategoryName,
                                 int communicationKind) {
    RequireNode(L"AddBusCategory");
    CComPtr<IXMLDOMNode> categories =
        Container(L".//fdt:BusCategories", kBusCategories, {kVersionInformation, kSupportedLanguages});
    CComPtr<IXMLDOMElement> category = NewElement(L"fdt:BusCategory");
    SetAttribute(category, L"busCategory", busCategoryId);
    if (!busCategoryName.empty())
        SetAttribute(category, L"busCategoryName", busCategoryName);
    const auto addEntry = [&](int type) {
        CComPtr<IXMLDOMElement> entry = NewElement(L"fdt:CommunicationTypeEntry");
        SetAttribute(entry, L"communicationType", fdtenums::CommunicationTypeToString(type));
        InsertFirst(category, entry);
    };
    if (communicationKind == 1 || communicationKind == 2)
        addEntry(1);
    if (communicationKind == 0 || communicationKind == 2)
        addEntry(0);
    InsertFirst(categories, category);
    m_modified = true;
}

void CDeviceType::AddCurrentDataSetFormat(const std::wstring& dataSetId, const std::wstring& description) {
    RequireNode(L"AddCurrentDataSetFormat");
    CComPtr<IXMLDOMNode> formats = xmlcom::SelectSingleNode(m_node, L".//fdt:DataSetFormats");
    if (formats) {
        if (CComPtr<IXMLDOMNode> current = xmlcom::SelectSingleNode(m_node, L".//fdt:Current")) {
            SetAttribute(current, L"dataSetID", dataSetId);
            SetAttribute(current, L"description", description);
            m_modified = true;
            return;
        }
    } else {
        formats = Container(L".//fdt:DataSetFormats", L"fdt:DataSetFormats",
                            {kVersionInformation, kSupportedLanguages, kBusCategories, kDeviceIcon,
                             kDtmDocuments, kDeviceBitmap, kClassificationIds});
    }
    CComPtr<IXMLDOMElement> current = NewElement(L"fdt:Current");
    SetAttribute(current, L"dataSetID", dataSetId);
    if (!description.empty())
        SetAttribute(current, L"description", description);
    InsertFirst(formats, current);
    m_modified = true;
}

void CDeviceType::AddSupportedDataSetFormat(const std::wstring& dataSetId, int levelOfSupport,
                                            const std::wstring& description) {
    RequireNode(L"AddSupportedDataSetFormat");
    CComPtr<IXMLDOMNode> formats = xmlcom::SelectSingleNode(m_node, L".//fdt:DataSetFormats");
    if (!formats) {
        GetLogger().Log(LOG_LEVEL_ERROR, L"", DTM_LOCATION(L"CDeviceType::AddSupportedDataSetFormat"),
                        L"You should call CDeviceType::AddCurrentDataSetFormat first.", L"");
        return;
    }
    CComPtr<IXMLDOMElement> supported = NewElement(L"fdt:Supported");
    SetAttribute(supported, L"dataSetID", dataSetId);
    SetAttribute(supported, L"levelOfSupport", fdtenums::LevelOfSupportToString(levelOfSupport));
    SetAttribute(supported, L"description", description);
    CXMLUtilities::InsertNode(formats, supported, false, false);
    m_modified = true;
}

// ---- protocol lists ----

bool CDeviceType::HasProtocol(const std::wstring& protocolId) {
    RequireNode(L"HasProtocol");
    for (const auto& id : SelectNodes(m_node, L".//fdt:BusCategory/@busCategory"))
        if (CStringUtilities::Equals(xmlcom::NodeValueText(id), protocolId, true))
            return true;
    return false;
}

std::wstring CDeviceType::ExtractSupportedProtocols() {
    RequireNode(L"ExtractSupportedProtocols");
    const auto categories =
        SelectNodes(m_node, L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='supported']");
    if (categories.empty())
        throw CBaseException(DTM_LOCATION(L"CDeviceType::ExtractSupportedProtocols"), ERR_NO_PROTOCOLS, L"");
    std::wstring list = kProtocolListHead;
    for (const auto& category : categories)
        list += fdtdoc::NodeXml(category);
    return list + kProtocolListTail;
}

std::wstring CDeviceType::ExtractRequiredProtocols() {
    RequireNode(L"ExtractRequiredProtocols");
    std::wstring list = kProtocolListHead;
    size_t count = 0;
    for (const auto& category : SelectNodes(
             m_node, L".//fdt:BusCategory[fdt:CommunicationTypeEntry/@communicationType='required']")) {
        list += fdtdoc::NodeXml(category);
        ++count;
    }
    for (const auto& category : SelectNodes(m_node, L".//fdt:BusCategory[not(fdt:CommunicationTypeEntry)]")) {
        CComPtr<IXMLDOMElement> entry = NewElement(L"fdt:CommunicationTypeEntry");
        SetAttribute(entry, L"communicationType", L"required");
        InsertFirst(category, entry);
        list += fdtdoc::NodeXml(category);
        ++count;
    }
    list += kProtocolListTail;
    if (count == 0)
        throw CBaseException(DTM_LOCATION(L"CDeviceType::ExtractRequiredProtocols"), ERR_NO_PROTOCOLS, L"");
    GetXMLLoader().Validate(DTM_LOCATION(L"CDeviceType::ExtractRequiredProtocols"), list, true);
    return list;
}
