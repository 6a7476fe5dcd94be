// Views, values, messages and observed parameters for the user controls, on the frame thread over
// a concrete core whose device model is a recording stand-in.
#include "dtmbase/core/DTMCoreImpl.h"

#include "DeviceModel/tests/DescriptionServiceDoubles.h"
#include "common/ErrorCode.h"
#include "common/LanguageSupport.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/core/tests/CoreFixture.h"
#include "dtmbase/tests/FrameDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace corefixture;

namespace {

// Answers each call with its name and arguments; store 7 is unknown, as in the registry.
class CRecordingUIService : public CNullUIService {
public:
    std::wstring GetViewData(LONG storeId, const std::wstring& request) override {
        return Answer(L"ViewData", storeId, request);
    }
    std::wstring GetViewData(IUserInfo* user, const std::wstring& progId, LONG storeId,
                             LONG menuId) override {
        this->user = user;
        return Answer(L"MenuViewData", storeId, progId + L"," + std::to_wstring(menuId));
    }
    std::wstring GetLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId) override {
        this->user = user;
        return Answer(L"Layout", storeId, progId);
    }
    std::wstring GetMenuLayoutDescription(IUserInfo* user, const std::wstring& progId, LONG storeId,
                                          LONG menuId) override {
        this->user = user;
        return Answer(L"MenuLayout", storeId, progId + L"," + std::to_wstring(menuId));
    }
    std::wstring GetParameterDescription(LONG storeId, LONG parameterId, LONG* type) override {
        if (type)
            *type = 2;
        return Answer(L"ControlData", storeId, std::to_wstring(parameterId));
    }
    std::wstring SetEngineeringValue(LONG storeId, LONG parameterId, const std::wstring& value) override {
        written.push_back(std::to_wstring(parameterId) + L"=" + value);
        return Answer(L"Written", storeId, value);
    }

    IUserInfo* user = nullptr;
    std::vector<std::wstring> written;

private:
    static std::wstring Answer(const std::wstring& what, LONG storeId, const std::wstring& detail) {
        if (storeId == 7)
            throw std::runtime_error("Unknown virtual memory");
        return what + L"(" + std::to_wstring(storeId) + L"," + detail + L")";
    }
};

class CViewModel : public IDeviceModel {
public:
    CParameters* GetParameters() override { return nullptr; }
    CCommunicationService* GetCommunicationService() override { return nullptr; }
    IUIService* GetUIService() override { return withServices ? &ui : nullptr; }
    CUploadService* GetUploadService() override { return nullptr; }
    IObserveService* GetObserveService() override { return withServices ? &observe : nullptr; }
    CDownloadService* GetDownloadService() override { return nullptr; }
    IDocumentationService* GetDocumentationService() override { return nullptr; }
    IAuditService* GetAuditService() override { return nullptr; }
    IIdentificationService* GetIdentificationService() override { return nullptr; }
    IPersistenceService* GetPersistenceService() override { return nullptr; }
    IExportService* GetExportService() override { return nullptr; }
    COperations* GetOperations() override { return nullptr; }
    IOnlineConsistencyService* GetOnlineConsistencyService() override { return nullptr; }
    ICommonServices* GetCommonServices() override { return nullptr; }

    bool withServices = true;
    CRecordingUIService ui;
    CNullObserveService observe;
};

class DTMCoreViewsTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        frame.Double().Script(L"UserDialog", {.text = L"<FDT><Answer resultMessage='buttonYes'/></FDT>"});
    }
    // The core over the stand-in model, in the frame's container.
    void StartOverStandIn() {
        Start([&](CTestCore& c) { c.ReplaceModel(model = new CViewModel()); });
        PersistInitNew();
        ASSERT_TRUE(Environment());
        // The core finds no language file of its own: what it logs for that is not counted.
        logged = logger.Entries().size();
    }
    void StartConfigured() {
        Start();
        Configure();
        logged = logger.Entries().size();
    }
    HRESULT On(const std::function<HRESULT()>& call) { return ResultOn(frame, call); }
    // A text answer; "<untouched>" when the call left the out value alone.
    std::wstring Answer(HRESULT expected, const std::function<HRESULT(BSTR*)>& call) {
        CComBSTR sentinel(L"<untouched>");
        BSTR out = sentinel.m_str;
        EXPECT_EQ(expected, On([&] { return call(&out); }));
        std::wstring text(com::BstrView(out));
        if (out != sentinel.m_str)
            SysFreeString(out);
        return text;
    }
    // The level-1 entries written since the start.
    std::vector<LogEntry> NewErrors() {
        std::vector<LogEntry> found;
        const auto entries = logger.Entries();
        for (size_t i = logged; i < entries.size(); ++i)
            if (entries[i].level == LOG_LEVEL_ERROR)
                found.push_back(entries[i]);
        return found;
    }
    // Ends the base services the way the frame's release does.
    void Release() {
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
        frame.Run([] {});
        ASSERT_FALSE(core->HasBaseServices());
        logged = logger.Entries().size();
    }
    IUIService& RealService() { return *core->m_pDeviceModel->GetUIService(); }

    doctest::CFrameSchemas schemas;
    CViewModel* model = nullptr; // owned by the core
    size_t logged = 0;
};

