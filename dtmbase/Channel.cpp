#include "dtmbase/Channel.h"

#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/BaseException.h"
#include "common/Conversions.h"
#include "common/ExceptionGuards.h"
#include "common/Paths.h"
#include "common/Services.h"
#include "common/StringUtilities.h"
#include "common/XMLComHelpers.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/EntryPoint.h"
#include "dtmbase/communication/DTMProxy.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DtmDeviceList.h"
#include "fdtenums/FdtEnums.h"
#include "platform/com/ComUtil.h"

namespace {

constexpr HRESULT ResultOf(USHORT code) {
    return static_cast<HRESULT>(0x80040000u | code);
}
constexpr HRESULT kNotInitialized = ResultOf(ERR_CLASS_NOT_INITIALIZED);
constexpr HRESULT kProtected = ResultOf(ERR_CHANNEL_PROTECTED);
constexpr HRESULT kInvalidXml = ResultOf(ERR_INVALID_XML_FORMAT);

constexpr wchar_t kDefaultParameters[] =
    L"<?xml version='1.0'?>\n"
    L"<FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>\n"
    L"\t<FDTChannelType>\n"
    L"\t\t<fdt:VersionInformation name=''/>\n"
    L"\t</FDTChannelType>\n"
    L"\t<FDTBasicChannel fdt:tag='CHANNEL_TAG' fdt:id='CHANNEL_ID'/>\n"
    L"</FDT>";

constexpr wchar_t kProtocolsTemplate[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMProtocolsSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:BusCategories></fdt:BusCategories></FDT>";

constexpr wchar_t kFailSafeData[] = L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTFailSafeDataSchema.xml' "
                                    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'/>";

// The channel's operations in the DTM's table of FDT operations.
enum : LONG {
    OP_CHANNEL = 27,
    OP_ON_ADD_CHILD = 29,
    OP_ON_REMOVE_CHILD = 30,
    OP_SUB_TOPOLOGY_SCAN = 31,
    OP_VALIDATE_ADD_CHILD = 32,
    OP_VALIDATE_REMOVE_CHILD = 33,
    OP_ABORT = 34,
    OP_CONNECT = 35,
    OP_DISCONNECT = 36,
    OP_TRANSACTION = 37,
    OP_SUPPORTED_PROTOCOLS = 38,
    OP_FUNCTION_BLOCK_DATA = 42,
    OP_CHILDREN_ADDRESSES = 48,
    OP_SCAN = 49,
    OP_CANCEL_ACTION = 50,
};

const wchar_t* const kTag = L"tag";
const wchar_t* const kProtection = L"protectedByChannelAssignment";
const wchar_t* const kFrameApplicationTag = L"frameApplicationTag";

CComPtr<IXMLDOMDocument2> Load(const std::wstring& xml, bool validate) {
    return GetXMLLoader().LoadFromString(xml, validate, CNullNamespaceManager());
}

std::wstring XmlOf(IXMLDOMNode* node) {
    CComBSTR xml;
    xmlcom::Check(node->get_xml(&xml), node);
    return xml.str();
}

// Hands a text out through an out argument; the caller has checked the pointer.
HRESULT Out(BSTR* out, const std::wstring& value) {
    *out = com::AllocBstr(value);
    return S_OK;
}

} // namespace

CChannel::CChannel()
    : m_parameterDocument(CreateDefaultParameterDocument()),
      m_protocolsDocument(Load(kProtocolsTemplate, false)) {}

void CChannel::Initialize(ULONG flags, IDTMBase* dtmObject, IChannelDataSet* dataSet,
                          IChannelCommunication* communication, IChannelTopology* topology, LONG context) {
    m_flags = flags;
    m_dtmObject = dtmObject;
    m_dataSet = dataSet;
    m_communication = communication;
    m_topology = topology;
    m_context = context;
}

HRESULT CChannel::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    const bool topology = (m_flags & FLAG_TOPOLOGY) != 0;
    const bool communication = (m_flags & (FLAG_TOPOLOGY | FLAG_COMMUNICATION)) != 0;
    if (riid == IID_IUnknown || riid == IID_IDispatch)
        *ppv = static_cast<IDispatch*>(static_cast<IChannelConfiguration*>(this));
    else if (riid == IID_IChannelConfiguration)
        *ppv = static_cast<IChannelConfiguration*>(this);
    else if (riid == IID_IFdtChannel)
        *ppv = static_cast<IFdtChannel*>(this);
    else if (riid == IID_IFdtCommunication && communication)
        *ppv = static_cast<IFdtCommunication*>(this);
    else if (riid == IID_IFdtChannelScan && topology)
        *ppv = static_cast<IFdtChannelScan*>(this);
    else if (riid == IID_IFdtChannelSubTopology && topology)
        *ppv = static_cast<IFdtChannelSubTopology*>(this);
    else if (riid == IID_IFdtChannelSubTopology2 && topology)
        *ppv = static_cast<IFdtChannelSubTopology2*>(this);
    else if (riid == IID_IFdtFunctionBlockData && communication)
        *ppv = static_cast<IFdtFunctionBlockData*>(this);
    if (!*ppv)
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

// ---- IChannelConfiguration

HRESULT CChannel::SetParameterXML(BSTR xmlDocument) {
    if (m_channelId.empty())
        return kNotInitialized;
    if (IsProtected())
        return kProtected;
    const bool done = Entry(L"CChannel::SetParameterXML").Logged(CEntryPoint::kNoStateCheck, [&] {
        CComPtr<IXMLDOMDocument2> document = ValidateChannelParameters(com::BstrText(xmlDocument), false);
        // Properties first: a value that does not convert then leaves the document as it was.
        StoreChannelProperties(document);
        m_parameterDocument = document;
    });
    return done ? S_OK : kInvalidXml;
}

HRESULT CChannel::GetParameterXML(BSTR* xmlDocument) {
    if (!xmlDocument)
        return E_POINTER;
    *xmlDocument = nullptr;
    if (m_channelId.empty())
        return kNotInitialized;
    Entry(L"CChannel::GetParameterXML").Logged(CEntryPoint::kNoStateCheck, [&] {
        RefreshParameterDocument();
        Out(xmlDocument, XmlOf(m_parameterDocument));
    });
    return S_OK;
}

HRESULT CChannel::IsChannelProtected(VARIANT_BOOL* isProtected) {
    return Entry(L"CChannel::IsChannelProtected")
        .Filled(isProtected, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            if ((m_flags & FLAG_PROTECTION) &&
                CConversions::to_bool(VariantToText(Repository().GetItem(GetPropertyKey(kProtection)))))
                *isProtected = VARIANT_TRUE;
        });
}

