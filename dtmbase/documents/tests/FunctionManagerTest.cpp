#include "dtmbase/documents/FunctionManagerImpl.h"

#include "common/ErrorCode.h"
#include "common/XMLComHelpers.h"
#include "common/tests/TempFolder.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/documents/DocumentXml.h"
#include "dtmbase/documents/tests/DocumentTestSupport.h"
#include "dtmbase/documents/tests/FunctionDoubles.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using doctest::CodeOf;
using doctest::FailureOf;
using doctest::Narrow;

namespace {

const wchar_t kOnlineControl[] = L"Sorrelin.KorvanePyrel1Ctrl";
const wchar_t kAboutPage[] = L"Lumivex.DTMInformationView";
const wchar_t kAboutLabelKey[] = L"DTMCOREIMPL_ABOUTDTM_FUNCTION_LABEL";

std::wstring PhaseDocument(const std::wstring& phase) {
    return L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='" + phase + L"'/>";
}

std::wstring CallFor(const std::wstring& functionId) {
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
           L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:ops='x-schema:FDTOperationPhaseSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" +
           functionId + L"' ops:operationPhase='notSupported'/></FDT>";
}

// The attributes of an element in document order, "name=value" joined by blanks.
std::wstring Attributes(IXMLDOMNode* element) {
    std::wstring out;
    CComPtr<IXMLDOMNamedNodeMap> map;
    element->get_attributes(&map);
    long count = 0;
    map->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        map->get_item(i, &attribute);
        out += (out.empty() ? L"" : L" ") + xmlcom::NodeName(attribute) + L"=" +
               xmlcom::NodeValueText(attribute);
    }
    return out;
}

class FunctionManager : public ::testing::Test {
protected:
    void SetUp() override {
        texts.AddText(kAboutLabelKey, L"About the DTM");
        manager.Initialize(&status, &events, &controls, &hooks);
    }
    void RegisterOwnFunctions() {
        manager.AddStandardFunction(3, 12, kOnlineControl, 0, true);
        manager.AddActiveXFunction(10, kAboutLabelKey, kAboutPage, 2, false);
    }
    CComPtr<IXMLDOMDocument2> Read(LONG state, const std::wstring& phase = L"runtime") {
        status.state = state;
        const std::wstring text = manager.GetXML(PhaseDocument(phase));
        lastXml = text;
        return GetXMLLoader().LoadFromString(text, false, GetFdtCommonNamespaceManager());
    }
    static std::wstring Value(IXMLDOMNode* document, const std::wstring& query) {
        CComPtr<IXMLDOMNode> node = xmlcom::SelectSingleNode(document, query);
        return node ? xmlcom::NodeValueText(node) : L"-";
    }

    doctest::CFrameSchemas schemas;
    CFakeLanguageTexts texts;
    doctest::CStatusDouble status;
    CFinishedRecorder events;
    CControlRegistryDouble controls;
    CCoreHooksDouble hooks;
    CFunctionManagerImpl manager;
    std::wstring lastXml;
};

TEST_F(FunctionManager, DefaultTemplateHasNothingUnderFunctions) {
    CComPtr<IXMLDOMDocument2> document = Read(DTM_STATE_CONFIGURED);
    EXPECT_TRUE(fdtdoc::SelectNodes(document, L"//Functions/*").empty());
    EXPECT_EQ(Value(document, L"//Functions/@label"), L"---");
    EXPECT_EQ(hooks.phases, (std::vector<LONG>{3}));
}

