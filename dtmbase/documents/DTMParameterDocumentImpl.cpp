#include "dtmbase/documents/DTMParameterDocumentImpl.h"

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/Logger.h"
#include "common/NamespaceManager.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/Translator.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/XmlEscape.h"
#include "dtmbase/documents/BusInformation.h"
#include "dtmbase/documents/DeviceType.h"
#include "dtmbase/documents/DocumentXml.h"
#include "fdtenums/FdtEnums.h"
#include "platform/fdt/FdtDtm.h"

#include <optional>

using xmlcom::Check;

namespace {

const wchar_t kTemplate[] =
    L"<?xml version='1.0' ?>\n<FDT xmlns='x-schema:DTMParameterSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'\n fdt:storageState='persistent' fdt:dataSetState='default' "
    L">\n<fdt:DtmDeviceType>\n</fdt:DtmDeviceType>\n<DtmDevice fdt:tag=''>\n</DtmDevice>\n</FDT>\n";

const wchar_t kTagPath[] = L"//FDT/DtmDevice/@fdt:tag";
const wchar_t kStorageStatePath[] = L"//FDT/@fdt:storageState";
const wchar_t kDataSetStatePath[] = L"//FDT/@fdt:dataSetState";
const wchar_t kModifiedInDevicePath[] = L"//FDT/@fdt:modifiedInDevice";

std::wstring Location(const wchar_t* operation) {
    return std::wstring(L"CDTMParameterDocumentImpl::") + operation;
}

void RemoveFirst(IXMLDOMNode* context, const std::wstring& query) {
    if (CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(context, query))
        CXMLUtilities::RemoveXMLElement(node);
}

void Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
    CComPtr<IXMLDOMNode> appended;
    Check(parent->appendChild(child, &appended), parent);
}

} // namespace

void CDTMParameterDocumentImpl::Initialize(IParameterDocumentContext* context, const std::wstring& xml) {
    m_context = context;
    LoadTemplate(xml.empty() ? std::wstring(kTemplate) : xml);
}

void CDTMParameterDocumentImpl::LoadTemplate(const std::wstring& xml) {
    try {
        m_document = nullptr;
        m_document = GetXMLLoader().LoadFromString(xml, false, GetNullNamespaceManager());
        Translate();
    }
    DTM_CATCH_AND_CONVERT(Location(L"LoadTemplate"))
}

void CDTMParameterDocumentImpl::LoadTemplateFromFile(const std::wstring& path) {
    try {
        m_document = nullptr;
        m_document = GetXMLLoader().LoadFromFile(path, false, GetNullNamespaceManager());
        Translate();
    }
    DTM_CATCH_AND_CONVERT(Location(L"LoadTemplateFromFile"))
}

void CDTMParameterDocumentImpl::Translate() {
    try {
        CTranslator().TranslateAttributeValues(m_document);
    }
    DTM_CATCH_AND_CONVERT(Location(L"Translate"))
}

std::wstring CDTMParameterDocumentImpl::GetParameters() {
    try {
        FillTemplate();
        return GetXML();
    }
    DTM_CATCH_AND_CONVERT(Location(L"GetParameters"))
}

void CDTMParameterDocumentImpl::FillTemplate() {
    if (!m_context)
        return;
    try {
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, L"", DTM_LOCATION(Location(L"FillTemplate")), L"", L"");
        RequireDocument(L"FillTemplate");
        FillTag();
        FillStorageState();
        FillDataSetState();
        FillDeviceType();
        FillChannels();
        IDTMStatus* status = m_context->GetDTMBase()->GetStatus();
        if (status && status->GetFdtVersion() >= 1)
            FillModifiedInDevice();
        m_context->Callback_FillParameterDocument(*this);
    }
    DTM_CATCH_AND_CONVERT(Location(L"FillTemplate"))
}

void CDTMParameterDocumentImpl::FillTag() {
    try {
        CXMLUtilities::SetNodeValue(m_document, kTagPath, m_context->Callback_GetTag());
    }
    DTM_CATCH_AND_CONVERT(Location(L"FillTag"))
}

void CDTMParameterDocumentImpl::FillStorageState() {
    try {
        CXMLUtilities::SetNodeValue(m_document, kStorageStatePath,
                                    m_context->IsDataSetDirty() ? L"transient" : L"persistent");
    }
    DTM_CATCH_AND_CONVERT(Location(L"FillStorageState"))
}