HRESULT CChannel::GetChannelFlags(ULONG* flags) {
    if (!flags)
        return E_POINTER;
    *flags = m_flags;
    return S_OK;
}

HRESULT CChannel::GetChannelId(BSTR* channelId) {
    return Entry(L"CChannel::GetChannelId").Text(channelId, CEntryPoint::kNoStateCheck, [&] {
        return m_channelId;
    });
}

HRESULT CChannel::SetChannelId(BSTR channelId) {
    Entry(L"CChannel::SetChannelId").Logged(CEntryPoint::kNoStateCheck, [&] {
        const std::wstring id = com::BstrText(channelId);
        if (id == m_channelId)
            return;
        if (!m_channelId.empty()) {
            LogWarning(L"CChannel::SetChannelId", L"Channel ID ignored. Already set!", id);
            return;
        }
        CXMLUtilities::SetNodeValue(m_parameterDocument, m_idPath, id);
        m_channelId = CXMLUtilities::GetNodeValue(m_parameterDocument, m_idPath, false);
        // A data set loaded before the channels were created holds their properties already.
        StoreChannelProperties(m_parameterDocument, true);
    });
    return S_OK;
}

HRESULT CChannel::GetChannelTag(BSTR* tag) {
    return Entry(L"CChannel::GetChannelTag").Text(tag, CEntryPoint::kNoStateCheck, [&] {
        return VariantToText(Repository().GetItem(GetPropertyKey(kTag)));
    });
}

