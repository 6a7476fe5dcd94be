// A channel's topology, scan and function-block interfaces cross apartments through the proxies
// this library registers.
#include "platform/fdt/FdtChannel.h"

#include "platform/fdt/tests/PeerApartment.h"

#include "platform/com/Proxy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One channel with all four interfaces; every call is recorded with the thread it ran on.
class CChannelPeer : public CComObjectBase<CChannelPeer, IFdtChannelSubTopology, IFdtChannelSubTopology2,
                                           IFdtChannelScan, IFdtFunctionBlockData> {
public:
    std::vector<std::wstring> calls;
    std::vector<DWORD> threads;

    HRESULT ScanRequest(BSTR id, VARIANT_BOOL* accepted) override {
        return Answer(L"SubScan", {id}, accepted);
    }
    HRESULT ValidateAddChild(BSTR tag, VARIANT_BOOL* allowed) override {
        return Answer(L"ValidateAdd", {tag}, allowed);
    }
    HRESULT ValidateRemoveChild(BSTR tag, VARIANT_BOOL* allowed) override {
        return Answer(L"ValidateRemove", {tag}, allowed);
    }
    HRESULT OnAddChild(BSTR tag) override { return Answer(L"Added", {tag}, nullptr); }
    HRESULT OnRemoveChild(BSTR tag) override { return Answer(L"Removed", {tag}, nullptr); }
    HRESULT SetChildrenAddresses(BSTR list, BSTR* changed) override {
        *changed = SysAllocString(L"<changed/>");
        return Answer(L"Addresses", {list}, nullptr);
    }
    HRESULT ScanRequest(BSTR id, BSTR protocol, VARIANT_BOOL* accepted) override {
        return Answer(L"Scan", {id, protocol}, accepted);
    }
    HRESULT CancelAction(BSTR id, VARIANT_BOOL* accepted) override {
        return Answer(L"Cancel", {id}, accepted);
    }
    HRESULT HasFunctionBlockData(BSTR request, VARIANT_BOOL* available) override {
        return Answer(L"HasData", {request}, available);
    }
    HRESULT GetFailSafeData(BSTR request, BSTR* data) override {
        *data = SysAllocString(L"<failSafe/>");
        return Answer(L"FailSafe", {request}, nullptr);
    }

private:
    HRESULT Answer(std::wstring call, std::initializer_list<BSTR> texts, VARIANT_BOOL* flag) {
        for (BSTR text : texts)
            call += L" " + std::wstring(text ? text : L"");
        calls.push_back(std::move(call));
        threads.push_back(GetCurrentThreadId());
        if (flag)
            *flag = VARIANT_TRUE;
        return S_OK;
    }
};

template <class T> CComPtr<T> Query(IUnknown* from) {
    CComPtr<T> result;
    EXPECT_EQ(from->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result)), S_OK);
    EXPECT_TRUE(result && com::IsProxy(result));
    return result;
}

} // namespace

TEST(FdtChannelProxies, EveryMethodRunsOnTheOwnersThread) {
    CPeerApartment<CChannelPeer, IFdtChannelSubTopology> owner;
    CComPtr<IFdtChannelSubTopology> topology;
    ASSERT_EQ(com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(
                  owner.Cookie(), IID_IFdtChannelSubTopology, reinterpret_cast<void**>(&topology)),
              S_OK);
    ASSERT_TRUE(topology && com::IsProxy(topology));
    CComPtr<IFdtChannelSubTopology2> addresses = Query<IFdtChannelSubTopology2>(topology);
    CComPtr<IFdtChannelScan> scan = Query<IFdtChannelScan>(topology);
    CComPtr<IFdtFunctionBlockData> blocks = Query<IFdtFunctionBlockData>(topology);
    ASSERT_TRUE(addresses && scan && blocks);

    CComBSTR id(L"i1"), tag(L"child"), text(L"<d/>");
    const std::function<HRESULT(VARIANT_BOOL*)> flagged[] = {
        [&](VARIANT_BOOL* f) { return topology->ScanRequest(id, f); },
        [&](VARIANT_BOOL* f) { return topology->ValidateAddChild(tag, f); },
        [&](VARIANT_BOOL* f) { return topology->ValidateRemoveChild(tag, f); },
        [&](VARIANT_BOOL* f) { return scan->ScanRequest(id, text, f); },
        [&](VARIANT_BOOL* f) { return scan->CancelAction(id, f); },
        [&](VARIANT_BOOL* f) { return blocks->HasFunctionBlockData(text, f); },
    };
    for (const auto& call : flagged) {
        VARIANT_BOOL flag = VARIANT_FALSE;
        EXPECT_EQ(call(&flag), S_OK);
        EXPECT_EQ(flag, VARIANT_TRUE);
    }
    EXPECT_EQ(topology->OnAddChild(tag), S_OK);
    EXPECT_EQ(topology->OnRemoveChild(tag), S_OK);
    CComBSTR changed, failSafe;
    EXPECT_EQ(addresses->SetChildrenAddresses(text, &changed), S_OK);
    EXPECT_EQ(changed.str(), L"<changed/>");
    EXPECT_EQ(blocks->GetFailSafeData(text, &failSafe), S_OK);
    EXPECT_EQ(failSafe.str(), L"<failSafe/>");

    EXPECT_EQ(owner.GetPeer().calls,
              (std::vector<std::wstring>{L"SubScan i1", L"ValidateAdd child", L"ValidateRemove child",
                                         L"Scan i1 <d/>", L"Cancel i1", L"HasData <d/>", L"Added child",
                                         L"Removed child", L"Addresses <d/>", L"FailSafe <d/>"}));
    for (DWORD thread : owner.GetPeer().threads)
        EXPECT_EQ(thread, owner.ThreadId());
}
