// The DTM object as its own user controls meet it: the offline, online and observe controls ask
// for its private interfaces on the frame thread and use them over the full generated layer.
#include "Tessaro/tests/ServerFixture.h"

#include "dtmbase/tests/FrameDoubles.h"
#include "platform/base/Text.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t* const kControls[] = {L"Calderis.KorvanePyrel1Ctrl", L"Sorrelin.KorvanePyrel1Ctrl",
                                    L"Wendrake.UICtrl"};

class UserControlTest : public CTessaroServerTest {
protected:
    void SetUp() override {
        CTessaroServerTest::SetUp();
        dtm = Create<IDtm>();
        ASSERT_TRUE(dtm);
        OnFrame([&] {
            ASSERT_EQ(S_OK, dtm->QueryInterface(&services));
            ASSERT_EQ(S_OK, dtm->QueryInterface(&access));
            ASSERT_EQ(S_OK, dtm->QueryInterface(&interaction));
            ASSERT_EQ(S_OK, dtm->QueryInterface(&observe));
            for (CComPtr<CControlDouble>& control : controls)
                control = MakeComObject<CControlDouble>();
        });
        Enable(dtm);
    }
    void TearDown() override {
        if (dtm) {
            PrepareToRelease(dtm);
            OnFrame([&] {
                services.Release();
                access.Release();
                interaction.Release();
                observe.Release();
                dtm.Release();
                for (CComPtr<CControlDouble>& control : controls)
                    control.Release();
            });
        }
        CTessaroServerTest::TearDown();
    }
    void Configure() {
        OnFrame([&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            ASSERT_EQ(S_OK, dtm->InitNew(CComBSTR(CRegisteredServer::kDeviceType), &done));
            ASSERT_EQ(VARIANT_TRUE, done);
            ASSERT_EQ(S_OK, dtm->Config(CComBSTR(CRegisteredServer::kUser), &done));
            ASSERT_EQ(VARIANT_TRUE, done);
        });
    }
    std::wstring DTMInfo() {
        CComBSTR text;
        OnFrame([&] { EXPECT_EQ(S_OK, services->GetDTMInfo(&text)); });
        return text.str();
    }
    bool Register(size_t control, VARIANT_BOOL lock) {
        VARIANT_BOOL result = VARIANT_FALSE;
        OnFrame([&] {
            EXPECT_EQ(S_OK, services->RegisterActiveXControl(
                                CComBSTR(kControls[control]), CComBSTR(std::to_wstring(control)),
                                static_cast<IDtmActiveXControl*>(controls[control].p), lock, &result));
        });
        return result == VARIANT_TRUE;
    }
    bool Unregister(size_t control, VARIANT_BOOL unlock) {
        VARIANT_BOOL result = VARIANT_FALSE;
        OnFrame([&] {
            EXPECT_EQ(S_OK, services->UnregisterActiveXControl(CComBSTR(std::to_wstring(control)), unlock,
                                                               &result));
        });
        return result == VARIANT_TRUE;
    }
    size_t Heard(const std::wstring& method) {
        size_t count = 0;
        for (const auto& call : Frame().Calls())
            count += call.method == method ? 1 : 0;
        return count;
    }
    // The text of a call's answer on the frame thread; "<failed>" when it did not succeed.
    std::wstring Answer(const std::function<HRESULT(BSTR*)>& call) {
        CComBSTR text;
        HRESULT hr = E_UNEXPECTED;
        OnFrame([&] { hr = call(&text); });
        return SUCCEEDED(hr) ? text.str() : L"<failed>";
    }

    CComPtr<IDtm> dtm;
    CComPtr<IDTMBaseServices> services;
    CComPtr<IParameterAccess> access;
    CComPtr<IUserInteraction> interaction;
    CComPtr<IWendrakeAccess> observe;
    CComPtr<CControlDouble> controls[3];
};

} // namespace

TEST_F(UserControlTest, StateDocumentFollowsTheDTM) {
    const std::wstring enabled = DTMInfo();
    EXPECT_NE(std::wstring::npos, enabled.find(L"state=\"NewEnabled\"")) << text::ToUtf8(enabled);
    EXPECT_NE(std::wstring::npos, enabled.find(L"tag=\"\" name=\"\"")) << text::ToUtf8(enabled);
    Configure();
    const std::wstring configured = DTMInfo();
    EXPECT_EQ(0u, configured.find(L"<DTMInfo state=\"Configured\" dataSetState=\"default\" tag=\""))
        << text::ToUtf8(configured);
    EXPECT_NE(std::wstring::npos, configured.find(L"name=\"KorvanePyrel1\" userLevel=\"maintenance\""))
        << text::ToUtf8(configured);
}