HRESULT CChannel::SetChannelTag(BSTR tag) {
    // Child DTMs hold this interface too: they must not get past the rules of the parameter document.
    if (IsProtected())
        return kProtected;
    const bool done = Entry(L"CChannel::SetChannelTag").Logged(CEntryPoint::kNoStateCheck, [&] {
        CheckTag(com::BstrText(tag));
        Repository().SetItem(GetPropertyKey(kTag), CComVariant(com::BstrText(tag)));
    });
    return done ? S_OK : kInvalidXml;
}

HRESULT CChannel::GetSupportedProtocolsXML(BSTR* protocols) {
    if (!protocols)
        return E_POINTER;
    *protocols = nullptr;
    bool empty = false;
    std::wstring result;
    Entry(L"CChannel::GetSupportedProtocolsXML").Logged(CEntryPoint::kNoStateCheck, [&] {
        if (!xmlcom::SelectSingleNode(m_protocolsDocument, L"//fdt:BusCategory")) {
            empty = true;
            return;
        }
        result = XmlOf(m_protocolsDocument);
        GetXMLLoader().Validate(L"CChannel::GetSupportedProtocolsXML", result, true);
    });
    if (empty)
        return kNotInitialized;
    return Out(protocols, result);
}

HRESULT CChannel::AddSupportedProtocol(BSTR protocolId, BSTR protocolName) {
    Entry(L"CChannel::AddSupportedProtocol").Logged(CEntryPoint::kNoStateCheck, [&] {
        CComPtr<IXMLDOMElement> category;
        xmlcom::Check(m_protocolsDocument->createElement(CComBSTR(L"fdt:BusCategory"), &category),
                      m_protocolsDocument.p);
        xmlcom::Check(
            category->setAttribute(CComBSTR(L"busCategory"), CComVariant(com::BstrText(protocolId))),
            category.p);
        xmlcom::Check(
            category->setAttribute(CComBSTR(L"busCategoryName"), CComVariant(com::BstrText(protocolName))),
            category.p);
        CComPtr<IXMLDOMElement> entry;
        xmlcom::Check(m_protocolsDocument->createElement(CComBSTR(L"fdt:CommunicationTypeEntry"), &entry),
                      m_protocolsDocument.p);
        xmlcom::Check(entry->setAttribute(CComBSTR(L"communicationType"),
                                          CComVariant(fdtenums::CommunicationTypeToString(0))),
                      entry.p);
        CComPtr<IXMLDOMNode> added;
        xmlcom::Check(category->appendChild(entry, &added), category.p);
        CComPtr<IXMLDOMNode> categories =
            xmlcom::SelectSingleNode(m_protocolsDocument, L"//fdt:BusCategories");
        if (!categories)
            throw CBaseException(DTM_LOCATION(L"CChannel::AddSupportedProtocol"), ERR_CLASS_NOT_INITIALIZED,
                                 L"fdt:BusCategories");
        added.Release();
        xmlcom::Check(categories->appendChild(category, &added), categories.p);
    });
    return S_OK;
}

// ---- IFdtChannel

HRESULT CChannel::GetChannelPath(BSTR* channelPath) {
    return Entry(L"CChannel::GetChannelPath").Text(channelPath, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_CHANNEL);
        return JoinUrlPath(m_dtmObject->GetStatus()->GetSystemTag(), m_channelId);
    });
}

HRESULT CChannel::GetChannelParameters(BSTR, BSTR protocolId, BSTR* xmlDocument) {
    return Entry(L"CChannel::GetChannelParameters").Text(xmlDocument, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_CHANNEL);
        const std::wstring protocol = com::BstrText(protocolId);
        std::wstring result;
        if (m_topology)
            result = m_topology->GetChannelParameters(m_channelId, protocol);
        if (CStringUtilities::Equals(protocol, L"UNSUPPORTED", true))
            return std::wstring();
        if (!result.empty())
            return result;
        if (IsProtocolSupported(protocol)) {
            CComBSTR own;
            GetParameterXML(&own);
            return own.str();
        }
        CComPtr<IXMLDOMDocument2> document = CreateDefaultParameterDocument();
        LoadChannelProperties(document);
        CXMLUtilities::SetNodeValue(document, m_idPath, m_channelId);
        LogWarning(L"CChannel::GetChannelParameters",
                   L"Protocol is not supported. Did you forget to call AddSupportedProtocol()?", protocol);
        return XmlOf(document);
    });
}

