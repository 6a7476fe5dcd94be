// The frame's service interfaces cross apartments through the proxies this library registers.
#include "platform/fdt/FdtFrameServices.h"

#include "platform/fdt/tests/PeerApartment.h"

#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Join(std::initializer_list<BSTR> texts) {
    std::wstring joined;
    for (BSTR text : texts)
        joined += L" " + std::wstring(text ? text : L"");
    return joined;
}

// A DTM of the frame's topology; its dialog answers on the thread it lives on.
class CChildDtm : public CComObjectBase<CChildDtm, IFdtDialog> {
public:
    DWORD calledOn = 0;
    HRESULT UserDialog(BSTR, BSTR, BSTR* answer) override {
        calledOn = GetCurrentThreadId();
        *answer = SysAllocString(L"child");
        return S_OK;
    }
};

// One object with every service interface; every call is recorded with the thread it ran on.
class CServicesPeer : public CComObjectBase<CServicesPeer, IDtmAuditTrailEvents, IDtmScanEvents, IFdtExplorer,
                                            IFdtTopology, IFdtActiveX, IFdtDialog> {
public:
    std::vector<std::wstring> calls;
    std::vector<DWORD> threads;
    CComPtr<CChildDtm> child = MakeComObject<CChildDtm>();

    HRESULT OnStartTransaction(BSTR tag, VARIANT_BOOL* result) override {
        *result = VARIANT_TRUE;
        return Note(L"OnStartTransaction" + Join({tag}));
    }
    HRESULT OnAuditTrailEvent(BSTR tag, BSTR event) override {
        return Note(L"OnAuditTrailEvent" + Join({tag, event}));
    }
    HRESULT OnEndTransaction(BSTR tag, VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        Note(L"OnEndTransaction" + Join({tag}));
        return E_FAIL;
    }
    HRESULT OnScanResult(BSTR id, BSTR response) override {
        return Note(L"OnScanResult" + Join({id, response}));
    }
    HRESULT ExplorerMethod1(BSTR a, BSTR b) override { return Note(L"ExplorerMethod1" + Join({a, b})); }
    HRESULT ExplorerMethod2(BSTR a, BSTR b) override { return Note(L"ExplorerMethod2" + Join({a, b})); }
    HRESULT ExplorerMethod3(BSTR a, BSTR b) override { return Note(L"ExplorerMethod3" + Join({a, b})); }
    HRESULT ExplorerMethod4(BSTR a, BSTR b) override { return Note(L"ExplorerMethod4" + Join({a, b})); }
    HRESULT GetChildNodes(BSTR tag, BSTR path, BSTR* nodes) override {
        *nodes = SysAllocString(L"<nodes/>");
        return Note(L"GetChildNodes" + Join({tag, path}));
    }
    HRESULT GetDtmForSystemTag(BSTR tag, IUnknown** dtm) override {
        Note(L"GetDtmForSystemTag" + Join({tag}));
        *dtm = nullptr;
        if (std::wstring(tag ? tag : L"") == L"unknown")
            return E_INVALIDARG;
        if (std::wstring(tag ? tag : L"") == L"child")
            child.CopyTo(reinterpret_cast<CChildDtm**>(dtm));
        return S_OK;
    }
    HRESULT ReleaseDtmForSystemTag(BSTR tag, VARIANT_BOOL* released) override {
        *released = VARIANT_TRUE;
        return Note(L"ReleaseDtmForSystemTag" + Join({tag}));
    }
    HRESULT CreateChild(BSTR childText, BSTR path, BSTR* tag) override {
        *tag = SysAllocString(L"NEW");
        return Note(L"CreateChild" + Join({childText, path}));
    }
    HRESULT DeleteChild(BSTR tag, BSTR path, VARIANT_BOOL* deleted) override {
        *deleted = VARIANT_FALSE;
        return Note(L"DeleteChild" + Join({tag, path}));
    }
    HRESULT OpenActiveXControlRequest(BSTR tag, BSTR call, VARIANT_BOOL* result) override {
        *result = VARIANT_TRUE;
        return Note(L"OpenActiveXControlRequest" + Join({tag, call}));
    }
    HRESULT CloseActiveXControlRequest(BSTR id, VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        return Note(L"CloseActiveXControlRequest" + Join({id}));
    }
    HRESULT UserDialog(BSTR tag, BSTR message, BSTR* answer) override {
        *answer = SysAllocString(L"<answer/>");
        return Note(L"UserDialog" + Join({tag, message}));
    }

private:
    HRESULT Note(std::wstring call) {
        calls.push_back(std::move(call));
        threads.push_back(GetCurrentThreadId());
        return S_OK;
    }
};

using CServicesApartment = CPeerApartment<CServicesPeer, IFdtTopology>;

template <class T> CComPtr<T> Query(IUnknown* from) {
    CComPtr<T> result;
    EXPECT_EQ(from->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result)), S_OK);
    EXPECT_TRUE(result && com::IsProxy(result));
    return result;
}