const CComBSTR kProgId(L"Calderis.KorvanePyrel1Ctrl");

} // namespace

TEST_F(DTMCoreViewsTest, ParameterAccessHandsOnTheServiceAnswers) {
    StartOverStandIn();
    struct Case {
        const wchar_t* expected;
        std::function<HRESULT(CTestCore&, BSTR*)> call;
    };
    const Case cases[] = {
        {L"Layout(1,Calderis.KorvanePyrel1Ctrl)",
         [](CTestCore& c, BSTR* out) { return c.Views()._GetLayoutDescription(kProgId, 1, out); }},
        {L"MenuViewData(2,Calderis.KorvanePyrel1Ctrl,40)",
         [](CTestCore& c, BSTR* out) { return c.Views()._GetMenuViewData(kProgId, 2, 40, out); }},
        {L"MenuLayout(1,Calderis.KorvanePyrel1Ctrl,41)",
         [](CTestCore& c, BSTR* out) { return c.Views()._GetMenuLayoutDescription(kProgId, 1, 41, out); }},
        {L"ViewData(2,<ListOfControls/>)",
         [](CTestCore& c, BSTR* out) {
             return c.Views()._GetViewData(2, CComBSTR(L"<ListOfControls/>"), out);
         }},
        {L"ControlData(1,12)",
         [](CTestCore& c, BSTR* out) { return c.Views()._GetParameterDescription(1, 12, nullptr, out); }},
        {L"Written(1,4.5)",
         [](CTestCore& c, BSTR* out) {
             return c.Views()._SetEngineeringValue(1, 12, CComBSTR(L"4.5"), out);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Answer(S_OK, [&](BSTR* out) { return c.call(*core, out); }));
    }
    // The menu-driven calls filter with the frame user's information.
    EXPECT_EQ(core->GetUserInfo(), model->ui.user);
    EXPECT_NE(nullptr, model->ui.user);
    EXPECT_TRUE(NewErrors().empty());

    LONG type = 0;
    EXPECT_EQ(L"ControlData(2,13)", Answer(S_OK, [&](BSTR* out) {
                  return core->Views()._GetParameterDescription(2, 13, &type, out);
              }));
    EXPECT_EQ(2, type);
}

TEST_F(DTMCoreViewsTest, LayoutsAndViewsAreTheUIServiceTextsForTheFrameUser) {
    StartConfigured();
    IUserInfo* user = core->GetUserInfo();
    const std::wstring layout = RealService().GetLayoutDescription(user, kProgId.str(), 1);
    EXPECT_EQ(0u, layout.find(L"<UILayoutDescription")) << doctest::Narrow(layout.substr(0, 80));
    EXPECT_EQ(layout,
              Answer(S_OK, [&](BSTR* out) { return core->Views()._GetLayoutDescription(kProgId, 1, out); }));
    EXPECT_EQ(RealService().GetMenuLayoutDescription(user, kProgId.str(), 1, 1), Answer(S_OK, [&](BSTR* out) {
                  return core->Views()._GetMenuLayoutDescription(kProgId, 1, 1, out);
              }));
    EXPECT_EQ(RealService().GetViewData(user, kProgId.str(), 1, 1),
              Answer(S_OK, [&](BSTR* out) { return core->Views()._GetMenuViewData(kProgId, 1, 1, out); }));
    const std::wstring request = L"<ListOfControls><Control tag='9'/></ListOfControls>";
    EXPECT_EQ(RealService().GetViewData(1, request),
              Answer(S_OK, [&](BSTR* out) { return core->Views()._GetViewData(1, CComBSTR(request), out); }));
    EXPECT_TRUE(NewErrors().empty());
}

TEST_F(DTMCoreViewsTest, UnknownStoreIsLoggedOnceAndLeavesTheOutValuesAlone) {
    StartConfigured();
    LONG type = 99;
    EXPECT_EQ(L"<untouched>", Answer(E_FAIL, [&](BSTR* out) {
                  return core->Views()._GetParameterDescription(7, 9, &type, out);
              }));
    const auto errors = NewErrors();
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(core->GetTag(), errors[0].category);
    EXPECT_NE(std::wstring::npos,
              (errors[0].message + errors[0].details).find(GetText(L"UNKNOWN_VIRTUAL_MEMORY")))
        << doctest::Narrow(errors[0].message + L"|" + errors[0].details);
}

TEST_F(DTMCoreViewsTest, WithoutTheModelsServicesEveryCallFails) {
    StartOverStandIn();
    model->withServices = false;
    EXPECT_EQ(L"<untouched>",
              Answer(E_FAIL, [&](BSTR* out) { return core->Views()._GetViewData(1, nullptr, out); }));
    EXPECT_EQ(L"<untouched>",
              Answer(E_FAIL, [&](BSTR* out) { return core->Views()._GetObserveParameters(out); }));
    EXPECT_EQ(E_FAIL, On([&] { return core->Views()._SetEngineeringValue(1, 9, CComBSTR(L"3"), nullptr); }));
    EXPECT_EQ(3u, NewErrors().size());
}

TEST_F(DTMCoreViewsTest, EngineeringValueWithoutResultPointerIsWritten) {
    StartConfigured();
    EXPECT_EQ(S_OK, On([&] { return core->Views()._SetEngineeringValue(1, 9, CComBSTR(L"2.5"), nullptr); }));
    LONG type = -1;
    const std::wstring data =
        Answer(S_OK, [&](BSTR* out) { return core->Views()._GetParameterDescription(1, 9, &type, out); });
    EXPECT_EQ(0, type) << "a float";
    EXPECT_NE(std::wstring::npos, data.find(L"value=\"2.50\"")) << doctest::Narrow(data);
    CComBSTR refusal;
    EXPECT_EQ(S_OK, On([&] { return core->Views()._SetEngineeringValue(1, 9, CComBSTR(L"500"), &refusal); }));
    EXPECT_NE(0u, refusal.Length()) << "beyond the range";
    EXPECT_TRUE(NewErrors().empty());
}

TEST_F(DTMCoreViewsTest, FunctionIdNamesTheDataSetOfTheFunction) {
    StartOverStandIn();
    const std::wstring call =
        L"<FDT xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall func:functionId='";
    struct Case {
        std::wstring text;
        HRESULT hr;
        LONG value;
        size_t errors;
    };
    const Case cases[] = {
        {call + L"3'/></FDT>", S_OK, 2, 0},
        {call + L"2'/></FDT>", S_OK, 1, 0},
        {call + L"10'/></FDT>", S_OK, -5, 0},
        {L"<FDT xmlns:func='x-schema:Other.xml'><FDTFunctionCall func:functionId='3'/></FDT>", E_FAIL, -5, 1},
        {L"<FDT><FDTFunctionCall functionId='3'/></FDT>", E_FAIL, -5, 1},
        {call + L"three'/></FDT>", E_FAIL, -5, 1},
        {L"not xml", E_FAIL, -5, 1},
    };
    for (const Case& c : cases) {
        const size_t before = NewErrors().size();
        LONG value = -5;
        EXPECT_EQ(c.hr, On([&] { return core->Views()._GetFunctionId(CComBSTR(c.text), &value); }))
            << doctest::Narrow(c.text);
        EXPECT_EQ(c.value, value) << doctest::Narrow(c.text);
        EXPECT_EQ(c.errors, NewErrors().size() - before) << doctest::Narrow(c.text);
    }
    EXPECT_EQ(E_POINTER,
              On([&] { return core->Views()._GetFunctionId(CComBSTR(call + L"3'/></FDT>"), nullptr); }));
}

TEST_F(DTMCoreViewsTest, DialogsGoThroughTheFrame) {
    StartOverStandIn();
    LONG pressed = -1;
    EXPECT_EQ(S_OK, On([&] {
                  return core->Views()._ShowDialog(2, CComBSTR(L"Title"), CComBSTR(L"Close?"), 4, 6,
                                                   &pressed);
              }));
    EXPECT_EQ(6, pressed);
    EXPECT_EQ(S_OK,
              On([&] { return core->Views()._ShowMessage(1, CComBSTR(L"Title"), CComBSTR(L"Saved")); }));
    const auto calls = frame.Double().Calls();
    std::vector<std::wstring> messages;
    for (const auto& c : calls)
        if (c.method == L"UserDialog")
            messages.push_back(c.args.at(1));
    ASSERT_EQ(2u, messages.size());
    EXPECT_NE(std::wstring::npos, messages[1].find(L"buttonsOk")) << doctest::Narrow(messages[1]);

    // A null result shows nothing.
    frame.Double().Clear();
    EXPECT_EQ(E_POINTER, On([&] {
                  return core->Views()._ShowDialog(2, CComBSTR(L"T"), CComBSTR(L"X"), 4, 6, nullptr);
              }));
    EXPECT_TRUE(frame.Double().Calls().empty());
}

TEST_F(DTMCoreViewsTest, TheProcessValuesAreObservedInIdOrderOnce) {
    StartConfigured();
    const std::wstring document = core->m_pDeviceModel->GetObserveService()->GetParameterDocument();
    CComPtr<IXMLDOMDocument2> dom = GetXMLLoader().LoadFromString(document, false, GetNullNamespaceManager());
    ASSERT_NE(nullptr, dom.p) << doctest::Narrow(document);
    std::vector<std::wstring> ids;
    for (const CComPtr<IXMLDOMNode>& node : fdtdoc::SelectNodes(dom, L"/WendrakeParams/Parameter")) {
        ids.push_back(CXMLUtilities::GetAttributeValue(node, L"", L"parameterID", true));
        // Labels and units are the DTM's own texts.
        EXPECT_FALSE(CXMLUtilities::GetAttributeValue(node, L"", L"label", true).empty());
        EXPECT_FALSE(CXMLUtilities::GetAttributeValue(node, L"", L"unit", true).empty());
    }
    const std::vector<std::wstring> processValues = {L"4", L"11", L"114", L"116"};
    EXPECT_EQ(processValues, ids) << doctest::Narrow(document);
}

TEST_F(DTMCoreViewsTest, ObserveParametersAreIndependentCopies) {
    StartConfigured();
    const std::wstring expected = core->m_pDeviceModel->GetObserveService()->GetParameterDocument();
    EXPECT_EQ(0u, expected.find(L"<WendrakeParams")) << doctest::Narrow(expected);
    BSTR first = nullptr;
    BSTR second = nullptr;
    EXPECT_EQ(S_OK, On([&] { return core->Views()._GetObserveParameters(&first); }));
    EXPECT_EQ(S_OK, On([&] { return core->Views()._GetObserveParameters(&second); }));
    ASSERT_NE(nullptr, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(expected, first);
    SysFreeString(first);
    EXPECT_EQ(expected, second);
    SysFreeString(second);
    EXPECT_EQ(E_POINTER, On([&] { return core->Views()._GetObserveParameters(nullptr); }));
}

TEST_F(DTMCoreViewsTest, AfterTheReleaseTheViewsFailCleanly) {
    StartConfigured();
    Release();
    EXPECT_EQ(L"<untouched>", Answer(E_FAIL, [&](BSTR* out) {
                  return core->Views()._GetLayoutDescription(kProgId, 1, out);
              }));
    EXPECT_EQ(L"<untouched>",
              Answer(E_FAIL, [&](BSTR* out) { return core->Views()._GetObserveParameters(out); }));
    LONG pressed = -1;
    EXPECT_EQ(S_OK, On([&] {
                  return core->Views()._ShowDialog(2, CComBSTR(L"T"), CComBSTR(L"X"), 4, 6, &pressed);
              }));
    EXPECT_EQ(0, pressed);
    EXPECT_EQ(E_FAIL, On([&] { return core->Views()._ShowMessage(1, CComBSTR(L"T"), CComBSTR(L"X")); }));
    const auto errors = NewErrors();
    ASSERT_EQ(4u, errors.size());
    for (const LogEntry& entry : errors)
        EXPECT_EQ(CBaseException(L"", ERR_CLASS_NOT_INITIALIZED, L"").GetDescription(), entry.message);
}
