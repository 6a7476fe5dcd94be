// Other DTMs of the frame's project and the container services that hand them out.
#pragma once

#include "dtmbase/communication/ContainerServices.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtDtm.h"

#include <map>
#include <string>
#include <vector>

namespace linktest {

inline std::wstring ParameterDocument(const std::wstring& tag, const std::wstring& deviceTypeName,
                                      const std::wstring& slaveAddress) {
    return L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
           L"fdt:storageState='persistent' fdt:dataSetState='default'><fdt:DtmDeviceType>"
           L"<fdt:VersionInformation name='" +
           deviceTypeName + L"'/></fdt:DtmDeviceType><DtmDevice fdt:tag='" + tag +
           L"'><BusInformation><SlaveAddress slaveAddress='" + slaveAddress +
           L"'/></BusInformation></DtmDevice></FDT>";
}

// How the other DTM answers its parameter calls.
enum class Answer { Accept, Refuse, Fail, IgnoreAddress, NoText };

class COtherDtm : public CComObjectBase<COtherDtm, IDtmParameter> {
public:
    COtherDtm(std::wstring document, Answer answer) : document(std::move(document)), answer(answer) {}
    HRESULT GetParameters(BSTR path, BSTR* xml) override {
        paths.push_back(std::wstring(com::BstrView(path)));
        if (answer == Answer::NoText) {
            *xml = nullptr;
            return E_FAIL;
        }
        *xml = SysAllocString(document.c_str());
        return S_OK;
    }
    HRESULT SetParameters(BSTR path, BSTR xml, VARIANT_BOOL* result) override {
        paths.push_back(std::wstring(com::BstrView(path)));
        written.push_back(std::wstring(com::BstrView(xml)));
        *result = answer == Answer::Refuse ? VARIANT_FALSE : VARIANT_TRUE;
        if (answer == Answer::Fail)
            return E_FAIL;
        if (answer == Answer::Accept)
            document = std::wstring(com::BstrView(xml));
        return S_OK;
    }

    std::wstring document;
    Answer answer;
    std::vector<std::wstring> paths;
    std::vector<std::wstring> written;
};

// A DTM object without a parameter interface.
class CBareDtm : public CComObjectBase<CBareDtm, IDispatch> {};

// Hands out the DTMs under their system tags and counts every fetch and release.
class CContainerDouble : public IContainerServices {
public:
    COtherDtm* Add(const std::wstring& systemTag, std::wstring document, Answer answer = Answer::Accept) {
        CComPtr<COtherDtm> dtm = MakeComObject<COtherDtm>(std::move(document), answer);
        dtms[systemTag] = CComPtr<IUnknown>(static_cast<IDtmParameter*>(dtm.p));
        return dtm;
    }
    void AddBare(const std::wstring& systemTag) {
        dtms[systemTag] = CComPtr<IUnknown>(static_cast<IDispatch*>(MakeComObject<CBareDtm>().p));
    }

    CComPtr<IUnknown> GetDTMForSystemTag(const std::wstring& systemTag) override {
        ++fetches[systemTag];
        auto it = dtms.find(systemTag);
        return it != dtms.end() ? it->second : nullptr;
    }
    bool ReleaseDTMForSystemTag(const std::wstring& systemTag) override {
        ++releases[systemTag];
        return dtms.count(systemTag) != 0;
    }
    void GetLinkedDTMs(const std::wstring& systemTag, const std::wstring& channelPath,
                       std::vector<std::wstring>& systemTags) override {
        queries.push_back(systemTag + L"|" + channelPath);
        systemTags.insert(systemTags.end(), linked.begin(), linked.end());
    }
    // True when every fetch of every tag was released once.
    bool Balanced() const { return fetches == releases; }

    bool OpenActiveXRequest(const std::wstring&) override { return false; }
    bool CloseActiveXRequest(const std::wstring&, bool) override { return false; }
    bool LockDataSet() override { return false; }
    bool UnlockDataSet() override { return false; }
    bool IsProtocolRequired(const std::wstring&, const std::wstring&) override { return false; }
    std::wstring UserDialog(const std::wstring&) override { return {}; }
    CComPtr<IFdtContainer> GetFdtContainer() override { return nullptr; }
    void GetChildren(const std::wstring&, std::vector<std::wstring>&) override {}
    void DeleteChild(const std::wstring&, const std::wstring&) override {}
    std::wstring CreateChild(const std::wstring&, const std::wstring&) override { return {}; }

    std::map<std::wstring, CComPtr<IUnknown>> dtms;
    std::map<std::wstring, int> fetches;
    std::map<std::wstring, int> releases;
    std::vector<std::wstring> linked;
    std::vector<std::wstring> queries;
};

} // namespace linktest