HRESULT CChannel::SetChannelParameters(BSTR, BSTR protocolId, BSTR xmlDocument, VARIANT_BOOL* result) {
    const wchar_t* const logName = L"CChannel::SetChannelParameters";
    CEntryPoint entry = Entry(logName);
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    bool locked = false;
    entry.Logged(CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_CHANNEL);
        if (!m_dataSet || !m_dataSet->LockDataSet())
            throw CBaseException(DTM_LOCATION(logName), ERR_DATASET_CANNOT_BE_LOCKED, L"");
        locked = true;
        const std::wstring xml = com::BstrText(xmlDocument);
        const std::wstring protocol = com::BstrText(protocolId);
        CComPtr<IXMLDOMDocument2> document = ValidateChannelParameters(xml, true);
        if (CXMLUtilities::GetNodeValue(document, m_idPath, false) != m_channelId)
            throw CBaseException(DTM_LOCATION(logName), ERR_INVALID_XML_FORMAT, xml);
        // The protocol before the handler: it must not apply what is then reported as refused.
        if (!IsProtocolSupported(protocol))
            throw CBaseException(DTM_LOCATION(logName), ERR_PROTOCOL_NOT_SUPPORTED, protocol);
        if (m_topology && !m_topology->SetChannelParameters(m_channelId, protocol, xml))
            throw CBaseException(DTM_LOCATION(logName), ERR_CHANNEL_PARAMETERS_NOT_ACCEPTED, m_channelId);
        StoreChannelProperties(document);
        m_dataSet->SignalSaveRequest();
        *result = VARIANT_TRUE;
    });
    if (locked)
        entry.Logged(CEntryPoint::kNoStateCheck, [&] { m_dataSet->UnlockDataSet(); });
    if (*result != VARIANT_TRUE)
        entry.Logged(CEntryPoint::kNoStateCheck, [&] {
            if (m_dtmObject && m_dtmObject->GetNotification())
                m_dtmObject->GetNotification()->SignalError(
                    CBaseException(L"", ERR_CHANNEL_PARAMETERS_NOT_ACCEPTED, L"").GetDescription());
        });
    return S_OK;
}

// ---- IFdtCommunication

HRESULT CChannel::Abort(BSTR communicationReference) {
    Entry(L"CChannel::Abort").Logged(CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_ABORT);
        Communication(L"").Abort(communicationReference, m_context);
    });
    return S_OK;
}

HRESULT CChannel::ConnectRequest(IFdtCommunicationEvents* callBack, BSTR invokeId, BSTR protocolId,
                                 BSTR request, VARIANT_BOOL* accepted) {
    return Entry(L"CChannel::ConnectRequest")
        .Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            VerifyCondition(OP_CONNECT);
            IChannelCommunication& communication = Communication(com::BstrText(invokeId));
            if (!IsProtocolSupported(com::BstrText(protocolId)))
                throw CBaseException(DTM_LOCATION(L"CChannel::ConnectRequest"), ERR_PROTOCOL_NOT_SUPPORTED,
                                     com::BstrText(invokeId));
            communication.ConnectRequest(callBack, invokeId, protocolId, request, accepted, m_context);
        });
}

HRESULT CChannel::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) {
    return Entry(L"CChannel::DisconnectRequest")
        .Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            VerifyCondition(OP_DISCONNECT);
            Communication(L"").DisconnectRequest(invokeId, request, accepted, m_context);
        });
}

HRESULT CChannel::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) {
    return Entry(L"CChannel::TransactionRequest")
        .Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            VerifyCondition(OP_TRANSACTION);
            Communication(L"").TransactionRequest(invokeId, request, accepted, m_context);
        });
}

HRESULT CChannel::GetSupportedProtocols(BSTR* protocols) {
    if (!protocols)
        return E_POINTER;
    *protocols = nullptr;
    Entry(L"CChannel::GetSupportedProtocols").Logged(CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_SUPPORTED_PROTOCOLS);
        GetSupportedProtocolsXML(protocols);
    });
    if (!*protocols)
        *protocols = SysAllocString(L"");
    return S_OK;
}