TEST_F(UserControlTest, TextsVersionAndItemsAnswerThroughTheObject) {
    Configure();
    EXPECT_EQ(L"##NO_SUCH_KEY",
              Answer([&](BSTR* out) { return services->GetText(CComBSTR(L"NO_SUCH_KEY"), out); }));
    EXPECT_EQ(L"", Answer([&](BSTR* out) { return services->GetVersionInfo(out); }));

    struct Case {
        const wchar_t* name;
        CComVariant value;
        HRESULT hr;
    };
    const Case cases[] = {
        {L"NoSuchItem", CComVariant(1), static_cast<HRESULT>(0x8004020C)},
        {L"MaxNumberOfWorkerQueueItems", CComVariant(L"many"), static_cast<HRESULT>(0x80040226)},
        {L"MaxNumberOfWorkerQueueItems", CComVariant(L"25"), S_OK},
    };
    for (const Case& c : cases)
        OnFrame([&] {
            VARIANT_BOOL accepted = VARIANT_FALSE;
            EXPECT_EQ(c.hr, services->SetItem(CComBSTR(c.name), c.value, &accepted)) << text::ToUtf8(c.name);
            EXPECT_EQ(SUCCEEDED(c.hr) ? VARIANT_TRUE : VARIANT_FALSE, accepted);
            CComPtr<IErrorInfo> info;
            EXPECT_EQ(FAILED(c.hr) ? S_OK : S_FALSE, GetErrorInfo(0, &info)) << text::ToUtf8(c.name);
        });
    OnFrame([&] {
        CComVariant version;
        EXPECT_EQ(S_OK, services->GetItem(CComBSTR(L"DTMVersion"), &version));
        EXPECT_EQ(VT_BSTR, version.vt);
    });
}

TEST_F(UserControlTest, ControlsHearTheDTMAndGiveTheirLockBack) {
    Configure();
    Frame().Clear();
    EXPECT_TRUE(Register(0, VARIANT_TRUE));
    EXPECT_TRUE(Register(1, VARIANT_TRUE));
    EXPECT_TRUE(Register(2, VARIANT_FALSE));
    EXPECT_EQ(1u, Heard(L"LockDataSet")) << "one frame lock for both controls";
    OnFrame([&] {
        for (CComPtr<CControlDouble>& control : controls)
            EXPECT_GT(control->RefCountForTest(), 1) << "kept for its notifications";
    });

    VARIANT_BOOL done = VARIANT_FALSE;
    OnFrame([&] { EXPECT_EQ(S_OK, dtm->PrivateDialogEnabled(VARIANT_TRUE, &done)); });
    for (CComPtr<CControlDouble>& control : controls) {
        ASSERT_TRUE(control->arrived.Wait());
        EXPECT_EQ(L"1:<DTMInfo isPrivateDialogEnabled='1' />", control->Texts().back());
    }

    EXPECT_TRUE(Unregister(0, VARIANT_TRUE));
    EXPECT_EQ(0u, Heard(L"UnlockDataSet")) << "the online control still holds the lock";
    EXPECT_TRUE(Unregister(1, VARIANT_TRUE));
    EXPECT_TRUE(Unregister(2, VARIANT_FALSE));
    EXPECT_EQ(1u, Heard(L"UnlockDataSet"));
    OnFrame([&] {
        for (CComPtr<CControlDouble>& control : controls)
            EXPECT_EQ(1, control->RefCountForTest()) << "nothing of the control is kept";
    });

    // A frame that refuses the lock: registered all the same.
    Frame().Script(L"LockDataSet", {S_OK, VARIANT_FALSE});
    EXPECT_FALSE(Register(0, VARIANT_TRUE));
    EXPECT_TRUE(Unregister(0, VARIANT_FALSE));
}

TEST_F(UserControlTest, CloseRequestAsksTheFrameLater) {
    Configure();
    CTestEvent closed;
    Frame().SignalOn(L"CloseActiveXControlRequest", closed.get());
    OnFrame([&] {
        EXPECT_EQ(S_OK, services->CloseRequest(CComBSTR(L"7")));
        EXPECT_FALSE(closed.IsSet());
    });
    ASSERT_TRUE(closed.Wait());
    EXPECT_TRUE(HasHeard(L"CloseActiveXControlRequest 7"));
}

