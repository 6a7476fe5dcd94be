#include "userinterface/testsupport/scripteddtm.h"

#include "platform/com/Apartment.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/win32/Thread.h"

#include <gtest/gtest.h>

namespace uitest {
namespace {

// A control that notes each notification and the thread it ran on.
class CNotedControl : public CComObjectBase<CNotedControl, IDtmActiveXControl, IUpdateUI> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UpdateUI(LONG id, VARIANT data) override {
        notes.push_back(std::to_wstring(id) + L" " + VariantToText(data));
        threads.push_back(GetCurrentThreadId());
        return id == 0 ? E_FAIL : S_OK;
    }
    std::vector<std::wstring> notes;
    std::vector<DWORD> threads;
};

class ScriptedDtmTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        dtm = nullptr;
        control = nullptr;
        CoUninitialize();
    }

    template <class I> CComPtr<I> As() {
        CComPtr<I> p;
        dtm->QueryInterface(__uuidof(I), reinterpret_cast<void**>(&p));
        return p;
    }
    void RegisterControl(IDTMBaseServices* services, const wchar_t* invokeId) {
        VARIANT_BOOL locked = VARIANT_FALSE;
        ASSERT_EQ(S_OK, services->RegisterActiveXControl(CComBSTR(L"Ui.Ctrl"), CComBSTR(invokeId),
                                                         static_cast<IDtmActiveXControl*>(control.p),
                                                         VARIANT_TRUE, &locked));
    }

    CComPtr<CScriptedDtm> dtm = MakeComObject<CScriptedDtm>();
    CComPtr<CNotedControl> control = MakeComObject<CNotedControl>();
};

TEST_F(ScriptedDtmTest, WorkerNotificationsRunOnTheControlsThreadInOrder) {
    RegisterControl(As<IDTMBaseServices>(), L"ui-1");
    dtm->NotifyFromWorker({{100, CComVariant(L"9")}, {140, CComVariant(50L)}, {0, CComVariant(L"")}});
    ASSERT_TRUE(dtm->WaitForWorkers());

    EXPECT_EQ((std::vector<std::wstring>{L"100 9", L"140 50", L"0 "}), control->notes);
    for (DWORD thread : control->threads)
        EXPECT_EQ(GetCurrentThreadId(), thread);
    // Each call came back with the control's answer: the worker waited for it.
    EXPECT_EQ((std::vector<HRESULT>{S_OK, S_OK, E_FAIL}), dtm->WorkerResults());

    EXPECT_EQ(S_OK, dtm->Notify(110, L"5"));
    EXPECT_EQ(L"110 5", control->notes.back());
}

TEST_F(ScriptedDtmTest, AnUnregisteredControlHearsNothingMore) {
    CComPtr<IDTMBaseServices> services = As<IDTMBaseServices>();
    RegisterControl(services, L"ui-1");
    EXPECT_EQ(std::vector<std::wstring>{L"ui-1"}, dtm->Registered());
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, services->UnregisterActiveXControl(CComBSTR(L"ui-1"), VARIANT_TRUE, &done));

    EXPECT_EQ(S_FALSE, dtm->Notify(1, L"<DTMInfo/>"));
    dtm->NotifyFromWorker({{100, CComVariant(L"9")}});
    ASSERT_TRUE(dtm->WaitForWorkers());
    EXPECT_TRUE(control->notes.empty());
    EXPECT_EQ((std::vector<std::wstring>{L"RegisterActiveXControl Ui.Ctrl ui-1 object true",
                                         L"UnregisterActiveXControl ui-1 true"}),
              dtm->CallTexts());
}

TEST_F(ScriptedDtmTest, TheFrameworkInterfaceIsRecordedApartFromTheServices) {
    dtm->SetText(L"KEY", L"Text");
    CComPtr<IFrameworkDtmServices> framework = As<IFrameworkDtmServices>();
    ASSERT_TRUE(framework);
    EXPECT_EQ(E_NOTIMPL, framework->Reserved11());
    CComBSTR text;
    ASSERT_EQ(S_OK, framework->GetText(CComBSTR(L"KEY"), &text));
    EXPECT_EQ(L"Text", text.str());
    ASSERT_EQ(S_OK, As<IDTMBaseServices>()->GetText(CComBSTR(L"OTHER"), &text));
    EXPECT_EQ(L"##OTHER", text.str());

    const std::vector<ScriptedCall> calls = dtm->CallsTo(L"GetText");
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(DtmInterface::FrameworkServices, calls[0].on);
    EXPECT_EQ(DtmInterface::BaseServices, calls[1].on);
    // One object: every interface leads back to the same identity.
    CComPtr<IUnknown> fromFramework, fromDtm;
    framework->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromFramework));
    As<IDtm>()->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&fromDtm));
    EXPECT_EQ(fromDtm, fromFramework);
}

