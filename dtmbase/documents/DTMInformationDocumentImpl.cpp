#include "dtmbase/documents/DTMInformationDocumentImpl.h"

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Translator.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/DocumentXml.h"

using xmlcom::Check;

#define INFO_GUARD(operation) DTM_CATCH_AND_CONVERT(L"CDTMInformationDocumentImpl::" operation)

namespace {

std::wstring NamespaceOf(IXMLDOMNode* node) {
    CComBSTR uri;
    Check(node->get_namespaceURI(&uri), node);
    return uri.str();
}

} // namespace

CDTMInformationDocumentImpl::~CDTMInformationDocumentImpl() {
    m_document = nullptr;
}

IXMLDOMNode* CDTMInformationDocumentImpl::Root() const {
    if (!m_document)
        xmlcom::ThrowPointer();
    return m_document;
}

bool CDTMInformationDocumentImpl::IsFdt121() const {
    return m_context && m_context->GetFdtVersion() >= 1;
}

void CDTMInformationDocumentImpl::SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build) {
    try {
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"major",
                                         CConversions::to_string(major));
        CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"minor",
                                         CConversions::to_string(minor));
        if (IsFdt121()) {
            CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"release",
                                             CConversions::to_string(release));
            CXMLUtilities::SetAttributeValue(m_document, L"//FDTVersion", L"build",
                                             CConversions::to_string(build));
        }
    }
    INFO_GUARD(L"SetFdtVersion")
}

void CDTMInformationDocumentImpl::GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build) {
    try {
        const auto read = [this](const wchar_t* query) {
            return CConversions::to_ulong(CXMLUtilities::GetNodeValue(m_document, query, false), 10);
        };
        major = read(L"//FDTVersion/@major");
        minor = read(L"//FDTVersion/@minor");
        if (IsFdt121()) {
            release = read(L"//FDTVersion/@release");
            build = read(L"//FDTVersion/@build");
        } else {
            release = 0;
            build = 0;
        }
    }
    INFO_GUARD(L"GetFdtVersion")
}

void CDTMInformationDocumentImpl::SetVersionInformation(const std::wstring& name, const std::wstring& vendor,
                                                        const std::wstring& version,
                                                        const std::wstring& date) {
    try {
        const wchar_t query[] = L"//DtmInfo/fdt:VersionInformation";
        CXMLUtilities::SetAttributeValue(m_document, query, L"name", name);
        CXMLUtilities::SetAttributeValue(m_document, query, L"vendor", vendor);
        CXMLUtilities::SetAttributeValue(m_document, query, L"version", version);
        CXMLUtilities::SetAttributeValue(m_document, query, L"date", date);
    }
    INFO_GUARD(L"SetVersionInformation")
}

void CDTMInformationDocumentImpl::AddSchemaPath(const std::wstring& busCategory, const std::wstring& path) {
    try {
        CComPtr<IXMLDOMNode> paths = xmlcom::SelectSingleNode(Root(), L"//DtmSchemaPaths");
        CComPtr<IXMLDOMElement> root;
        Check(m_document->get_documentElement(&root), m_document.p);
        if (!root)
            xmlcom::ThrowPointer();
        const std::wstring ownNamespace = NamespaceOf(root);
        if (!paths) {
            CComPtr<IXMLDOMNode> info = xmlcom::SelectSingleNode(m_document, L"//DtmInfo");
            if (!info)
                xmlcom::ThrowPointer();
            CComPtr<IXMLDOMElement> created = fdtdoc::NewElement(m_document, L"DtmSchemaPaths", ownNamespace);
            CXMLUtilities::InsertChildAfterLeading(info, created, {L"FDTVersion", L"fdt:VersionInformation"});
            paths = xmlcom::SelectSingleNode(m_document, L"//DtmSchemaPaths");
            if (!paths)
                throw CBaseException(DTM_LOCATION(L"CDTMInformationDocumentImpl::AddSchemaPath"),
                                     ERR_INVALID_XML_FORMAT, L"");
        }
        CComPtr<IXMLDOMElement> entry = fdtdoc::NewElement(m_document, L"DtmSchemaPath", ownNamespace);
        CXMLUtilities::SetAttributeValue(entry, L"", L"fdt:busCategory", busCategory);
        CXMLUtilities::SetAttributeValue(entry, L"", L"fdt:path", path);
        CXMLUtilities::InsertNode(paths, entry, false, true);
    }
    INFO_GUARD(L"AddSchemaPath")
}

void CDTMInformationDocumentImpl::AddDeviceType(CDeviceType* deviceType) {
    try {
        if (!deviceType)
            return;
        IXMLDOMNode* root = Root();
        CXMLUtilities::InsertNodeAt(root, L"//DtmDeviceTypes", deviceType->GetNode(), false, false);
    }
    INFO_GUARD(L"AddDeviceType")
}

std::wstring CDTMInformationDocumentImpl::GetXML() {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(L"CDTMInformationDocumentImpl::GetXML"), ERR_CLASS_NOT_INITIALIZED,
                             L"");
    return fdtdoc::NodeXml(m_document);
}

void CDTMInformationDocumentImpl::LoadTemplate(const std::wstring& xml) {
    try {
        m_document = nullptr;
        m_document = GetXMLLoader().LoadFromString(xml, false, GetFdtCommonNamespaceManager());
        Translate();
    }
    INFO_GUARD(L"LoadTemplate")
}

void CDTMInformationDocumentImpl::LoadTemplateFromFile(const std::wstring& path) {
    try {
        m_document = nullptr;
        m_document = GetXMLLoader().LoadFromFile(path, false, GetFdtCommonNamespaceManager());
        Translate();
    }
    INFO_GUARD(L"LoadTemplateFromFile")
}

void CDTMInformationDocumentImpl::Translate() {
    try {
        CTranslator().TranslateAttributeValues(m_document);
    }
    INFO_GUARD(L"Translate")
}

LONG CDTMInformationDocumentImpl::GetDeviceTypeCount() {
    try {
        return static_cast<LONG>(fdtdoc::SelectNodes(Root(), L"//fdt:DtmDeviceType").size());
    }
    INFO_GUARD(L"GetDeviceTypeCount")
}

bool CDTMInformationDocumentImpl::GetDeviceType(LONG index, CDeviceType& deviceType) {
    try {
        if (index < 0 || index >= GetDeviceTypeCount())
            return false;
        CComPtr<IXMLDOMNode> element =
            xmlcom::SelectSingleNode(Root(), L"//DtmDeviceTypes/fdt:DtmDeviceType[" +
                                                 CConversions::to_string(static_cast<int>(index)) + L"]");
        if (!element)
            return false;
        deviceType.Attach(m_document, element, m_context);
        return true;
    }
    INFO_GUARD(L"GetDeviceType")
}

bool CDTMInformationDocumentImpl::ContainsDeviceType(CDeviceType& deviceType) {
    const LONG count = GetDeviceTypeCount();
    for (LONG index = 0; index < count; ++index) {
        CDeviceType candidate;
        if (!GetDeviceType(index, candidate))
            continue;
        if (candidate.GetDtmDevTypeID() == deviceType.GetDtmDevTypeID() &&
            candidate.GetVerInfo_Name() == deviceType.GetVerInfo_Name())
            return true;
    }
    return false;
}