// A channel serves no sequences.
HRESULT CChannel::SequenceBegin(BSTR, VARIANT_BOOL* accepted) {
    if (!accepted)
        return E_POINTER;
    *accepted = VARIANT_FALSE;
    return S_OK;
}

HRESULT CChannel::SequenceStart(BSTR invokeId, VARIANT_BOOL* accepted) {
    return SequenceBegin(invokeId, accepted);
}

HRESULT CChannel::SequenceEnd(BSTR invokeId, VARIANT_BOOL* accepted) {
    return SequenceBegin(invokeId, accepted);
}

// ---- IFdtChannelScan

HRESULT CChannel::ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted) {
    return Entry(L"CChannel::ScanRequest").Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_SCAN);
        Communication(com::BstrText(invokeId)).ScanRequest(invokeId, protocolId, accepted, m_context);
    });
}

HRESULT CChannel::CancelAction(BSTR invokeId, VARIANT_BOOL* accepted) {
    return Entry(L"").Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_CANCEL_ACTION);
        Communication(L"").CancelAction(invokeId, accepted, m_context);
    });
}

// ---- IFdtChannelSubTopology

HRESULT CChannel::ScanRequest(BSTR invokeId, VARIANT_BOOL* accepted) {
    return Entry(L"CChannel::ScanRequest").Filled(accepted, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_SUB_TOPOLOGY_SCAN);
        Communication(L"").SubTopologyScanRequest(invokeId, accepted, m_context);
    });
}

HRESULT CChannel::ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* allowed) {
    const wchar_t* const logName = L"CChannel::ValidateAddChild";
    return Entry(logName).Filled(allowed, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_VALIDATE_ADD_CHILD);
        // The proxy releases the child on every way out of this block.
        CDTMProxy child(m_dtmObject->GetContainerServices(), com::BstrText(childSystemTag));
        child.LoadDTM();
        CDTMParameterDocumentImpl parameters;
        child.GetBusInformation(parameters);
        if (!RequiresSupportedProtocol(parameters.GetDocument()))
            throw CBaseException(DTM_LOCATION(logName), ERR_PROTOCOL_NOT_SUPPORTED, L"");
        if (m_topology && m_topology->ValidateChild(m_channelId, child, true))
            *allowed = VARIANT_TRUE;
    });
}

HRESULT CChannel::ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* allowed) {
    return Entry(L"CChannel::ValidateRemoveChild")
        .Filled(allowed, VARIANT_FALSE, CEntryPoint::kNoStateCheck, [&] {
            VerifyCondition(OP_VALIDATE_REMOVE_CHILD);
            CDTMProxy child(m_dtmObject->GetContainerServices(), com::BstrText(childSystemTag));
            if (m_topology && m_topology->ValidateChild(m_channelId, child, false))
                *allowed = VARIANT_TRUE;
        });
}

HRESULT CChannel::OnAddChild(BSTR childSystemTag) {
    return NotifyChildChanged(L"CChannel::OnAddChild", OP_ON_ADD_CHILD, childSystemTag, true);
}

HRESULT CChannel::OnRemoveChild(BSTR childSystemTag) {
    return NotifyChildChanged(L"CChannel::OnRemoveChild", OP_ON_REMOVE_CHILD, childSystemTag, false);
}

HRESULT CChannel::NotifyChildChanged(const wchar_t* logName, LONG operation, BSTR childSystemTag,
                                     bool added) {
    Entry(logName).Logged(CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(operation);
        CDTMProxy child(m_dtmObject->GetContainerServices(), com::BstrText(childSystemTag));
        if (m_topology)
            m_topology->OnChildChanged(m_channelId, child, added);
    });
    return S_OK;
}

// ---- IFdtChannelSubTopology2

