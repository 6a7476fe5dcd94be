// Doubles of the DTM around its parameter document: the DTM object with status, device type and
// channel dictionary, and small channel objects.
#pragma once

#include "DeviceModel/ChannelAdministrationInterfaces.h"
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "dtmbase/documents/DTMParameterDocumentImpl.h"
#include "dtmbase/documents/DeviceType.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtm.h"

#include <functional>
#include <string>
#include <vector>

namespace doctest {

// A channel with a path and nothing else.
class CPlainChannel : public CComObjectBase<CPlainChannel, IFdtChannel> {
public:
    explicit CPlainChannel(std::wstring path) : m_path(std::move(path)) {}
    HRESULT GetChannelPath(BSTR* path) override { return CComBSTR(m_path).CopyTo(path); }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

private:
    std::wstring m_path;
};

// A channel that also answers its flags and supported protocols.
class CConfiguredChannel : public CComObjectBase<CConfiguredChannel, IFdtChannel, IChannelConfiguration> {
public:
    CConfiguredChannel(std::wstring path, ULONG flags, std::wstring protocols)
        : m_path(std::move(path)), m_flags(flags), m_protocols(std::move(protocols)) {}
    HRESULT GetChannelPath(BSTR* path) override { return CComBSTR(m_path).CopyTo(path); }
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetChannelFlags(ULONG* flags) override {
        *flags = m_flags;
        return S_OK;
    }
    HRESULT GetChannelId(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelId(BSTR) override { return E_NOTIMPL; }
    HRESULT GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelTag(BSTR) override { return E_NOTIMPL; }
    // Like the channel object: a failure code with no protocol added, and the text all the same.
    HRESULT GetSupportedProtocolsXML(BSTR* protocols) override {
        *protocols = m_protocols.empty() ? nullptr : SysAllocString(m_protocols.c_str());
        return m_protocols.empty() ? E_FAIL : S_OK;
    }
    HRESULT AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT ReservedWithFiveArguments(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT ReservedWithTwoArguments(BSTR, BSTR*) override { return E_NOTIMPL; }

private:
    std::wstring m_path;
    ULONG m_flags;
    std::wstring m_protocols;
};

class CDocumentStatus : public CNullDTMStatus {
public:
    LONG GetDataSetState() override { return dataSetState; }
    LONG GetFdtVersion() override { return fdtVersion; }
    bool IsModifiedInDevice() override { return modifiedInDevice; }

    LONG dataSetState = 0;
    LONG fdtVersion = 1;
    bool modifiedInDevice = false;
};

// The DTM object as its own parameter document sees it.
class CDocumentDTM : public IDTMBase,
                     public IParameterDocumentContext,
                     public IChannelAdministration,
                     public IChannelDictionary {
public:
    CDocumentDTM() {
        deviceType.LoadFromXML(L"<fdt:DtmDeviceType xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                               L"manufacturerId='54' deviceTypeId='13'><fdt:VersionInformation name='Pyrel' "
                               L"vendor='Orbelle' version='1' date='2005-06-30'/></fdt:DtmDeviceType>");
    }

    IDTMBase* GetDTMBase() override { return this; }
    std::wstring Callback_GetTag() override { return tag; }
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl& document) override {
        ++fills;
        if (fill)
            fill(document);
    }
    bool IsDataSetDirty() override { return dirty; }

    CDTMBase* GetDTMObject() override { return nullptr; }
    IUIManager* GetUIManager() override { return nullptr; }
    CFunctionManager* GetFunctionManager() override { return nullptr; }
    CDeviceType* GetDeviceType() override { return answeredType; }
    CPersistenceManager* GetPersistenceManager() override { return nullptr; }
    IContainerServices* GetContainerServices() override { return nullptr; }
    IDTMStatus* GetStatus() override { return &status; }
    IDTMNotification* GetNotification() override { return nullptr; }
    std::wstring GetDTMFolder() override { return {}; }
    IUserDialog* GetUserDialog() override { return nullptr; }
    IDataSetPersistence* GetDataSetPersistence() override { return nullptr; }
    IAuditFunctionEventBuilder* GetAuditFunctionEventBuilder() override { return nullptr; }
    IAuditTrailEventBuilder* GetAuditTrailEventBuilder() override { return nullptr; }
    IChannelAdministration* GetChannelAdministration() override { return this; }
    IDTMSession* GetSession() override { return nullptr; }
    IDeviceTypeVersion* GetDeviceTypeVersion() override { return nullptr; }
    IFunctionCatalog* GetFunctionCatalog() override { return nullptr; }
    IDocumentationBuilderFactory* GetDocumentationBuilders() override { return nullptr; }

    void AddChannel(const std::wstring&, const std::shared_ptr<IChannel>&) override {}
    std::shared_ptr<IChannel> CreateChannelObject(LONG, CDTMBase*, LONG, LONG, LONG) override {
        return nullptr;
    }
    IChannelDictionary* GetChannelDictionary() override { return this; }
    void RemoveAllChannels() override { channels.clear(); }

    void RemoveAll() override { channels.clear(); }
    LONG GetCount() override { return static_cast<LONG>(channels.size()); }
    CComPtr<IFdtChannel> GetItem(LONG position) override {
        CComPtr<IFdtChannel> channel;
        if (position >= 1 && static_cast<size_t>(position) <= channels.size() && channels[position - 1])
            channels[position - 1]->QueryInterface(&channel);
        return channel;
    }

    CDocumentStatus status;
    CDeviceType deviceType;
    CDeviceType* answeredType = &deviceType;
    std::vector<CComPtr<IUnknown>> channels;
    std::wstring tag = L"PT-101";
    bool dirty = false;
    int fills = 0;
    std::function<void(CDTMParameterDocumentImpl&)> fill;
};

} // namespace doctest
