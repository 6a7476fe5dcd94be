#include "DeviceModel/BrandingManager.h"

#include "common/BaseException.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/Paths.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/win32/Error.h"
#include "platform/win32/Folder.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"

namespace {

const wchar_t kDeviceTypeQuery[] = L"/DTMBrandingData/SupportedDeviceTypes/DeviceType[@name=";
const wchar_t kDtmInformationNamespace[] = L"x-schema:DTMInformationSchema.xml";

// A name that cannot be written as a query literal is refused rather than matched loosely.
std::wstring QuoteLiteral(const std::wstring& value) {
    if (std::optional<std::wstring> literal = QuoteXPathLiteral(value))
        return *literal;
    throw CBaseException(DTM_LOCATION(L"CBrandingManager::QuoteLiteral"), ERR_INVALID_ARGUMENT,
                         L"A name holds both quote characters: " + value);
}

std::wstring DeviceTypeQuery(const std::wstring& deviceTypeName) {
    return kDeviceTypeQuery + QuoteLiteral(deviceTypeName) + L"]";
}

// A missing node on the way is reported as the invalid pointer it would have been.
CComPtr<IXMLDOMNode> SelectMandatory(IXMLDOMNode* context, const std::wstring& query) {
    CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query);
    if (!node)
        xmlcom::ThrowPointer();
    return node;
}

CComPtr<IXMLDOMNode> DeepCopy(IXMLDOMNode* node) {
    CComPtr<IXMLDOMNode> copy;
    xmlcom::Check(node->cloneNode(VARIANT_TRUE, &copy), node);
    if (!copy)
        xmlcom::ThrowPointer();
    return copy;
}

CComPtr<IXMLDOMNode> Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> appended;
    xmlcom::Check(parent->appendChild(child, &appended), parent);
    if (!appended)
        xmlcom::ThrowPointer();
    return appended;
}

} // namespace

bool CBrandingManager::Initialize(const std::wstring& filePath) {
    try {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromFile(MakeAbsolutePath(filePath), false, GetNullNamespaceManager());
        if (document && xmlcom::SelectSingleNode(document, L"/DTMBrandingData"))
            m_document = document;
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::Initialize")
    return m_document != nullptr;
}

CComPtr<IXMLDOMNode> CBrandingManager::GetDTMInformation() const {
    CComPtr<IXMLDOMNode> information;
    if (!m_document)
        return information;
    try {
        information = DeepCopy(SelectMandatory(m_document, L"/DTMBrandingData/DTMInformationXML/FDT"));
        CComPtr<IXMLDOMNode> deviceTypes = xmlcom::SelectSingleNode(information, L"./DtmInfo/DtmDeviceTypes");
        if (!deviceTypes) {
            CComPtr<IXMLDOMNode> dtmInfo = SelectMandatory(information, L"./DtmInfo");
            CComPtr<IXMLDOMNode> created;
            CComBSTR name(L"DtmDeviceTypes");
            CComBSTR namespaceUri(kDtmInformationNamespace);
            xmlcom::Check(m_document->createNode(CComVariant(L"element"), name, namespaceUri, &created),
                          m_document.p);
            if (!created)
                xmlcom::ThrowPointer();
            deviceTypes = Append(dtmInfo, created);
        }
        CComPtr<IXMLDOMNodeList> supported;
        CComBSTR query(L"//SupportedDeviceTypes/DeviceType");
        xmlcom::Check(m_document->selectNodes(query, &supported), m_document.p);
        if (!supported)
            xmlcom::ThrowPointer();
        long count = 0;
        xmlcom::Check(supported->get_length(&count), supported.p);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> deviceType;
            xmlcom::Check(supported->get_item(i, &deviceType), supported.p);
            if (!deviceType)
                xmlcom::ThrowPointer();
            Append(deviceTypes,
                   DeepCopy(SelectMandatory(deviceType, L"./DeviceTypeInfoXML/fdt:DtmDeviceType")));
        }
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetDTMInformation")
    return information;
}

CComPtr<IXMLDOMNode> CBrandingManager::GetDeviceIdentInformation(const std::wstring& deviceTypeName,
                                                                 const std::wstring& protocolId) const {
    CComPtr<IXMLDOMNode> identification;
    if (!m_document)
        return identification;
    try {
        identification = xmlcom::SelectSingleNode(m_document, DeviceTypeQuery(deviceTypeName) +
                                                                  L"/DTMDeviceIdentInfoXML[@protocolId=" +
                                                                  QuoteLiteral(protocolId) + L"]/FDT");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetDeviceIdentInformation")
    return identification;
}

std::wstring CBrandingManager::GetCompanyLogoPath() const {
    std::wstring path;
    if (!m_document)
        return path;
    try {
        path = ReadPath(L"/DTMBrandingData/CompanyLogo");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetCompanyLogoPath")
    return path;
}

std::wstring CBrandingManager::GetDevicePicturePath(const std::wstring& deviceTypeName) const {
    std::wstring path;
    if (!m_document)
        return path;
    try {
        path = ReadPath(DeviceTypeQuery(deviceTypeName) + L"/DevicePicture");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetDevicePicturePath")
    return path;
}

std::wstring CBrandingManager::GetLargeDevicePicturePath(const std::wstring& deviceTypeName) const {
    std::wstring path;
    if (!m_document)
        return path;
    try {
        path = ReadPath(deviceTypeName.empty() ? std::wstring(L"//LargeDevicePicture")
                                               : DeviceTypeQuery(deviceTypeName) + L"/LargeDevicePicture");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetLargeDevicePicturePath")
    return path;
}

std::wstring CBrandingManager::GetDeviceIconPath(const std::wstring& deviceTypeName) const {
    std::wstring path;
    if (!m_document)
        return path;
    try {
        path = ReadPath(DeviceTypeQuery(deviceTypeName) + L"/DeviceIcon");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetDeviceIconPath")
    return path;
}

std::wstring CBrandingManager::GetAboutFilePath() const {
    std::wstring path;
    if (!m_document)
        return path;
    try {
        path = ReadPath(L"/DTMBrandingData/AboutFile");
    }
    DTM_CATCH_AND_LOG(L"CBrandingManager::GetAboutFilePath")
    return path;
}

std::wstring CBrandingManager::ReadPath(const std::wstring& query) const {
    return MakeAbsolutePath(CXMLUtilities::GetAttributeValue(m_document, query, L"path", true));
}

std::wstring GetModuleDirectory() {
    return GetModuleDirectory(win32::ThisModule());
}

std::wstring MakeAbsolutePath(const std::wstring& path) {
    try {
        // A rooted path ("/..." or "\...", the form the platform hands back) is as absolute here as
        // one with a drive.
        if (CStringUtilities::Contains(path, L":\\") || win32::IsAbsolutePath(path))
            return path;
        return JoinPath(GetModuleDirectory(), path);
    } catch (...) {
        return path;
    }
}

bool CreateDirectoryPath(const std::wstring& folder) {
    try {
        return SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) == ERROR_SUCCESS;
    } catch (...) {
        return false;
    }
}

std::wstring GetAppDataFolder() {
    try {
        wchar_t folder[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
            return std::wstring();
        return folder;
    } catch (...) {
        return std::wstring();
    }
}
