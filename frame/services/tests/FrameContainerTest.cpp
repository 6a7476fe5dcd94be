// The frame services against a small DTM double: the calls the frame makes of a DTM, and the
// frame's answers to what the DTM asks, on the frame thread.
#include "frame/services/FrameContainer.h"

#include "platform/com/Apartment.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace frameservices {
namespace {

// Answers the IDtm calls the frame makes; PrepareToRelease reports its end from a worker thread,
// as a DTM does, through the interface table.
class CDtmDouble : public CComObjectBase<CDtmDouble, IDtm, IDtm2, IDtmDocumentation> {
public:
    ~CDtmDouble() override {
        if (m_worker.joinable())
            m_worker.join();
    }
    HRESULT Environment(BSTR, IFdtContainer* container, VARIANT_BOOL* result) override {
        return Environment2(nullptr, container, nullptr, result);
    }
    HRESULT Environment2(BSTR, IFdtContainer* container, BSTR, VARIANT_BOOL* result) override {
        m_container = container;
        BSTR path = nullptr;
        container->GetXMLSchemaPath(nullptr, &path);
        m_schemaPath = path ? path : L"";
        SysFreeString(path);
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT InitNew(BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT Config(BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        CComPtr<IDtmEvents> events;
        m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
        DWORD cookie = 0;
        com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(events, __uuidof(IDtmEvents), &cookie);
        m_worker = std::thread([cookie] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            CComPtr<IDtmEvents> proxy;
            com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, __uuidof(IDtmEvents),
                                                                   reinterpret_cast<void**>(&proxy));
            if (proxy)
                proxy->OnPreparedToRelease(nullptr);
            proxy = nullptr;
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(cookie);
            CoUninitialize();
        });
        return Yes(result);
    }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrepareToDelete(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT GetFunctions(BSTR, BSTR* f) override {
        *f = SysAllocString(L"<FDT/>");
        return S_OK;
    }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT SetSystemGuiLabel(BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT GetDocumentation(BSTR, BSTR* documentation) override {
        *documentation = SysAllocString(L"<DtmDocumentation>PT-1 printed</DtmDocumentation>");
        return S_OK;
    }
    void* QueryInterfaceExtra(REFIID riid) {
        return riid == __uuidof(IDispatch) ? static_cast<IDispatch*>(static_cast<IDtm*>(this)) : nullptr;
    }

    std::wstring m_schemaPath;
    CComPtr<IFdtContainer> m_container;

private:
    static HRESULT Yes(VARIANT_BOOL* r) {
        *r = VARIANT_TRUE;
        return S_OK;
    }
    std::thread m_worker;
};

class FrameContainer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        FrameSettings settings;
        settings.schemaRoot = "/schemas";
        settings.show = [this](const std::wstring& line) { m_shown.push_back(line); };
        settings.error = [this](const std::wstring& line) { m_errors.push_back(line); };
        settings.trace = [this](const std::wstring& line) { m_traced.push_back(line); };
        settings.saveEntry = [this](const std::wstring& tag) {
            m_saved.push_back(tag);
            return true;
        };
        m_frame = std::make_unique<CFrame>(std::move(settings));
        frameproject::ProjectEntry entry;
        entry.systemTag = L"PT-1";
        entry.progId = L"Double";
        m_frame->Project().Add(entry);
        m_container = m_frame->AddContainer(L"PT-1");
        m_dtm = MakeComObject<CDtmDouble>();
        m_container->SetDtm(static_cast<IDtm*>(m_dtm.p));
    }
    void TearDown() override {
        m_container->SetDtm(nullptr);
        if (m_dtm)
            m_dtm->m_container = nullptr;
        m_dtm = nullptr;
        m_container = nullptr;
        m_frame.reset();
        CoUninitialize();
    }

