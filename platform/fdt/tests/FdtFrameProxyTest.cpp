// The frame and user-control interfaces cross apartments through the proxies this library registers.
#include "platform/fdt/FdtFrame.h"

#include "platform/fdt/tests/PeerApartment.h"

#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Proxy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring Text(BSTR value) {
    return value ? std::wstring(value) : std::wstring();
}
std::wstring Flag(VARIANT_BOOL value) {
    return value == VARIANT_TRUE ? L"T" : L"F";
}

// One object with all five interfaces; every call is recorded with the thread it ran on.
class CFramePeer : public CComObjectBase<CFramePeer, IDtmActiveXControl, IUpdateUI, IFdtContainer, IDtmEvents,
                                         IDtmEvents2> {
public:
    std::vector<std::wstring> calls;
    std::vector<DWORD> threads;

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override {
        *result = VARIANT_TRUE;
        return Note(L"Init " + Text(invokeId) + L" " + Text(functionCall) + (dtm ? L" dtm" : L" null"));
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        *result = VARIANT_FALSE;
        return Note(L"PrepareToRelease");
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override {
        return Note(L"UpdateUI " + std::to_wstring(id) + L" " + std::to_wstring(data.vt) + L" " +
                    Text(data.vt == VT_BSTR ? data.bstrVal : nullptr));
    }
    HRESULT GetXMLSchemaPath(BSTR tag, BSTR* path) override {
        *path = SysAllocString(L"/schemas");
        return Note(L"GetXMLSchemaPath " + Text(tag));
    }
    HRESULT SaveRequest(BSTR tag, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_TRUE;
        return Note(L"SaveRequest " + Text(tag));
    }
    HRESULT LockDataSet(BSTR tag, VARIANT_BOOL* locked) override {
        *locked = VARIANT_TRUE;
        return Note(L"LockDataSet " + Text(tag));
    }
    HRESULT UnlockDataSet(BSTR tag, VARIANT_BOOL* unlocked) override {
        *unlocked = VARIANT_FALSE;
        Note(L"UnlockDataSet " + Text(tag));
        return E_FAIL;
    }
    HRESULT OnParameterChanged(BSTR tag, BSTR p) override {
        return Note(L"OnParameterChanged " + Text(tag) + Text(p));
    }
    HRESULT OnErrorMessage(BSTR tag, BSTR m) override {
        return Note(L"OnErrorMessage " + Text(tag) + L" " + Text(m));
    }
    HRESULT OnProgress(BSTR tag, BSTR title, SHORT percent, VARIANT_BOOL show) override {
        return Note(L"OnProgress " + Text(tag) + L" " + Text(title) + L" " + std::to_wstring(percent) +
                    Flag(show));
    }
    HRESULT OnUploadFinished(BSTR id, VARIANT_BOOL ok) override {
        return Note(L"OnUploadFinished " + Text(id) + Flag(ok));
    }
    HRESULT OnDownloadFinished(BSTR id, VARIANT_BOOL ok) override {
        return Note(L"OnDownloadFinished " + Text(id) + Flag(ok));
    }
    HRESULT OnApplicationClosed(BSTR id) override { return Note(L"OnApplicationClosed " + Text(id)); }
    HRESULT OnFunctionChanged(BSTR tag) override { return Note(L"OnFunctionChanged " + Text(tag)); }
    HRESULT OnPrint(BSTR tag, BSTR call) override {
        return Note(L"OnPrint " + Text(tag) + L" " + Text(call));
    }
    HRESULT OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override {
        return Note(L"OnOnlineStateChanged " + Text(tag) + Flag(online));
    }
    HRESULT OnPreparedToRelease(BSTR tag) override { return Note(L"OnPreparedToRelease " + Text(tag)); }
    HRESULT OnPreparedToReleaseCommunication(BSTR tag) override {
        return Note(L"OnPreparedToReleaseCommunication " + Text(tag));
    }
    HRESULT OnInvokedFunctionFinished(BSTR id, VARIANT_BOOL ok) override {
        return Note(L"OnInvokedFunctionFinished " + Text(id) + Flag(ok));
    }
    HRESULT OnScanResponse(BSTR id, BSTR response) override {
        return Note(L"OnScanResponse " + Text(id) + L" " + Text(response));
    }
    HRESULT OnStateChanged(BSTR tag, BSTR transition) override {
        return Note(L"OnStateChanged " + Text(tag) + L" " + Text(transition));
    }

private:
    HRESULT Note(std::wstring call) {
        calls.push_back(std::move(call));
        threads.push_back(GetCurrentThreadId());
        return S_OK;
    }
};

using CFrameApartment = CPeerApartment<CFramePeer, IFdtContainer>;

template <class T> CComPtr<T> Query(IUnknown* from) {
    CComPtr<T> result;
    EXPECT_EQ(from->QueryInterface(__uuidof(T), reinterpret_cast<void**>(&result)), S_OK);
    EXPECT_TRUE(result && com::IsProxy(result));
    return result;
}

} // namespace