HRESULT CChannel::SetChildrenAddresses(BSTR deviceList, BSTR* changedDeviceList) {
    const wchar_t* const logName = L"CChannel::SetChildrenAdresses";
    return Entry(logName).Text(changedDeviceList, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_CHILDREN_ADDRESSES);
        if (!m_topology)
            throw CBaseException(DTM_LOCATION(logName), ERR_CLASS_NOT_INITIALIZED, L"");
        CDtmDeviceList devices;
        devices.LoadFromXML(com::BstrText(deviceList));
        m_topology->SetChildrenAddresses(m_channelId, devices);
        const std::wstring changed = devices.GetXML();
        GetXMLLoader().Validate(logName, changed, true);
        return changed;
    });
}

// ---- IFdtFunctionBlockData

HRESULT CChannel::HasFunctionBlockData(BSTR, VARIANT_BOOL* available) {
    return Entry(L"").Filled(available, VARIANT_FALSE, CEntryPoint::kNoStateCheck,
                             [&] { VerifyCondition(OP_FUNCTION_BLOCK_DATA); });
}

HRESULT CChannel::GetFailSafeData(BSTR, BSTR* failSafeData) {
    return Entry(L"").Filled(failSafeData, nullptr, CEntryPoint::kNoStateCheck, [&] {
        VerifyCondition(OP_FUNCTION_BLOCK_DATA);
        Out(failSafeData, kFailSafeData);
    });
}

// ---- internals

CEntryPoint CChannel::Entry(const wchar_t* logName) {
    return CEntryPoint(CEntryPoint::kUnchecked, LogCategory(), logName, DTM_SOURCE_FILE, __LINE__);
}

std::wstring CChannel::LogCategory() {
    try {
        IDTMStatus* status = m_dtmObject ? m_dtmObject->GetStatus() : nullptr;
        return status ? status->GetTag() : std::wstring();
    } catch (...) {
        return std::wstring();
    }
}

void CChannel::LogWarning(const wchar_t* logName, const std::wstring& message, const std::wstring& details) {
    GetLogger().Log(LOG_LEVEL_WARNING, LogCategory(), DTM_LOCATION(logName), message, details);
}

void CChannel::VerifyCondition(LONG operation) {
    IDTMStatus* status = m_dtmObject ? m_dtmObject->GetStatus() : nullptr;
    if (!status)
        throw CBaseException(DTM_LOCATION(L"CChannel::VerifyCondition"), ERR_CLASS_NOT_INITIALIZED, L"");
    status->VerifyCondition(operation);
}

IChannelCommunication& CChannel::Communication(const std::wstring& message) {
    if (!m_communication)
        throw CBaseException(DTM_LOCATION(L"CChannel::Communication"), ERR_CLASS_NOT_INITIALIZED, message);
    return *m_communication;
}

IRepository& CChannel::Repository() {
    if (!m_dataSet)
        throw CBaseException(DTM_LOCATION(L"CChannel::Repository"), ERR_CLASS_NOT_INITIALIZED, L"");
    return m_dataSet->GetRepository();
}

bool CChannel::IsProtected() {
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    IsChannelProtected(&isProtected);
    return isProtected == VARIANT_TRUE;
}

bool CChannel::IsProtocolSupported(const std::wstring& protocolId) {
    CComBSTR protocols;
    GetSupportedProtocolsXML(&protocols);
    CComPtr<IXMLDOMDocument2> document = Load(protocols.str(), true);
    if (!document)
        throw CBaseException(DTM_LOCATION(L"CChannel::IsProtocolSupported"), ERR_INVALID_XML_FORMAT, L"");
    CComPtr<IXMLDOMNodeList> categories;
    xmlcom::Check(document->selectNodes(CComBSTR(L"//@busCategory"), &categories), document.p);
    long count = 0;
    xmlcom::Check(categories->get_length(&count), categories.p);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> category;
        xmlcom::Check(categories->get_item(i, &category), categories.p);
        if (CStringUtilities::Equals(xmlcom::NodeValueText(category), protocolId, true))
            return true;
    }
    return false;
}