void CDTMParameterDocumentImpl::FillDataSetState() {
    IDTMStatus* status = m_context->GetDTMBase()->GetStatus();
    SetDataSetState(status ? status->GetDataSetState() : 0);
}

void CDTMParameterDocumentImpl::FillModifiedInDevice() {
    SetModifiedInDevice(m_context->GetDTMBase()->GetStatus()->IsModifiedInDevice());
}

void CDTMParameterDocumentImpl::FillDeviceType() {
    try {
        CDeviceType* deviceType = m_context->GetDTMBase()->GetDeviceType();
        if (!deviceType)
            throw CBaseException(DTM_LOCATION(Location(L"FillDeviceType")), ERR_CLASS_NOT_INITIALIZED, L"");
        CComPtr<IXMLDOMNode> copy = deviceType->GetNode();
        RemoveFirst(m_document, L"//fdt:DtmDeviceType");
        CXMLUtilities::InsertNodeAt(m_document, L"//FDT", copy, false, true);
    }
    DTM_CATCH_AND_CONVERT(Location(L"FillDeviceType"))
}

void CDTMParameterDocumentImpl::FillChannels() {
    try {
        RemoveFirst(m_document, L"//DtmDevice/fdt:ChannelReferences");
        IChannelAdministration* channels = m_context->GetDTMBase()->GetChannelAdministration();
        IChannelDictionary* dictionary = channels ? channels->GetChannelDictionary() : nullptr;
        const LONG count = dictionary ? dictionary->GetCount() : 0;
        if (count == 0)
            return;
        CComPtr<IXMLDOMNode> internalTopology = xmlcom::SelectSingleNode(m_document, L"//InternalTopology");
        CComPtr<IXMLDOMElement> references;
        for (LONG position = 1; position <= count; ++position) {
            CComPtr<IFdtChannel> channel = dictionary->GetItem(position);
            if (!channel)
                continue;
            CComBSTR path;
            Check(channel->GetChannelPath(&path), channel.p);
            const std::wstring id = CStringUtilities::SubstringAfterLast(path.str(), L"/");
            if (internalTopology) {
                // An id holding both quote kinds has no literal and matches nothing.
                const std::optional<std::wstring> literal = QuoteXPathLiteral(id);
                if (literal && xmlcom::SelectSingleNode(internalTopology,
                                                        L"//fdt:ChannelReference[@idref=" + *literal + L"]"))
                    continue;
            }
            if (!references) {
                references = NewElement(L"fdt:ChannelReferences");
                CXMLUtilities::InsertNodeAt(m_document, L"//DtmDevice", references, false, true);
            }
            CComPtr<IXMLDOMElement> reference = NewElement(L"fdt:ChannelReference");
            CXMLUtilities::SetAttributeValue(reference, L".", L"idref", id);
            FillChannelInformation(channel, reference);
            Append(references, reference);
        }
    }
    DTM_CATCH_AND_CONVERT(Location(L"FillChannels"))
}

void CDTMParameterDocumentImpl::FillChannelInformation(IUnknown* channel, IXMLDOMElement* reference) {
    CComPtr<IChannelConfiguration> configuration;
    if (FAILED(channel->QueryInterface(&configuration)) || !configuration)
        return;
    ULONG flags = 0;
    Check(configuration->GetChannelFlags(&flags), configuration.p);
    CComBSTR protocols;
    configuration->GetSupportedProtocolsXML(&protocols);
    if (protocols.Length() == 0)
        return;
    CComPtr<IXMLDOMElement> information = NewElement(L"fdt:ChannelInformation");
    CXMLUtilities::InsertNode(reference, information, false, true);
    CComPtr<IXMLDOMDocument2> protocolDocument =
        GetXMLLoader().LoadFromString(protocols.str(), true, GetNullNamespaceManager());
    const std::vector<CComPtr<IXMLDOMNode>> categories =
        fdtdoc::SelectNodes(protocolDocument, L"//fdt:BusCategory");
    if (!categories.empty()) {
        CComPtr<IXMLDOMElement> busCategories = NewElement(L"fdt:BusCategories");
        CXMLUtilities::InsertNode(information, busCategories, false, true);
        for (const auto& category : categories) {
            CComPtr<IXMLDOMElement> copy = NewElement(L"fdt:BusCategory");
            CXMLUtilities::SetAttributeValue(
                copy, L".", L"busCategory",
                CXMLUtilities::GetAttributeValue(category, L".", L"busCategory", false));
            Append(busCategories, copy);
        }
    }
    CComPtr<IXMLDOMElement> modes = NewElement(L"fdt:ChannelModes");
    const std::pair<ULONG, const wchar_t*> kModes[] = {
        {0x1, L"communication"}, {0x2, L"moduleSlot"}, {0x4, L"processValue"}};
    for (const auto& [bit, name] : kModes) {
        if ((flags & bit) == 0)
            continue;
        CComPtr<IXMLDOMElement> mode = NewElement(L"fdt:ChannelMode");
        CXMLUtilities::SetAttributeValue(mode, L".", L"channelMode", name);
        Append(modes, mode);
    }
    Append(information, modes);
}