    std::unique_ptr<CFrame> m_frame;
    CComPtr<CFrameContainer> m_container;
    CComPtr<CDtmDouble> m_dtm;
    std::vector<std::wstring> m_shown, m_errors, m_saved, m_traced;
};

TEST_F(FrameContainer, EnvironmentHandsTheSchemaFolderOfTheFdtVersion) {
    for (const auto& [version, folder] :
         {std::pair{"1.2.1", L"/schemas/FDT1.2.1"}, std::pair{"1.2", L"/schemas/FDT1.2"}}) {
        m_frame->Settings().fdtVersion = version;
        VARIANT_BOOL ok = VARIANT_FALSE;
        ASSERT_EQ(m_dtm->Environment(nullptr, m_container, &ok), S_OK);
        EXPECT_EQ(m_dtm->m_schemaPath, folder);
    }
    const auto calls = m_container->Calls();
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(m_traced.size(), 2u);
    EXPECT_EQ(m_traced[0],
              L"[thread " + std::to_wstring(GetCurrentThreadId()) + L"] PT-1 GetXMLSchemaPath(<null>)");
    EXPECT_EQ(calls[0].method, L"GetXMLSchemaPath");
    EXPECT_EQ(calls[0].args, std::vector<std::wstring>{L"<null>"});
    EXPECT_EQ(calls[0].thread, GetCurrentThreadId());
}

TEST_F(FrameContainer, AReleaseSignalledFromAWorkerEndsTheWaitOnTheFrameThread) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    m_dtm->Environment(nullptr, m_container, &ok);
    ASSERT_EQ(m_dtm->PrepareToRelease(&ok), S_OK);
    EXPECT_EQ(m_container->WaitFor(L"OnPreparedToRelease", std::chrono::seconds(30)), std::nullopt);
    const auto calls = m_container->Calls();
    ASSERT_EQ(calls.back().method, L"OnPreparedToRelease");
    EXPECT_EQ(calls.back().thread, GetCurrentThreadId());

    // Each signal ends one wait; a missing one times out naming the event.
    const auto error = m_container->WaitFor(L"OnPreparedToRelease", std::chrono::milliseconds(20));
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("\"PT-1\": no OnPreparedToRelease within 20 ms"), std::string::npos) << *error;
}

TEST_F(FrameContainer, HiddenInterfacesAndScriptedAnswers) {
    m_container->Hide(__uuidof(IFdtDialog));
    CComPtr<IFdtDialog> dialog;
    EXPECT_EQ(m_container->QueryInterface(__uuidof(IFdtDialog), reinterpret_cast<void**>(&dialog)),
              E_NOINTERFACE);
    EXPECT_EQ(dialog, nullptr);
    CComPtr<IFdtTopology> topology;
    EXPECT_EQ(m_container->QueryInterface(__uuidof(IFdtTopology), reinterpret_cast<void**>(&topology)), S_OK);

    m_container->Script(L"SaveRequest", {E_FAIL, VARIANT_FALSE, L""});
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(m_container->SaveRequest(nullptr, &accepted), E_FAIL);
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_TRUE(m_saved.empty());
}

