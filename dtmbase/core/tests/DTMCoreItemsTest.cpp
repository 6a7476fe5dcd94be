// The concrete core's language, named items and own functions.
#include "dtmbase/core/tests/CoreFixture.h"

#include "common/ErrorCode.h"
#include "common/ExceptionGuards.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/XMLUtilities.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/com/Variant.h"

using namespace corefixture;

namespace {

class DTMCoreItems : public CoreTest {
protected:
    void TearDown() override {
        if (control)
            Run([&] { core->GetUIManager().UnregisterControl(L"online"); });
        CoreTest::TearDown();
    }
    void OpenControl() {
        Run([&] {
            control = MakeComObject<CControlDouble>();
            core->GetUIManager().RegisterControl(L"online", L"online",
                                                 static_cast<IDtmActiveXControl*>(control.p));
        });
    }
    // What the open control heard, once every notification queued so far has arrived.
    std::vector<std::wstring> Heard() {
        CComPtr<CControlDouble> marker;
        const std::wstring key = L"marker" + std::to_wstring(++m_markers);
        Run([&] {
            marker = MakeComObject<CControlDouble>();
            core->GetUIManager().RegisterControl(key, key, static_cast<IDtmActiveXControl*>(marker.p));
            core->GetUIManager().NotifyControl(key, 99, L"");
        });
        EXPECT_TRUE(marker->arrived.Wait());
        Run([&] { core->GetUIManager().UnregisterControl(key); });
        return control->Texts();
    }
    bool SetLanguage(LONG id) {
        return Call([&](VARIANT_BOOL* r) { return core->_SetLanguage(id, r); });
    }
    CComVariant Item(const std::wstring& name) {
        CComVariant value;
        Run([&] { core->Callback_GetItem(name, &value); });
        return value;
    }
    std::wstring ItemText(const std::wstring& name) {
        CComVariant value = Item(name);
        EXPECT_EQ(VT_BSTR, value.vt) << std::string(name.begin(), name.end());
        return value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"";
    }
    // The failure's code, 0 when the hook took the value.
    USHORT SetItem(const std::wstring& name, const CComVariant& value) {
        USHORT code = 0;
        Run([&] {
            try {
                EXPECT_TRUE(core->Callback_SetItem(name, value));
            } catch (...) {
                code = ConvertCaughtException(L"", DTM_SOURCE_FILE, __LINE__).GetErrorCode();
            }
        });
        return code;
    }

    CComPtr<CControlDouble> control;

private:
    int m_markers = 0;
};

const wchar_t kLanguageChanged[] = L"1:<DTMInfo languageChanged='1'/>";

} // namespace

TEST_F(DTMCoreItems, LanguageChangesOnlyToOfferedLanguagesAndTellsTheControls) {
    Start();
    Configure();
    OpenControl();
    EXPECT_EQ(L"1033", GetLanguageSupport().GetLanguage());
    EXPECT_EQ(L"ID_MANUFACTURER en", GetText(L"ID_MANUFACTURER"));

    EXPECT_TRUE(SetLanguage(1031));
    EXPECT_EQ(L"ID_MANUFACTURER de", GetText(L"ID_MANUFACTURER"));
    EXPECT_EQ(std::vector<std::wstring>{kLanguageChanged}, Heard());

    // Not offered, and the one already loaded: nothing loads, nothing is told.
    EXPECT_TRUE(SetLanguage(1036));
    Run([&] { core->Callback_SetLanguage(L"1031"); });
    EXPECT_EQ(L"1031", GetLanguageSupport().GetLanguage());
    EXPECT_EQ(std::vector<std::wstring>{kLanguageChanged}, Heard());

    EXPECT_TRUE(SetLanguage(1033));
    EXPECT_EQ(L"ID_MANUFACTURER en", GetText(L"ID_MANUFACTURER"));
    EXPECT_EQ(2u, Heard().size());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DTMCoreItems, LanguageTheFileLacksFallsBackTo1033AndFails) {
    Start();
    Configure();
    EXPECT_TRUE(SetLanguage(1031));
    OpenControl();
    logger.Entries();
    EXPECT_FALSE(SetLanguage(1040));
    EXPECT_EQ(L"1033", GetLanguageSupport().GetLanguage());
    EXPECT_EQ(L"ID_MANUFACTURER en", GetText(L"ID_MANUFACTURER"));
    const std::vector<LogEntry> errors = Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(L"Language is not supported", errors.front().message);
    EXPECT_EQ(0u, errors.front().category.find(L"CDTMCoreImpl::Callback_SetLanguage"));
    EXPECT_TRUE(Heard().empty());
}

TEST_F(DTMCoreItems, NamedItemsFromBrandingLanguageAndSettings) {
    Start();
    Configure();
    struct Case {
        const wchar_t* name;
        std::wstring text;
    };
    for (const Case& c :
         {Case{L"CompanyLogoPath", DtmFolder() + L"Images\\Logo.bmp"},
          Case{L"DeviceImagePath", DtmFolder() + L"Images\\KorvanePyrel1.bmp"},
          Case{L"ABOUT_VIEW_URL", DtmFolder() + L"HTML\\About.htm"},
          Case{L"DeviceCategory", L"ID_CATEGORY_OF_DEVICE en"}, Case{L"Manufacturer", L"ID_MANUFACTURER en"},
          Case{L"DTMVersion", L"2.4.0.7"}, Case{L"IsConsistencyUploadNeeded", L"1"}})
        EXPECT_EQ(c.text, ItemText(c.name)) << c.name;
    CComVariant interval = Item(L"CyclicTimeInterval");
    EXPECT_EQ(VT_UINT, interval.vt);
    EXPECT_EQ(10000u, interval.uintVal);
    for (const wchar_t* unknown : {L"isidentitycheckneeded", L"Unknown", L""})
        EXPECT_EQ(VT_EMPTY, Item(unknown).vt) << unknown;
}