void CDTMParameterDocumentImpl::SetDataSetState(LONG state) {
    RequireDocument(L"SetDataSetState");
    CXMLUtilities::SetNodeValue(m_document, kDataSetStatePath, fdtenums::DataSetStateToString(state));
}

LONG CDTMParameterDocumentImpl::GetDataSetState() {
    RequireDocument(L"GetDataSetState");
    int state = 0;
    fdtenums::StringToDataSetState(CXMLUtilities::GetNodeValue(m_document, kDataSetStatePath, false), state);
    return state;
}

std::wstring CDTMParameterDocumentImpl::GetTag() {
    RequireDocument(L"GetTag");
    return CXMLUtilities::GetNodeValue(m_document, kTagPath, false);
}

void CDTMParameterDocumentImpl::SetTag(const std::wstring& tag) {
    RequireDocument(L"SetTag");
    CXMLUtilities::SetNodeValue(m_document, kTagPath, tag);
}

std::wstring CDTMParameterDocumentImpl::GetXML() {
    return m_document ? fdtdoc::NodeXml(m_document) : std::wstring();
}

void CDTMParameterDocumentImpl::SetBusInformation(const CBusInformation& busInformation) {
    RequireDocument(L"SetBusInformation");
    CComPtr<IXMLDOMNode> copy = busInformation.GetClonedNode();
    RemoveFirst(m_document, L"//BusInformation");
    CComPtr<IXMLDOMNode> device = xmlcom::SelectSingleNode(m_document, L"//DtmDevice");
    if (!device)
        throw CBaseException(DTM_LOCATION(Location(L"SetBusInformation")), ERR_CLASS_NOT_INITIALIZED, L"");
    CXMLUtilities::InsertChildAfterLeading(device, copy, {L"fdt:ChannelReferences"});
}

void CDTMParameterDocumentImpl::GetBusInformation(CBusInformation& busInformation) {
    RequireDocument(L"GetBusInformation");
    busInformation.Parse(GetXML());
}

CComPtr<IXMLDOMDocument> CDTMParameterDocumentImpl::GetDocument() {
    return CComPtr<IXMLDOMDocument>(m_document.p);
}

bool CDTMParameterDocumentImpl::HasExportedVariables() {
    RequireDocument(L"HasExportedVariables");
    return xmlcom::SelectSingleNode(m_document, L"/FDT/DtmDevice/ExportedVariables") != nullptr;
}

void CDTMParameterDocumentImpl::SetModifiedInDevice(bool modified) {
    RequireDocument(L"SetModifiedInDevice");
    CXMLUtilities::SetAttributeValue(m_document, L"//FDT", L"fdt:modifiedInDevice", modified ? L"1" : L"0");
}

bool CDTMParameterDocumentImpl::GetModifiedInDevice() {
    RequireDocument(L"GetModifiedInDevice");
    return CConversions::to_bool(CXMLUtilities::GetNodeValue(m_document, kModifiedInDevicePath, false));
}

void CDTMParameterDocumentImpl::RequireDocument(const wchar_t* operation) const {
    if (!m_document)
        throw CBaseException(DTM_LOCATION(Location(operation)), ERR_CLASS_NOT_INITIALIZED, L"");
}

CComPtr<IXMLDOMElement> CDTMParameterDocumentImpl::NewElement(const std::wstring& name) const {
    return fdtdoc::NewElement(m_document, name, fdtdoc::kDataTypesNamespace);
}