TEST_F(FrameContainer, DataSetHasOneLockHolder) {
    auto other = m_frame->AddContainer(L"PT-2");
    VARIANT_BOOL flag = VARIANT_FALSE;
    m_container->LockDataSet(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    m_container->LockDataSet(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
    other->LockDataSet(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE); // another data set
    m_container->UnlockDataSet(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    m_container->UnlockDataSet(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_FALSE);
}

TEST_F(FrameContainer, SavesAuditTrailAndChangesReachTheProject) {
    VARIANT_BOOL flag = VARIANT_FALSE;
    m_container->OnParameterChanged(nullptr, CComBSTR(L"<FDT/>"));
    EXPECT_TRUE(m_container->Changed());
    m_container->OnStartTransaction(nullptr, &flag);
    m_container->OnAuditTrailEvent(nullptr, CComBSTR(L"<AuditTrail>range</AuditTrail>"));
    m_container->OnEndTransaction(nullptr, &flag);
    EXPECT_EQ(m_frame->Project().Find(L"PT-1")->auditTrail,
              std::vector<std::wstring>{L"<AuditTrail>range</AuditTrail>"});
    m_container->SaveRequest(nullptr, &flag);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(m_saved, std::vector<std::wstring>{L"PT-1"});
    EXPECT_FALSE(m_container->Changed());

    m_container->OnErrorMessage(nullptr, CComBSTR(L"device busy"));
    EXPECT_EQ(m_errors, std::vector<std::wstring>{L"PT-1: device busy"});
    EXPECT_EQ(m_container->OnPrint(nullptr, nullptr), S_OK);
    EXPECT_EQ(m_shown.back(), L"<DtmDocumentation>PT-1 printed</DtmDocumentation>");
}

TEST_F(FrameContainer, StateTransitionsAreShownAsTheirTwoStates) {
    m_container->OnStateChanged(
        nullptr,
        CComBSTR(L"<FDT xmlns='x-schema:DTMStateSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
                 L"<DtmStateTransition><PreviousState fdt:dtmStateMachine='communicationSet'/>"
                 L"<CurrentState fdt:dtmStateMachine='goingOnline'/></DtmStateTransition></FDT>"));
    m_container->OnStateChanged(nullptr, CComBSTR(L"not a document"));
    EXPECT_EQ(m_shown, (std::vector<std::wstring>{L"PT-1: state communicationSet -> goingOnline",
                                                  L"PT-1: not a document"}));
}

TEST_F(FrameContainer, TopologyIsFlat) {
    CComPtr<IUnknown> dtm;
    EXPECT_EQ(m_container->GetDtmForSystemTag(CComBSTR(L"PT-1"), &dtm), S_OK);
    EXPECT_EQ(dtm.p, static_cast<IUnknown*>(static_cast<IDtm*>(m_dtm.p)));
    IUnknown* none = nullptr;
    EXPECT_EQ(m_container->GetDtmForSystemTag(CComBSTR(L"PT-9"), &none), E_INVALIDARG);
    BSTR tag = nullptr;
    EXPECT_EQ(m_container->CreateChild(CComBSTR(L"<FDT/>"), nullptr, &tag), E_FAIL);
    EXPECT_EQ(tag, nullptr);
    VARIANT_BOOL deleted = VARIANT_TRUE;
    m_container->DeleteChild(CComBSTR(L"PT-1"), nullptr, &deleted);
    EXPECT_EQ(deleted, VARIANT_FALSE);
    BSTR children = nullptr;
    m_container->GetChildNodes(nullptr, nullptr, &children);
    EXPECT_EQ(SysStringLen(children), 0u);
    SysFreeString(children);
}

TEST_F(FrameContainer, DialogAnswerComesFromScriptOptionUserElseDefault) {
    const wchar_t* message =
        L"<FDT><FDTUserMessage messageType='messageQuestion' messageButtons='buttonsYesNo' "
        L"messageDefault='buttonNo' title='Write'><TextLine string='Send to "
        L"device?'/></FDTUserMessage></FDT>";
    struct Case {
        const char* name;
        std::optional<std::wstring> queued, option, user;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"nobody answers", {}, {}, {}, L"buttonNo"},
        {"script", L"yes", L"no", {}, L"buttonYes"},
        {"option", {}, L"Yes", L"no", L"buttonYes"},
        {"user", {}, {}, L"buttonYes", L"buttonYes"},
        {"not one of the buttons", L"cancel", {}, {}, L"buttonNo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.queued)
            m_container->QueueAnswer(*c.queued);
        m_frame->Settings().answer = c.option;
        m_frame->Settings().ask = [&](const std::wstring& title, const std::vector<std::wstring>& lines,
                                      const std::vector<std::wstring>& buttons) {
            EXPECT_EQ(title, L"Write");
            EXPECT_EQ(lines, std::vector<std::wstring>{L"Send to device?"});
            EXPECT_EQ(buttons.size(), 2u);
            return c.user;
        };
        BSTR answer = nullptr;
        ASSERT_EQ(m_container->UserDialog(nullptr, CComBSTR(message), &answer), S_OK);
        EXPECT_NE(std::wstring(answer).find(std::wstring(L"resultMessage=\"") + c.expected + L"\""),
                  std::wstring::npos)
            << answer;
        SysFreeString(answer);
    }
    BSTR answer = nullptr;
    EXPECT_EQ(m_container->UserDialog(nullptr, CComBSTR(L"<FDT/>"), &answer), E_INVALIDARG);
    EXPECT_EQ(m_container->TakeStopMessage(), std::nullopt);
}

TEST_F(FrameContainer, AStopMessageGoesToTheErrorsAndIsKeptForTheCommand) {
    BSTR answer = nullptr;
    ASSERT_EQ(m_container->UserDialog(nullptr,
                                      CComBSTR(L"<FDT><FDTUserMessage messageType='messageStop' "
                                               L"messageButtons='buttonsOk' title='Identity'><TextLine "
                                               L"string='Wrong device.'/><TextLine string='Stopped.'/>"
                                               L"</FDTUserMessage></FDT>"),
                                      &answer),
              S_OK);
    SysFreeString(answer);
    EXPECT_EQ(m_errors,
              (std::vector<std::wstring>{L"[Identity]", L"Wrong device.", L"Stopped.", L"-> buttonOk"}));
    EXPECT_EQ(m_container->TakeStopMessage(), L"Wrong device. Stopped.");
    EXPECT_EQ(m_container->TakeStopMessage(), std::nullopt);
}

} // namespace
} // namespace frameservices