TEST_F(ScriptedDtmTest, LeftOutAndFailingInterfaces) {
    dtm->Omit(DtmInterface::FrameworkServices);
    dtm->Omit(DtmInterface::WendrakeAccess);
    EXPECT_FALSE(As<IFrameworkDtmServices>());
    EXPECT_FALSE(As<IWendrakeAccess>());
    EXPECT_TRUE(As<IFrameworkDtmExtension>());

    dtm->SetFailing(DtmInterface::ParameterAccess);
    CComBSTR text;
    EXPECT_EQ(E_FAIL, As<IParameterAccess>()->GetViewData(1, CComBSTR(L"<ListOfControls/>"), &text));
    dtm->SetFailing(DtmInterface::ParameterAccess, false);
    dtm->SetFailing(L"GetDTMInfo");
    EXPECT_EQ(E_FAIL, As<IDTMBaseServices>()->GetDTMInfo(&text));
    EXPECT_EQ(S_OK, As<IParameterAccess>()->GetViewData(1, CComBSTR(L"<ListOfControls/>"), &text));
    // Failed calls are recorded all the same.
    EXPECT_EQ((std::vector<std::wstring>{L"GetViewData 1 <ListOfControls/>", L"GetDTMInfo",
                                         L"GetViewData 1 <ListOfControls/>"}),
              dtm->CallTexts());
}

TEST_F(ScriptedDtmTest, AnswersWhatWasConfigured) {
    dtm->SetParameterDescription(2, 9, 0, L"<ControlData valueType='EFloat'/>");
    dtm->SetWriteAnswer(9, L"Too large");
    dtm->SetAnswer(L"RegisterActiveXControl", false);
    dtm->SetItemAnswer(L"CyclicTimeInterval", CComVariant(500L));
    dtm->SetDialogAnswer(7);
    CComPtr<IParameterAccess> access = As<IParameterAccess>();

    LONG type = -1;
    CComBSTR text;
    ASSERT_EQ(S_OK, access->GetParameterDescription(2, 9, &type, &text));
    EXPECT_EQ(0, type);
    EXPECT_EQ(L"<ControlData valueType='EFloat'/>", text.str());
    ASSERT_EQ(S_OK, access->GetParameterDescription(1, 9, &type, &text));
    EXPECT_EQ(4, type);
    EXPECT_EQ(L"<ControlData />", text.str());
    ASSERT_EQ(S_OK, access->SetEngineeringValue(1, 9, CComBSTR(L"200"), &text));
    EXPECT_EQ(L"Too large", text.str());
    ASSERT_EQ(S_OK, access->SetEngineeringValue(1, 8, CComBSTR(L"1"), &text));
    EXPECT_EQ(L"", text.str());

    VARIANT_BOOL locked = VARIANT_TRUE;
    As<IDTMBaseServices>()->RegisterActiveXControl(CComBSTR(L"Ui"), CComBSTR(L"ui"), nullptr, VARIANT_TRUE,
                                                   &locked);
    EXPECT_EQ(VARIANT_FALSE, locked);
    CComVariant item;
    As<IDTMBaseServices>()->GetItem(CComBSTR(L"CyclicTimeInterval"), &item);
    EXPECT_EQ(L"500", VariantToText(item));
    LONG button = 0;
    As<IUserInteraction>()->ShowDialog(2, CComBSTR(L"T"), CComBSTR(L"Q"), 4, 6, &button);
    EXPECT_EQ(7, button);
}

TEST_F(ScriptedDtmTest, AReactionSeesTheCallBeforeItIsAnswered) {
    dtm->SetParameterDescription(1, 9, 0, L"<ControlData label='old'/>");
    dtm->OnCall([this](const ScriptedCall& call) {
        if (call.name == L"GetParameterDescription")
            dtm->SetParameterDescription(1, 9, 0, L"<ControlData label='new'/>");
    });
    LONG type = 0;
    CComBSTR text;
    As<IParameterAccess>()->GetParameterDescription(1, 9, &type, &text);
    EXPECT_EQ(L"<ControlData label='new'/>", text.str());
}

} // namespace
} // namespace uitest