CComPtr<IFdtTopology> Topology(const CServicesApartment& frame) {
    CComPtr<IFdtTopology> topology;
    EXPECT_EQ(com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(frame.Cookie(), IID_IFdtTopology,
                                                                     reinterpret_cast<void**>(&topology)),
              S_OK);
    EXPECT_TRUE(topology && com::IsProxy(topology));
    return topology;
}

} // namespace

TEST(FdtFrameServicesProxies, EveryMethodRunsOnTheOwnersThread) {
    CServicesApartment frame;
    CComPtr<IFdtTopology> topology = Topology(frame);
    ASSERT_TRUE(topology);
    CComPtr<IDtmAuditTrailEvents> audit = Query<IDtmAuditTrailEvents>(topology);
    CComPtr<IDtmScanEvents> scan = Query<IDtmScanEvents>(topology);
    CComPtr<IFdtExplorer> explorer = Query<IFdtExplorer>(topology);
    CComPtr<IFdtActiveX> activeX = Query<IFdtActiveX>(topology);
    CComPtr<IFdtDialog> dialog = Query<IFdtDialog>(topology);
    ASSERT_TRUE(audit && scan && explorer && activeX && dialog);

    CComBSTR tag(L"TAG"), id(L"i1"), doc(L"<d/>"), path(L"P");
    VARIANT_BOOL answer = VARIANT_FALSE;
    EXPECT_EQ(audit->OnStartTransaction(tag, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(audit->OnAuditTrailEvent(tag, doc), S_OK);
    EXPECT_EQ(audit->OnEndTransaction(tag, &answer), E_FAIL);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(scan->OnScanResult(id, doc), S_OK);
    EXPECT_EQ(explorer->ExplorerMethod1(id, doc), S_OK);
    EXPECT_EQ(explorer->ExplorerMethod2(id, doc), S_OK);
    EXPECT_EQ(explorer->ExplorerMethod3(id, doc), S_OK);
    EXPECT_EQ(explorer->ExplorerMethod4(id, doc), S_OK);

    CComBSTR nodes, created, reply;
    EXPECT_EQ(topology->GetChildNodes(tag, path, &nodes), S_OK);
    EXPECT_EQ(std::wstring(nodes), L"<nodes/>");
    EXPECT_EQ(topology->ReleaseDtmForSystemTag(tag, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(topology->CreateChild(doc, path, &created), S_OK);
    EXPECT_EQ(std::wstring(created), L"NEW");
    EXPECT_EQ(topology->DeleteChild(tag, path, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(activeX->OpenActiveXControlRequest(tag, doc, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(activeX->CloseActiveXControlRequest(id, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    EXPECT_EQ(dialog->UserDialog(tag, doc, &reply), S_OK);
    EXPECT_EQ(std::wstring(reply), L"<answer/>");

    EXPECT_EQ(frame.GetPeer().calls,
              (std::vector<std::wstring>{
                  L"OnStartTransaction TAG", L"OnAuditTrailEvent TAG <d/>", L"OnEndTransaction TAG",
                  L"OnScanResult i1 <d/>", L"ExplorerMethod1 i1 <d/>", L"ExplorerMethod2 i1 <d/>",
                  L"ExplorerMethod3 i1 <d/>", L"ExplorerMethod4 i1 <d/>", L"GetChildNodes TAG P",
                  L"ReleaseDtmForSystemTag TAG", L"CreateChild <d/> P", L"DeleteChild TAG P",
                  L"OpenActiveXControlRequest TAG <d/>", L"CloseActiveXControlRequest i1",
                  L"UserDialog TAG <d/>"}));
    for (DWORD thread : frame.GetPeer().threads)
        EXPECT_EQ(thread, frame.ThreadId());
}

TEST(FdtFrameServicesProxies, TopologyHandsOutItsDtmObjectsAsProxies) {
    CServicesApartment frame;
    CComPtr<IFdtTopology> topology = Topology(frame);
    ASSERT_TRUE(topology);

    CComPtr<IUnknown> dtm;
    ASSERT_EQ(topology->GetDtmForSystemTag(CComBSTR(L"child"), &dtm), S_OK);
    ASSERT_TRUE(dtm);
    EXPECT_TRUE(com::IsProxy(dtm)) << "the raw object of the frame's apartment never reaches the caller";
    CComPtr<IFdtDialog> childDialog = Query<IFdtDialog>(dtm);
    ASSERT_TRUE(childDialog);
    CComBSTR answer;
    EXPECT_EQ(childDialog->UserDialog(nullptr, nullptr, &answer), S_OK);
    EXPECT_EQ(std::wstring(answer), L"child");
    EXPECT_EQ(frame.GetPeer().child->calledOn, frame.ThreadId());

    struct Case {
        const wchar_t* tag;
        HRESULT expected;
    };
    for (const Case& c : {Case{L"none", S_OK}, Case{L"unknown", E_INVALIDARG}}) {
        IUnknown* nothing = reinterpret_cast<IUnknown*>(1);
        EXPECT_EQ(topology->GetDtmForSystemTag(CComBSTR(c.tag), &nothing), c.expected) << c.tag;
        EXPECT_EQ(nothing, nullptr) << c.tag;
    }
    EXPECT_EQ(topology->GetDtmForSystemTag(CComBSTR(L"child"), nullptr), E_POINTER);
}