bool CChannel::RequiresSupportedProtocol(IXMLDOMDocument* childParameters) {
    if (!childParameters)
        return false;
    CComPtr<IXMLDOMNodeList> categories;
    xmlcom::Check(childParameters->selectNodes(
                      CComBSTR(L"//fdt:DtmDeviceType/fdt:BusCategories/fdt:BusCategory"), &categories),
                  childParameters);
    long count = 0;
    xmlcom::Check(categories->get_length(&count), categories.p);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> category;
        xmlcom::Check(categories->get_item(i, &category), categories.p);
        const std::wstring type = CXMLUtilities::GetAttributeValue(category, L"./fdt:CommunicationTypeEntry",
                                                                   L"communicationType", false);
        // A protocol the child only supports does not tie it to this channel.
        if (!type.empty() && type != fdtenums::CommunicationTypeToString(1))
            continue;
        if (IsProtocolSupported(CXMLUtilities::GetAttributeValue(category, L"", L"busCategory", false)))
            return true;
    }
    return false;
}

std::wstring CChannel::GetPropertyKey(const std::wstring& name) const {
    return L"ChannelProperty::" + m_channelId + L"::" + name;
}

void CChannel::StoreChannelProperties(IXMLDOMDocument2* document, bool onlyMissing) {
    if (!document)
        return;
    // Every value is read and converted before the first write, so a failure writes nothing.
    std::vector<std::pair<std::wstring, std::wstring>> items;
    items.emplace_back(kTag, CXMLUtilities::GetNodeValue(document, m_tagPath, false));
    if (m_flags & FLAG_PROTECTION) {
        const std::wstring protection = CXMLUtilities::GetNodeValue(document, m_protectionPath, false);
        if (!protection.empty())
            items.emplace_back(kProtection, CConversions::to_bool(protection) ? L"1" : L"0");
        const std::wstring frameTag = CXMLUtilities::GetNodeValue(document, m_frameApplicationTagPath, false);
        if (!frameTag.empty())
            items.emplace_back(kFrameApplicationTag, frameTag);
    }
    IRepository& repository = Repository();
    for (const auto& [name, value] : items) {
        if (onlyMissing) {
            try {
                repository.GetItem(GetPropertyKey(name));
                continue;
            } catch (const std::runtime_error&) {
            }
        }
        repository.SetItem(GetPropertyKey(name), CComVariant(value));
    }
}

void CChannel::LoadChannelProperties(IXMLDOMDocument2* document) {
    IRepository& repository = Repository();
    CXMLUtilities::SetNodeValue(document, m_tagPath, VariantToText(repository.GetItem(GetPropertyKey(kTag))));
    if (!(m_flags & FLAG_PROTECTION))
        return;
    const std::pair<const wchar_t*, const std::wstring*> optional[] = {
        {kProtection, &m_protectionPath}, {kFrameApplicationTag, &m_frameApplicationTagPath}};
    for (const auto& [name, path] : optional) {
        CComVariant value;
        try {
            value = repository.GetItem(GetPropertyKey(name));
        } catch (const std::runtime_error&) {
            continue;
        }
        CXMLUtilities::SetNodeValue(document, *path, VariantToText(value));
    }
}

void CChannel::RefreshParameterDocument() {
    if (!m_parameterDocument)
        return;
    CXMLUtilities::SetNodeValue(m_parameterDocument, m_idPath, m_channelId);
    LoadChannelProperties(m_parameterDocument);
}

CComPtr<IXMLDOMDocument2> CChannel::CreateDefaultParameterDocument() {
    return Load(kDefaultParameters, false);
}

CComPtr<IXMLDOMDocument2> CChannel::ValidateChannelParameters(const std::wstring& xml, bool validate) {
    CComPtr<IXMLDOMDocument2> document = Load(xml, validate);
    if (!document)
        throw CBaseException(DTM_LOCATION(L"CChannel::ValidateChannelParameters"), ERR_INVALID_XML_FORMAT,
                             xml);
    CheckTag(CXMLUtilities::GetNodeValue(document, m_tagPath, false));
    return document;
}

void CChannel::CheckTag(const std::wstring& tag) {
    if (CStringUtilities::Contains(tag, L"/"))
        throw CBaseException(DTM_LOCATION(L"CChannel::ValidateChannelParameters"), ERR_INVALID_TAG_CHARACTER,
                             tag);
}