TEST_F(FunctionManager, OperationPhaseDocument) {
    struct Case {
        std::wstring document;
        LONG phase;
        USHORT code;
    } cases[] = {
        {PhaseDocument(L"engineering"), 1, 0},
        {PhaseDocument(L"Runtime"), 0, 0},
        {L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'/>", 0, 0},
        {L"<FDT operationPhase='runtime'/>", -1, ERR_INVALID_XML_FORMAT},
        {L"<FDT", -1, ERR_INVALID_XML_FORMAT},
    };
    for (const Case& c : cases) {
        LONG phase = -1;
        const doctest::Failure failure = FailureOf([&] { phase = manager.GetOperationPhase(c.document); });
        EXPECT_EQ(failure.code, c.code) << Narrow(c.document);
        EXPECT_EQ(phase, c.phase) << Narrow(c.document);
        if (c.code != 0) {
            EXPECT_EQ(CodeOf([&] { manager.GetXML(c.document); }), c.code) << Narrow(c.document);
        }
    }
}

TEST_F(FunctionManager, OwnFunctionsCarryTheirAttributesInOrderAndValidate) {
    RegisterOwnFunctions();
    CComPtr<IXMLDOMDocument2> document = Read(DTM_STATE_CONFIGURED);
    CComPtr<IXMLDOMNode> standard = xmlcom::SelectSingleNode(document, L"//StandardFunction");
    CComPtr<IXMLDOMNode> about = xmlcom::SelectSingleNode(document, L"//Function");
    ASSERT_TRUE(standard && about);
    EXPECT_EQ(Attributes(standard), L"fdt:name=3 help= printableStandardFunction=1 functionId=3");
    EXPECT_EQ(Attributes(xmlcom::SelectSingleNode(standard, L"Status")),
              L"toggle=0 checked=0 hidden=0 enabled=0 separator=0");
    EXPECT_EQ(Value(standard, L"appId:ApplicationId/@applicationId"), L"fdtOnlineParameterize");
    EXPECT_EQ(Attributes(about),
              L"fdt:name=10 help= printable=0 label=About the DTM hasGUI=1 resizable=1 functionId=10");
    EXPECT_EQ(Value(about, L"Status/@enabled"), L"1");
    std::wstring reason;
    EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, lastXml, &reason))
        << Narrow(reason);
}

TEST_F(FunctionManager, StatesFollowTheDtmStateAndTheOpenControl) {
    RegisterOwnFunctions();
    struct Case {
        const char* name;
        LONG state;
        bool controlOpen;
        const wchar_t* enabled3;
        const wchar_t* enabled10;
    } cases[] = {
        {"configured", DTM_STATE_CONFIGURED, false, L"0", L"1"},
        {"online", DTM_STATE_ONLINE, false, L"1", L"1"},
        {"online with control", DTM_STATE_ONLINE, true, L"0", L"1"},
        {"online again", DTM_STATE_ONLINE, false, L"1", L"1"},
    };
    for (const Case& c : cases) {
        controls.open.clear();
        if (c.controlOpen)
            controls.open.insert({kOnlineControl, 3});
        CComPtr<IXMLDOMDocument2> document = Read(c.state);
        EXPECT_EQ(Value(document, L"//StandardFunction/Status/@enabled"), c.enabled3) << c.name;
        EXPECT_EQ(Value(document, L"//Function/Status/@enabled"), c.enabled10) << c.name;
    }
}

TEST_F(FunctionManager, RefusedRegistrationLeavesTheDocumentAsItWas) {
    RegisterOwnFunctions();
    const std::wstring before = manager.GetXML(PhaseDocument(L"runtime"));
    const doctest::Failure failure = FailureOf([&] { manager.AddFunction(3, L"", 2, false); });
    EXPECT_EQ(failure.code, ERR_INVALID_KEY);
    EXPECT_EQ(failure.location.rfind(L"CFunctionManagerImpl::RegisterFunction", 0), 0u);
    EXPECT_EQ(CodeOf([&] { manager.AddActiveXFunction(10, L"", L"x", 2, false); }), ERR_INVALID_KEY);
    EXPECT_EQ(CodeOf([&] { manager.RegisterFunction(new CFunctionBase(10)); }), ERR_INVALID_KEY);
    EXPECT_EQ(manager.GetXML(PhaseDocument(L"runtime")), before);
}