TEST_F(UserControlTest, ViewsAndValuesOfTheGeneratedLayer) {
    Configure();
    const CComBSTR offline(kControls[0]);
    EXPECT_EQ(0u, Answer([&](BSTR* out) {
                      return access->GetLayoutDescription(offline, 1, out);
                  }).find(L"<UILayoutDescription"));
    EXPECT_EQ(0u, Answer([&](BSTR* out) {
                      return access->GetMenuLayoutDescription(offline, 1, 1, out);
                  }).find(L"<UILayoutDescription"));
    OnFrame([&] {
        EXPECT_EQ(S_OK, access->SetEngineeringValue(1, 9, CComBSTR(L"2.5"), nullptr));
        LONG type = -1;
        CComBSTR data;
        EXPECT_EQ(S_OK, access->GetParameterDescription(1, 9, &type, &data));
        EXPECT_NE(std::wstring::npos, data.str().find(L"value=\"2.50\"")) << text::ToUtf8(data.str());
        CComBSTR untouched;
        EXPECT_EQ(E_FAIL, access->GetParameterDescription(7, 9, &type, &untouched));
        EXPECT_EQ(nullptr, untouched.m_str);

        LONG value = 0;
        CComBSTR call(L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
                      L"func:functionId='3'/></FDT>");
        EXPECT_EQ(S_OK, access->GetFunctionId(call, &value));
        EXPECT_EQ(2, value);
    });

    const std::wstring first = Answer([&](BSTR* out) { return observe->GetObserveParameters(out); });
    EXPECT_EQ(0u, first.find(L"<WendrakeParams")) << text::ToUtf8(first);
    EXPECT_EQ(first, Answer([&](BSTR* out) { return observe->GetObserveParameters(out); }));
}

TEST_F(UserControlTest, QuestionsGoToTheFrameUser) {
    Configure();
    Frame().Script(L"UserDialog", {.text = L"<FDT><Answer resultMessage='buttonYes'/></FDT>"});
    OnFrame([&] {
        LONG pressed = 0;
        EXPECT_EQ(S_OK,
                  interaction->ShowDialog(2, CComBSTR(L"Offline"), CComBSTR(L"Discard?"), 4, 6, &pressed));
        EXPECT_EQ(6, pressed);
        EXPECT_EQ(S_OK, interaction->ShowMessage(1, CComBSTR(L"Offline"), CComBSTR(L"Cannot close")));
        EXPECT_EQ(E_POINTER, interaction->ShowDialog(2, CComBSTR(L"T"), CComBSTR(L"X"), 4, 6, nullptr));
    });
    EXPECT_EQ(2u, Heard(L"UserDialog"));
}

TEST_F(UserControlTest, EditSessionsAndDocumentationThroughTheObject) {
    Configure();
    ASSERT_TRUE(Register(0, VARIANT_FALSE));
    CTestEvent saveRequested;
    Frame().SignalOn(L"SaveRequest", saveRequested.get());
    VARIANT_BOOL answer = VARIANT_FALSE;
    OnFrame([&] {
        EXPECT_EQ(E_POINTER, access->ManageEditSession(1, 2, CComBSTR(L""), nullptr));
        EXPECT_EQ(S_OK, access->SetEngineeringValue(1, 9, CComBSTR(L"3.5"), nullptr));
        EXPECT_EQ(S_OK, access->ManageEditSession(1, 2, CComBSTR(L""), &answer));
    });
    EXPECT_EQ(VARIANT_TRUE, answer);
    // The commit on the worker asks the frame to save.
    EXPECT_TRUE(saveRequested.Wait());
    Frame().SignalOn(L"SaveRequest", nullptr);

    CComPtr<IDtmDocumentation> documentation;
    CComBSTR text;
    OnFrame([&] {
        ASSERT_EQ(S_OK, dtm->QueryInterface(&documentation));
        CComBSTR call(
            L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml' "
            L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'><FDTFunctionCall func:functionId='3' "
            L"ops:operationPhase='engineering'/></FDT>");
        EXPECT_EQ(S_OK, documentation->GetDocumentation(call, &text));
        documentation.Release();
    });
    EXPECT_NE(0u, text.Length());
    OnFrame([&] {
        VARIANT_BOOL all = VARIANT_FALSE;
        EXPECT_EQ(S_OK, access->CancelPreEditAction(CComBSTR(kControls[0]), VARIANT_TRUE, &all));
        EXPECT_EQ(VARIANT_TRUE, all);
    });
}
