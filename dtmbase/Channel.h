// CChannel: a channel of the DTM as the frame and child DTMs see it, configured by the DTM's own
// code through IChannelConfiguration.
#pragma once

#include "dtmbase/ChannelInterfaces.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtChannel.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/xml/XmlDom.h"

#include <string>

class CEntryPoint;
class IDTMBase;

// Apartment-threaded: every call arrives on the frame's apartment thread, so the object has no
// lock. It decides only what its id, parameter document and protocols tell; the rest goes to the
// handlers given to Initialize. Every FDT operation answers S_OK after a failure, which it logs;
// only null out pointers and the early refusals of IChannelConfiguration answer otherwise.
class CChannel
    : public CComObjectBase<CChannel, IChannelConfiguration, IFdtChannel, IFdtCommunication, IFdtChannelScan,
                            IFdtChannelSubTopology, IFdtChannelSubTopology2, IFdtFunctionBlockData> {
public:
    // Which interfaces the channel answers and which properties it keeps.
    enum : ULONG {
        FLAG_TOPOLOGY = 0x1,      // sub-topology and scan; includes FLAG_COMMUNICATION
        FLAG_COMMUNICATION = 0x2, // communication and function-block data
        FLAG_PROTECTION = 0x4,    // the protection flag and the frame application tag are kept
    };

    CChannel();

    // Only stores: the DTM object and the data set must outlive the channel, the handlers (either
    // may be null) too; none of them is released.
    void Initialize(ULONG flags, IDTMBase* dtmObject, IChannelDataSet* dataSet,
                    IChannelCommunication* communication, IChannelTopology* topology, LONG context);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;

    // IChannelConfiguration
    HRESULT SetParameterXML(BSTR xmlDocument) override;
    HRESULT GetParameterXML(BSTR* xmlDocument) override;
    HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) override;
    HRESULT GetChannelFlags(ULONG* flags) override;
    HRESULT GetChannelId(BSTR* channelId) override;
    HRESULT SetChannelId(BSTR channelId) override;
    HRESULT GetChannelTag(BSTR* tag) override;
    HRESULT SetChannelTag(BSTR tag) override;
    HRESULT GetSupportedProtocolsXML(BSTR* protocols) override;
    HRESULT AddSupportedProtocol(BSTR protocolId, BSTR protocolName) override;
    HRESULT ReservedWithFiveArguments(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReservedWithTwoArguments(BSTR, BSTR*) override { return E_NOTIMPL; }

    // IFdtChannel
    HRESULT GetChannelPath(BSTR* channelPath) override;
    HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* xmlDocument) override;
    HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR xmlDocument,
                                 VARIANT_BOOL* result) override;

    // IFdtCommunication
    HRESULT Abort(BSTR communicationReference) override;
    HRESULT ConnectRequest(IFdtCommunicationEvents* callBack, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* accepted) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* accepted) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;
    HRESULT SequenceBegin(BSTR invokeId, VARIANT_BOOL* accepted) override;
    HRESULT SequenceStart(BSTR invokeId, VARIANT_BOOL* accepted) override;
    HRESULT SequenceEnd(BSTR invokeId, VARIANT_BOOL* accepted) override;

    // IFdtChannelScan
    HRESULT ScanRequest(BSTR invokeId, BSTR protocolId, VARIANT_BOOL* accepted) override;
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* accepted) override;

    // IFdtChannelSubTopology
    HRESULT ScanRequest(BSTR invokeId, VARIANT_BOOL* accepted) override;
    HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* allowed) override;
    HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* allowed) override;
    HRESULT OnAddChild(BSTR childSystemTag) override;
    HRESULT OnRemoveChild(BSTR childSystemTag) override;

    // IFdtChannelSubTopology2
    HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* changedDeviceList) override;

    // IFdtFunctionBlockData
    HRESULT HasFunctionBlockData(BSTR request, VARIANT_BOOL* available) override;
    HRESULT GetFailSafeData(BSTR request, BSTR* failSafeData) override;

private:
    // The frame of an entry point that makes its own state check: a failure is logged at level 1
    // under the DTM's tag and the name.
    CEntryPoint Entry(const wchar_t* logName);
    std::wstring LogCategory();
    void LogWarning(const wchar_t* logName, const std::wstring& message, const std::wstring& details);
    void VerifyCondition(LONG operation);
    HRESULT NotifyChildChanged(const wchar_t* logName, LONG operation, BSTR childSystemTag, bool added);
    IChannelCommunication& Communication(const std::wstring& message);

    bool IsProtected();
    bool IsProtocolSupported(const std::wstring& protocolId);
    // True when a protocol the child requires (or names without a communication type) is one
    // of this channel's.
    bool RequiresSupportedProtocol(IXMLDOMDocument* childParameters);
    std::wstring GetPropertyKey(const std::wstring& name) const;
    // onlyMissing leaves the items the repository already holds.
    void StoreChannelProperties(IXMLDOMDocument2* document, bool onlyMissing = false);
    void LoadChannelProperties(IXMLDOMDocument2* document);
    void RefreshParameterDocument();
    static CComPtr<IXMLDOMDocument2> CreateDefaultParameterDocument();
    CComPtr<IXMLDOMDocument2> ValidateChannelParameters(const std::wstring& xml, bool validate);
    static void CheckTag(const std::wstring& tag);
    IRepository& Repository();

    ULONG m_flags = FLAG_TOPOLOGY;
    std::wstring m_channelId;
    IDTMBase* m_dtmObject = nullptr;
    IChannelDataSet* m_dataSet = nullptr;
    IChannelCommunication* m_communication = nullptr;
    IChannelTopology* m_topology = nullptr;
    LONG m_context = 0;
    CComPtr<IXMLDOMDocument2> m_parameterDocument;
    CComPtr<IXMLDOMDocument2> m_protocolsDocument;
    const std::wstring m_idPath = L"/FDT/*/@fdt:id";
    const std::wstring m_tagPath = L"/FDT/*/@fdt:tag";
    const std::wstring m_protectionPath = L"/FDT/*/@protectedByChannelAssignment";
    const std::wstring m_frameApplicationTagPath = L"//@frameApplicationTag";
};
