// The DTM's own cost of one HART exchange through the frame communication: the request document,
// the provider's bookkeeping, the crossings into the parent's apartment and back into the events
// thread, the wake-up of the waiting caller, the error check and the extraction. The parent lives
// on its own apartment thread and answers at once, inside the request.
#include "dtmbase/HART/HARTXMLExtractor.h"
#include "dtmbase/HART/HartAccessSynchron.h"
#include "dtmbase/HART/HartXMLBuilder.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"
#include "dtmbase/communication/CommunicationProvider.h"
#include "dtmbase/communication/tests/ApartmentThread.h"
#include "dtmbase/communication/tests/RecordingDTMStatus.h"
#include "platform/com/ComObject.h"

#include <benchmark/benchmark.h>

namespace {

constexpr const wchar_t* kReply =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DataExchangeResponse communicationReference='REF'><fdt:CommunicationData "
    L"byteArray='3F8000004120000005'/>"
    L"<Status deviceStatus='0'><CommandResponse value='0'/></Status></DataExchangeResponse></FDT>";

class CInstantParent : public CComObjectBase<CInstantParent, IFdtCommunication> {
public:
    HRESULT Abort(BSTR) override { return S_OK; }
    HRESULT ConnectRequest(IFdtCommunicationEvents* sink, BSTR invokeId, BSTR, BSTR,
                           VARIANT_BOOL* accepted) override {
        m_sink = sink;
        *accepted = VARIANT_TRUE;
        return m_sink->OnConnectResponse(
            invokeId, CComBSTR(L"<FDT><ConnectResponse communicationReference='REF'/></FDT>"));
    }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_FALSE;
        return S_OK;
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR, VARIANT_BOOL* accepted) override {
        *accepted = VARIANT_TRUE;
        return m_sink->OnTransactionResponse(invokeId, m_reply);
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override {
        *protocols = nullptr;
        return S_OK;
    }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL* accepted) override { return Refuse(accepted); }

    void DropSink() { m_sink.Release(); }

private:
    static HRESULT Refuse(VARIANT_BOOL* accepted) {
        *accepted = VARIANT_FALSE;
        return S_OK;
    }
    CComPtr<IFdtCommunicationEvents> m_sink;
    CComBSTR m_reply{kReply};
};

void BM_DataExchangeThroughTheProvider(benchmark::State& state) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED); // as the command worker thread
    CApartmentThread parentThread;
    CComPtr<CInstantParent> parent;
    DWORD cookie = 0;
    parentThread.Run([&] {
        parent = MakeComObject<CInstantParent>();
        cookie = GetGIT().RegisterInterface<IFdtCommunication>(parent);
    });
    CRecordingDTMStatus status;
    status.parentCookie = cookie;
    {
        CCommunicationProvider provider;
        provider.Initialize(&status);
        CHartAccessSynchron access;
        access.SetCommunicationProvider(&provider);
        access.Connect(L"PT-101", 0, L"", SchemaVersion());

        HartResponseStatus record;
        for (auto _ : state)
            benchmark::DoNotOptimize(access.DataExchange(3, record, L"AB"));
        state.SetItemsProcessed(state.iterations());
        provider.Terminate();
        parentThread.Run([&] {
            GetGIT().RevokeInterface(cookie);
            parent->DropSink();
            parent.Release();
        });
    }
    CoUninitialize();
}
BENCHMARK(BM_DataExchangeThroughTheProvider)->UseRealTime();

// The XML part of the same exchange alone, as the exchange reads its answer.
void BM_DataExchangeXmlWork(benchmark::State& state) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CHartXMLBuilder builder;
        CHartXMLExtractor extractor;
        const std::wstring reply = kReply;
        for (auto _ : state) {
            benchmark::DoNotOptimize(builder.DataExchangeRequest(3, L"REF", L"AB"));
            benchmark::DoNotOptimize(extractor.HoldUnlessFailed(reply));
            benchmark::DoNotOptimize(extractor.GetStatus());
            benchmark::DoNotOptimize(extractor.GetByteArray());
        }
        state.SetItemsProcessed(state.iterations());
    }
    CoUninitialize();
}
BENCHMARK(BM_DataExchangeXmlWork);

// The same with the answer parsed into a DOM, the way every answer the one-pass reading declines
// is read.
void BM_DataExchangeXmlWorkThroughTheDom(benchmark::State& state) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    {
        CHartXMLBuilder builder;
        CHartXMLExtractor extractor;
        for (auto _ : state) {
            benchmark::DoNotOptimize(builder.DataExchangeRequest(3, L"REF", L"AB"));
            CComPtr<IXMLDOMDocument2> document = extractor.Parse(kReply);
            benchmark::DoNotOptimize(ContainsCommunicationError(document));
            extractor.Hold(std::move(document));
            benchmark::DoNotOptimize(extractor.GetStatus());
            benchmark::DoNotOptimize(extractor.GetByteArray());
        }
        state.SetItemsProcessed(state.iterations());
    }
    CoUninitialize();
}
BENCHMARK(BM_DataExchangeXmlWorkThroughTheDom);

} // namespace