TEST_F(FunctionManager, ExecuteRefusesUserInterfacesAndUnavailableFunctions) {
    RegisterOwnFunctions();
    const doctest::Failure before = FailureOf([&] { manager.ExecuteFunction(L"i", CallFor(L"10")); });
    EXPECT_EQ(before.code, ERR_FUNCTION_NOT_FOUND);
    EXPECT_EQ(before.message, L"10");
    Read(DTM_STATE_CONFIGURED);
    const doctest::Failure after = FailureOf([&] { manager.ExecuteFunction(L"i", CallFor(L"10")); });
    EXPECT_EQ(after.code, ERR_FUNCTION_NOT_FOUND);
    EXPECT_EQ(after.message, L"10 (is user interface!)");
    EXPECT_TRUE(events.finished.empty());
    EXPECT_TRUE(hooks.executed.empty());
}

class FunctionManagerTemplate : public FunctionManager {
protected:
    void SetUp() override {
        FunctionManager::SetUp();
        manager.LoadTemplate(
            L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' "
            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><Functions label='{MENU}'>"
            L"<Function fdt:name='7' functionId='7' label='x'><Status enabled='1'/></Function>"
            L"</Functions></FDT>");
    }
};

TEST_F(FunctionManagerTemplate, FunctionWithoutEntryGoesToTheHook) {
    struct Case {
        const char* name;
        std::function<bool(std::wstring&, bool&)> hook;
        std::vector<std::pair<std::wstring, bool>> finished;
        bool throws;
    } cases[] = {
        {"declined", nullptr, {{L"inv", false}}, false},
        {"succeeded", [](std::wstring&, bool&) { return true; }, {{L"inv", true}}, false},
        {"handled", [](std::wstring&, bool& handled) { return handled = true; }, {}, false},
        {"throwing",
         [](std::wstring&, bool&) -> bool { throw CBaseException(L"hook", ERR_NOT_SUPPORTED, L""); },
         {{L"inv", false}},
         true},
    };
    for (const Case& c : cases) {
        events.finished.clear();
        hooks.execute = c.hook;
        const doctest::Failure failure = FailureOf([&] { manager.ExecuteFunction(L"inv", CallFor(L"7")); });
        EXPECT_EQ(events.finished, c.finished) << c.name;
        EXPECT_EQ(failure.kind, c.throws ? doctest::Failure::Base : doctest::Failure::None) << c.name;
        if (c.throws) {
            EXPECT_EQ(failure.code, ERR_NOT_SUPPORTED);
            EXPECT_EQ(failure.location.rfind(L"CFunctionManagerImpl::ExecuteFunction", 0), 0u);
        }
    }
    EXPECT_EQ(hooks.executed.back(), (std::pair<LONG, std::wstring>{7, L"inv"}));
}

TEST_F(FunctionManagerTemplate, TemplateKeysAreTranslated) {
    EXPECT_EQ(Value(manager.GetDocument(), L"//Functions/@label"), L"##MENU");
}