TEST(FdtFrameProxies, EveryMethodOfTheFiveInterfacesRunsOnTheOwnersThread) {
    CFrameApartment frame;
    CComPtr<IFdtContainer> container;
    ASSERT_EQ(com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(frame.Cookie(), IID_IFdtContainer,
                                                                     reinterpret_cast<void**>(&container)),
              S_OK);
    ASSERT_TRUE(container && com::IsProxy(container));
    CComPtr<IDtmEvents> events = Query<IDtmEvents>(container);
    CComPtr<IDtmEvents2> events2 = Query<IDtmEvents2>(container);
    CComPtr<IDtmActiveXControl> control = Query<IDtmActiveXControl>(container);
    CComPtr<IUpdateUI> update = Query<IUpdateUI>(control);
    ASSERT_TRUE(events && events2 && control && update);

    CComBSTR tag(L"TAG"), id(L"i1"), doc(L"<d/>");
    VARIANT_BOOL answer = VARIANT_FALSE;
    BSTR path = nullptr;
    EXPECT_EQ(container->GetXMLSchemaPath(tag, &path), S_OK);
    EXPECT_EQ(Text(path), L"/schemas");
    SysFreeString(path);
    EXPECT_EQ(container->SaveRequest(tag, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(container->LockDataSet(tag, &answer), S_OK);
    EXPECT_EQ(container->UnlockDataSet(tag, &answer), E_FAIL);
    EXPECT_EQ(answer, VARIANT_FALSE);

    EXPECT_EQ(events->OnParameterChanged(tag, doc), S_OK);
    EXPECT_EQ(events->OnErrorMessage(tag, doc), S_OK);
    EXPECT_EQ(events->OnProgress(tag, doc, 40, VARIANT_TRUE), S_OK);
    EXPECT_EQ(events->OnUploadFinished(id, VARIANT_TRUE), S_OK);
    EXPECT_EQ(events->OnDownloadFinished(id, VARIANT_FALSE), S_OK);
    EXPECT_EQ(events->OnApplicationClosed(id), S_OK);
    EXPECT_EQ(events->OnFunctionChanged(tag), S_OK);
    EXPECT_EQ(events->OnPrint(tag, doc), S_OK);
    EXPECT_EQ(events->OnOnlineStateChanged(tag, VARIANT_TRUE), S_OK);
    EXPECT_EQ(events->OnPreparedToRelease(tag), S_OK);
    EXPECT_EQ(events->OnPreparedToReleaseCommunication(tag), S_OK);
    EXPECT_EQ(events->OnInvokedFunctionFinished(id, VARIANT_FALSE), S_OK);
    EXPECT_EQ(events->OnScanResponse(id, doc), S_OK);
    EXPECT_EQ(events2->OnStateChanged(tag, doc), S_OK);

    EXPECT_EQ(control->Init(id, doc, nullptr, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_EQ(control->PrepareToRelease(&answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    CComVariant data(L"text");
    EXPECT_EQ(update->UpdateUI(7, data), S_OK);

    EXPECT_EQ(frame.GetPeer().calls, (std::vector<std::wstring>{L"GetXMLSchemaPath TAG",
                                                                L"SaveRequest TAG",
                                                                L"LockDataSet TAG",
                                                                L"UnlockDataSet TAG",
                                                                L"OnParameterChanged TAG<d/>",
                                                                L"OnErrorMessage TAG <d/>",
                                                                L"OnProgress TAG <d/> 40T",
                                                                L"OnUploadFinished i1T",
                                                                L"OnDownloadFinished i1F",
                                                                L"OnApplicationClosed i1",
                                                                L"OnFunctionChanged TAG",
                                                                L"OnPrint TAG <d/>",
                                                                L"OnOnlineStateChanged TAGT",
                                                                L"OnPreparedToRelease TAG",
                                                                L"OnPreparedToReleaseCommunication TAG",
                                                                L"OnInvokedFunctionFinished i1F",
                                                                L"OnScanResponse i1 <d/>",
                                                                L"OnStateChanged TAG <d/>",
                                                                L"Init i1 <d/> null",
                                                                L"PrepareToRelease",
                                                                L"UpdateUI 7 8 text"}));
    for (DWORD thread : frame.GetPeer().threads)
        EXPECT_EQ(thread, frame.ThreadId());
}
