// The frame's channel parameter documents, device lists and protocol ids as a channel reads them.
#include "DeviceModel/DTMBaseAccessInterfaces.h"
#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "common/XMLLoader.h"
#include "dtmbase/Channel.h"
#include "dtmbase/communication/ContainerServices.h"
#include "frame/schemas/SchemaFolder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"

#include <map>
#include <stdexcept>
#include <vector>

namespace {

class CRepository : public IRepository {
public:
    void SetItem(const CComBSTR& name, const VARIANT& value) override {
        items[name.str()] = CComVariant(value);
    }
    CComVariant GetItem(const CComBSTR& name) const override {
        auto it = items.find(name.str());
        if (it == items.end())
            throw std::runtime_error("CRepository: Item not found");
        return it->second;
    }
    void Write(CStreamWrapper&) override {}
    void Read(CStreamWrapper&) override {}
    bool IsDirty() const override { return true; }
    void ClearDirty() override {}

    std::map<std::wstring, CComVariant> items;
};

class CDataSet : public IChannelDataSet {
public:
    bool LockDataSet() override { return ++locks > 0; }
    void UnlockDataSet() override { --locks; }
    IRepository& GetRepository() override { return repository; }
    void SignalSaveRequest() override {}

    CRepository repository;
    int locks = 0;
};

class CTopology : public IChannelTopology {
public:
    std::wstring GetChannelParameters(const std::wstring&, const std::wstring&) override { return {}; }
    bool SetChannelParameters(const std::wstring&, const std::wstring&, const std::wstring&) override {
        return true;
    }
    void OnChildChanged(const std::wstring&, CDTMProxy&, bool) override {}
    bool ValidateChild(const std::wstring&, CDTMProxy&, bool) override { return true; }
    void SetChildrenAddresses(const std::wstring&, CDtmDeviceList&) override {}
};

// Another DTM whose parameter document is the fuzz input.
class COtherDtm : public CComObjectBase<COtherDtm, IDtmParameter> {
public:
    explicit COtherDtm(BSTR document) : m_document(document) {}
    HRESULT GetParameters(BSTR, BSTR* xml) override { return m_document.CopyTo(xml); }
    HRESULT SetParameters(BSTR, BSTR, VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        return S_OK;
    }

private:
    CComBSTR m_document;
};

class CContainer : public IContainerServices {
public:
    bool OpenActiveXRequest(const std::wstring&) override { return false; }
    bool CloseActiveXRequest(const std::wstring&, bool) override { return false; }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring&) override {
        ++fetches;
        return child;
    }
    bool ReleaseDTMForSystemTag(const std::wstring&) override { return --fetches >= 0; }
    bool IsProtocolRequired(const std::wstring&, const std::wstring&) override { return false; }
    void GetLinkedDTMs(const std::wstring&, const std::wstring&, std::vector<std::wstring>&) override {}
    std::wstring UserDialog(const std::wstring&) override { return {}; }
    CComPtr<IFdtContainer> GetFdtContainer() override { return nullptr; }
    void GetChildren(const std::wstring&, std::vector<std::wstring>&) override {}
    void DeleteChild(const std::wstring&, const std::wstring&) override {}
    std::wstring CreateChild(const std::wstring&, const std::wstring&) override { return {}; }

    CComPtr<IUnknown> child;
    int fetches = 0;
};

class CDTMObject : public CNullDTMBase {
public:
    IContainerServices* GetContainerServices() override { return &container; }
    IDTMStatus* GetStatus() override { return &status; }
    IDTMNotification* GetNotification() override { return &notification; }
    std::wstring GetDTMFolder() override { return {}; }

    CNullDTMStatus status;
    CNullDTMNotification notification;
    CContainer container;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool isolated = fuzz::IsolateRegistry();
    fuzz::Require(isolated);
    static const bool schemas = [] {
        GetXMLLoader().SetSchemaCache(frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121));
        return GetXMLLoader().GetSchemaCache() != nullptr;
    }();
    fuzz::Require(schemas);
    const CComBSTR input(text::FromUtf8(fuzz::Bytes(data, size)));
    const CComBSTR hart(L"036D1498-387B-11D4-86E1-00E0987270B9");

    CDTMObject dtm;
    CDataSet dataSet;
    CTopology topology;
    CComPtr<CChannel> channel = MakeComObject<CChannel>();
    channel->Initialize(CChannel::FLAG_TOPOLOGY | CChannel::FLAG_PROTECTION, &dtm, &dataSet, nullptr,
                        &topology, 0);
    channel->SetChannelId(CComBSTR(L"CH1"));
    channel->AddSupportedProtocol(hart, CComBSTR(L"HART"));

    // Every operation answers; none lets a failure escape or keeps the data set locked.
    VARIANT_BOOL accepted = VARIANT_FALSE;
    fuzz::Require(SUCCEEDED(channel->SetChannelParameters(nullptr, hart, input, &accepted)));
    fuzz::Require(dataSet.locks == 0);
    const HRESULT set = channel->SetParameterXML(input);
    fuzz::Require(set == S_OK || set == static_cast<HRESULT>(0x8004020E) ||
                  set == static_cast<HRESULT>(0x80040241));
    CComBSTR out;
    fuzz::Require(channel->GetParameterXML(&out) == S_OK);
    out.Empty();
    fuzz::Require(channel->SetChildrenAddresses(input, &out) == S_OK && out.m_str);
    out.Empty();
    fuzz::Require(channel->GetChannelParameters(nullptr, input, &out) == S_OK && out.m_str);
    // The input as another DTM's parameter document; the child is released on every path.
    dtm.container.child = CComPtr<IUnknown>(static_cast<IDtmParameter*>(MakeComObject<COtherDtm>(input).p));
    fuzz::Require(channel->ValidateAddChild(CComBSTR(L"child"), &accepted) == S_OK);
    fuzz::Require(dtm.container.fetches == 0);
    fuzz::Require(channel->AddSupportedProtocol(input, input) == S_OK);
    out.Empty();
    fuzz::Require(channel->GetSupportedProtocolsXML(&out) == S_OK);
    return 0;
}