TEST_F(DTMCoreItems, FailedIdentityCheckIsAnsweredOnceThenForgotten) {
    Start();
    EXPECT_EQ(L"1", ItemText(L"IsIdentityCheckNeeded"));
    core->SetIdentityState(1);
    EXPECT_EQ(L"0", ItemText(L"IsIdentityCheckNeeded"));
    core->SetIdentityState(2);
    EXPECT_EQ(L"1", ItemText(L"IsIdentityCheckNeeded"));
    EXPECT_EQ(0, core->IdentityState());
    EXPECT_EQ(L"1", ItemText(L"IsIdentityCheckNeeded"));
}

TEST_F(DTMCoreItems, SettingsItemsTakeDecimalNumbersOnly) {
    Start();
    Configure();
    EXPECT_EQ(0, SetItem(L"MaxNumberOfWorkerQueueItems", CComVariant(5)));
    EXPECT_EQ(5u, core->Worker().Limit());
    for (const wchar_t* text : {L"-1", L"", L"x"}) {
        EXPECT_EQ(ERR_STD_EXCEPTION, SetItem(L"MaxNumberOfWorkerQueueItems", CComVariant(text))) << text;
        EXPECT_EQ(5u, core->Worker().Limit());
    }
    for (const CComVariant& value : {CComVariant(1), CComVariant(L"abc")})
        EXPECT_EQ(ERR_ITEM_NOT_FOUND, SetItem(L"maxNumberOfWorkerQueueItems", value));
    Force(DTM_STATE_ONLINE);
    frame.Double().Clear();
    EXPECT_EQ(0, SetItem(L"PrintRequest", CComVariant(3)));
    EXPECT_EQ(1u, FrameCalls(L"OnPrint"));
}

TEST_F(DTMCoreItems, OwnFunctionsCarryTheirControlsAndLabel) {
    Start();
    Configure();
    std::wstring functions;
    Run([&] {
        functions = core->GetFunctionManager().GetXML(
            L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>");
    });
    CComPtr<IXMLDOMDocument2> dom =
        GetXMLLoader().LoadFromString(functions, false, GetNullNamespaceManager());
    EXPECT_EQ(L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL en",
              CXMLUtilities::GetAttributeValue(dom, L"//*[@functionId='10']", L"label", true));
    EXPECT_EQ(L"1", CXMLUtilities::GetAttributeValue(dom, L"//*[@functionId='3']",
                                                     L"printableStandardFunction", true));
    EXPECT_EQ(L"fdtObserve", CXMLUtilities::GetAttributeValue(dom, L"//*[@functionId='4']//*[@applicationId]",
                                                              L"applicationId", true));
    EXPECT_EQ(L"0", CXMLUtilities::GetAttributeValue(dom, L"//*[@functionId='4']",
                                                     L"printableStandardFunction", true));
    // The offline function comes after the table's entries, printable and available without a device.
    EXPECT_EQ(L"1", CXMLUtilities::GetAttributeValue(dom, L"//*[@functionId='2']",
                                                     L"printableStandardFunction", true));
    const size_t offline = functions.find(L"functionId=\"2\"");
    ASSERT_NE(std::wstring::npos, offline);
    EXPECT_LT(functions.find(L"functionId=\"10\""), offline);
    const std::wstring offlineEntry =
        functions.substr(offline, functions.find(L"</StandardFunction>", offline) - offline);
    EXPECT_NE(std::wstring::npos, offlineEntry.find(L"enabled=\"1\""));
    EXPECT_NE(std::wstring::npos, offlineEntry.find(L"applicationId=\"fdtOfflineParameterize\""));
    std::wstring online;
    std::wstring observe;
    std::wstring offlineProgId;
    std::wstring about;
    Run([&] {
        offlineProgId = core->GetFunctionManager().FindActiveXProgId(
            core->GetFunctionManager().GetFunctionCall(2, false));
        online = core->GetFunctionManager().FindActiveXProgId(
            core->GetFunctionManager().GetFunctionCall(3, false));
        observe = core->GetFunctionManager().FindActiveXProgId(
            core->GetFunctionManager().GetFunctionCall(4, false));
        about = core->GetFunctionManager().FindActiveXProgId(
            core->GetFunctionManager().GetFunctionCall(10, false));
    });
    EXPECT_EQ(L"Sorrelin.KorvanePyrel1Ctrl", online);
    EXPECT_EQ(L"Wendrake.UICtrl", observe);
    EXPECT_EQ(L"Calderis.KorvanePyrel1Ctrl", offlineProgId);
    EXPECT_EQ(L"Lumivex.DTMInformationView", about);

    // The offline user interface's print request reaches the frame.
    frame.Double().Clear();
    EXPECT_EQ(0, SetItem(L"PrintRequest", CComVariant(2)));
    EXPECT_EQ(1u, FrameCalls(L"OnPrint"));
}
