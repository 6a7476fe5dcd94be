// The frame container double answers a DTM's worker on the frame thread, as scripted.
#include "platform/fdt/tests/FrameContainerDouble.h"

#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Proxy.h"
#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// A worker of the DTM: its own apartment, the container fetched from the interface table there.
class CWorker : public CApartmentThread {
public:
    explicit CWorker(DWORD cookie) : m_cookie(cookie) {}
    CComPtr<IFdtContainer> Container() {
        CComPtr<IFdtContainer> container;
        com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(m_cookie, IID_IFdtContainer,
                                                               reinterpret_cast<void**>(&container));
        return container;
    }

private:
    DWORD m_cookie;
};

DWORD Register(CFrameContainerThread& frame) {
    DWORD cookie = 0;
    frame.Run([&] {
        EXPECT_EQ(com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(frame.Container(),
                                                                            IID_IFdtContainer, &cookie),
                  S_OK);
    });
    return cookie;
}

void Revoke(CFrameContainerThread& frame, DWORD cookie) {
    frame.Run([&] { com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(cookie); });
}

} // namespace

TEST(FrameContainerDouble, WorkerCallsArriveOnTheFrameThreadWithTheirScriptedAnswers) {
    CFrameContainerThread frame;
    frame.Double().Miss(IID_IFdtDialog);
    frame.Double().FailQuery(IID_IFdtActiveX, E_UNEXPECTED);
    frame.Double().Script(L"SaveRequest", {.flag = VARIANT_FALSE});
    frame.Double().Script(L"OnFunctionChanged", {.hr = E_FAIL});
    frame.Double().Script(L"GetXMLSchemaPath", {.text = L"/schemas"});
    const DWORD cookie = Register(frame);

    CWorker worker(cookie);
    worker.Run([&] {
        CComPtr<IFdtContainer> container = worker.Container();
        ASSERT_TRUE(container && com::IsProxy(container));
        VARIANT_BOOL answer = VARIANT_TRUE;
        EXPECT_EQ(container->SaveRequest(nullptr, &answer), S_OK);
        EXPECT_EQ(answer, VARIANT_FALSE);
        CComBSTR path;
        EXPECT_EQ(container->GetXMLSchemaPath(CComBSTR(L"TAG"), &path), S_OK);
        EXPECT_EQ(std::wstring(path), L"/schemas");

        CComPtr<IDtmEvents> events;
        ASSERT_EQ(container->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(&events)), S_OK);
        EXPECT_EQ(events->OnFunctionChanged(CComBSTR(L"TAG")), E_FAIL);
        EXPECT_EQ(events->OnProgress(CComBSTR(L"TAG"), CComBSTR(L"Title"), 40, VARIANT_FALSE), S_OK);

        struct Case {
            const IID& iid;
            HRESULT expected;
        };
        for (const Case& c : {Case{IID_IFdtDialog, E_NOINTERFACE}, Case{IID_IFdtActiveX, E_UNEXPECTED},
                              Case{IID_IFdtTopology, S_OK}, Case{IID_IDtmScanEvents, S_OK}}) {
            CComPtr<IUnknown> asked;
            EXPECT_EQ(container->QueryInterface(c.iid, reinterpret_cast<void**>(&asked)), c.expected);
            EXPECT_EQ(asked != nullptr, c.expected == S_OK);
        }
        CComPtr<IFdtTopology> topology;
        ASSERT_EQ(container->QueryInterface(IID_IFdtTopology, reinterpret_cast<void**>(&topology)), S_OK);
        CComPtr<IUnknown> dtm;
        EXPECT_EQ(topology->GetDtmForSystemTag(CComBSTR(L"unknown"), &dtm), E_INVALIDARG);
    });

    EXPECT_EQ(
        frame.Double().Lines(),
        (std::vector<std::wstring>{L"SaveRequest <null>", L"GetXMLSchemaPath TAG", L"OnFunctionChanged TAG",
                                   L"OnProgress TAG Title 40 VARIANT_FALSE", L"GetDtmForSystemTag unknown"}));
    for (const auto& call : frame.Double().Calls())
        EXPECT_EQ(call.thread, frame.ThreadId()) << call.method;
    worker.Stop();
    Revoke(frame, cookie);
}

TEST(FrameContainerDouble, HeldDialogBlocksTheWorkerUntilAnswered) {
    CFrameContainerThread frame;
    HANDLE answerGiven = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    frame.Double().Script(L"UserDialog", {.text = L"<answer/>", .hold = answerGiven});
    const DWORD cookie = Register(frame);

    CWorker worker(cookie);
    HANDLE returned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::wstring reply;
    worker.Post([&] {
        CComPtr<IFdtDialog> dialog;
        if (SUCCEEDED(
                worker.Container()->QueryInterface(IID_IFdtDialog, reinterpret_cast<void**>(&dialog)))) {
            CComBSTR answer;
            dialog->UserDialog(CComBSTR(L"TAG"), CComBSTR(L"<message/>"), &answer);
            reply = answer ? std::wstring(answer) : L"";
        }
        SetEvent(returned);
    });
    // The frame has the dialog open while the worker waits for it.
    while (frame.Double().Calls().empty())
        std::this_thread::yield();
    EXPECT_EQ(WaitForSingleObject(returned, 0), WAIT_TIMEOUT);
    SetEvent(answerGiven);
    ASSERT_EQ(WaitForSingleObject(returned, CApartmentThread::kTimeoutMs), WAIT_OBJECT_0);
    EXPECT_EQ(reply, L"<answer/>");
    EXPECT_EQ(frame.Double().Lines(), (std::vector<std::wstring>{L"UserDialog TAG <message/>"}));
    worker.Stop();
    Revoke(frame, cookie);
    CloseHandle(returned);
    CloseHandle(answerGiven);
}