TEST_F(FunctionManager, FunctionCalls) {
    RegisterOwnFunctions();
    const std::wstring print = manager.GetPrintFunctionCall(3, true, 0, 0);
    const std::wstring online = manager.CreateFunctionCall(3, 3, 12);
    for (const std::wstring& call : {print, online}) {
        EXPECT_EQ(call.rfind(L"<?xml version", 0), 0u) << Narrow(call);
        std::wstring reason;
        EXPECT_TRUE(doctest::CFrameSchemas::Validates(frameschemas::Flavour::Fdt121, call, &reason))
            << Narrow(reason);
    }
    CComPtr<IXMLDOMDocument2> printed =
        GetXMLLoader().LoadFromString(print, false, GetFdtCommonNamespaceManager());
    EXPECT_EQ(Value(printed, L"//FDTFunctionCall/@func:functionId"), L"3");
    EXPECT_EQ(Value(printed, L"//FDTFunctionCall/@ops:operationPhase"), L"notSupported");
    EXPECT_FALSE(xmlcom::SelectSingleNode(printed, L"//appId:ApplicationId"));
    CComPtr<IXMLDOMDocument2> runtime =
        GetXMLLoader().LoadFromString(online, false, GetFdtCommonNamespaceManager());
    EXPECT_EQ(Value(runtime, L"//FDTFunctionCall/@ops:operationPhase"), L"runtime");
    EXPECT_EQ(Value(runtime, L"//FDTFunctionCall/appId:ApplicationId/@applicationId"),
              L"fdtOnlineParameterize");

    EXPECT_EQ(CodeOf([&] { manager.GetPrintFunctionCall(10, true, 0, 0); }), ERR_FUNCTION_NOT_FOUND);
    EXPECT_EQ(manager.GetFunctionId(print), 3);
    EXPECT_EQ(CodeOf([&] {
                  manager.GetFunctionId(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><Bogus/></FDT>");
              }),
              ERR_INVALID_XML_FORMAT);
}

TEST(FunctionCallIds, AnIdThatIsNoNumberFailsAsACOMError) {
    CComPtr<IXMLDOMSchemaCollection> previous = GetXMLLoader().GetSchemaCache();
    GetXMLLoader().SetSchemaCache(nullptr);
    GetXMLLoader().AddSchemas(
        (std::filesystem::path(__FILE__).parent_path() / "data" / "textids").wstring(),
        {L"DTMFunctionCallSchema.xml", L"DTMFunctionsSchema.xml", L"FDTOperationPhaseSchema.xml"});
    CFunctionManagerImpl manager;
    EXPECT_EQ(manager.GetFunctionId(CallFor(L"12")), 12);
    EXPECT_EQ(CodeOf([&] { manager.GetFunctionId(CallFor(L"abc")); }), ERR_COM_EXCEPTION);
    EXPECT_EQ(CodeOf([&] { manager.GetFunctionId(L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml'/>"); }),
              ERR_INVALID_XML_FORMAT);
    GetXMLLoader().SetSchemaCache(previous);
}

// ProgIDs registered in a registry store of the test's own.
class FunctionManagerRegistry : public FunctionManager {
protected:
    void SetUp() override {
        FunctionManager::SetUp();
        setenv("DTM_REGISTRY_DIR", folder.Path().c_str(), 1);
        win32::ReloadRegistryForTest();
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, (std::wstring(kOnlineControl) + L"\\CLSID").c_str(), &key),
                  ERROR_SUCCESS);
        const std::wstring clsid = L"{0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9}";
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid.c_str()),
                       static_cast<DWORD>((clsid.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    void TearDown() override {
        unsetenv("DTM_REGISTRY_DIR");
        win32::ReloadRegistryForTest();
    }
    CTempFolder folder;
};

TEST_F(FunctionManagerRegistry, ClassIdsOfTheUserControls) {
    RegisterOwnFunctions();
    EXPECT_EQ(manager.FindActiveXProgId(CallFor(L"3")), kOnlineControl);
    EXPECT_EQ(manager.FindActiveXClassId(CallFor(L"3")), L"0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9");
    const doctest::Failure unregistered = FailureOf([&] { manager.FindActiveXClassId(CallFor(L"10")); });
    EXPECT_EQ(unregistered.code, ERR_INVALID_ACTIVEX_PROGID);
    EXPECT_EQ(unregistered.message, kAboutPage);

    manager.AddFunction(20, L"", 2, false);
    for (const wchar_t* id : {L"20", L"21"}) {
        const doctest::Failure noControl = FailureOf([&] { manager.FindActiveXProgId(CallFor(id)); });
        EXPECT_EQ(noControl.code, ERR_FUNCTION_NOT_FOUND) << Narrow(id);
        EXPECT_EQ(noControl.message, CallFor(id));
    }
}

} // namespace
