// The services of the DTM object for its user controls, on the frame thread over a test core.
#include "dtmbase/DTMBase.h"

#include "common/ErrorCode.h"
#include "common/NamespaceManager.h"
#include "common/XMLLoader.h"
#include "common/tests/TestServices.h"
#include "dtmbase/documents/DTMState.h"
#include "dtmbase/tests/FrameDoubles.h"
#include "platform/com/ErrorInfo.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The collecting form's result for a code.
HRESULT Failure(USHORT code) {
    return static_cast<HRESULT>(0x80040000u | code);
}

std::wstring TextOf(USHORT code) {
    return CBaseException(L"", code, L"").GetDescription();
}

// Items as a concrete core keeps them: "Known" takes anything, "Number" only decimal numbers.
class CServicesCore : public CDTMBase {
public:
    std::wstring Callback_GetTag() override { return tag; }
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }
    void Callback_GetItem(const std::wstring& name, VARIANT* value) override {
        if (name != L"Known")
            throw CBaseException(L"CServicesCore::GetItem", ERR_ITEM_NOT_FOUND, name);
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(L"item text");
    }
    bool Callback_SetItem(const std::wstring& name, const VARIANT& value) override {
        ++setItemCalls;
        if (name == L"Number") {
            if (value.vt != VT_BSTR)
                throw std::invalid_argument("Input format is not valid");
            std::stol(std::wstring(value.bstrVal)); // throws for text that is no number
            return true;
        }
        if (name != L"Known")
            throw CBaseException(L"CServicesCore::SetItem", ERR_ITEM_NOT_FOUND, name);
        return true;
    }

    std::wstring tag = L"TT-1";
    int setItemCalls = 0;
};

class DTMBaseServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame.Run([this] {
            core = std::make_unique<CServicesCore>();
            initialized = core->Initialize(nullptr, nullptr);
            control = MakeComObject<CControlDouble>();
        });
        ASSERT_TRUE(initialized);
    }
    void TearDown() override {
        frame.Run([this] {
            control.Release();
            core->Terminate();
            core.reset();
        });
    }
    HRESULT On(const std::function<HRESULT()>& call) { return ResultOn(frame, call); }
    // A VARIANT_BOOL service; its HRESULT must be S_OK.
    bool Flag(const std::function<HRESULT(VARIANT_BOOL*)>& call) {
        VARIANT_BOOL result = VARIANT_TRUE;
        EXPECT_EQ(S_OK, On([&] { return call(&result); }));
        return result == VARIANT_TRUE;
    }
    std::wstring DTMInfo(HRESULT expected = S_OK) {
        CComBSTR text;
        EXPECT_EQ(expected, On([&] { return core->_GetDTMInfo(&text); }));
        return text.str();
    }
    // The attributes of the DTMInfo element as "name=value", in document order.
    static std::vector<std::wstring> Attributes(const std::wstring& xml) {
        CComPtr<IXMLDOMDocument2> document =
            GetXMLLoader().LoadFromString(xml, false, CNullNamespaceManager());
        CComPtr<IXMLDOMElement> root;
        document->get_documentElement(&root);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        root->get_attributes(&attributes);
        long count = 0;
        attributes->get_length(&count);
        std::vector<std::wstring> found;
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            attributes->get_item(i, &attribute);
            CComBSTR name;
            attribute->get_nodeName(&name);
            CComVariant value;
            attribute->get_nodeValue(&value);
            found.push_back(name.str() + L"=" + std::wstring(value.bstrVal ? value.bstrVal : L""));
        }
        return found;
    }
    void Configure() {
        ASSERT_EQ(S_OK, On([&] { return core->_InitNew(); }));
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) {
            frame.Container()->AddRef();
            return core->_Environment(CComBSTR(L"SYS"), frame.Container(), r);
        }));
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return core->_InitNew(CComBSTR(kTestDeviceType), r); }));
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return core->_Config(CComBSTR(kTestUser), r); }));
    }
    bool Register(const wchar_t* invokeId, VARIANT_BOOL lock) {
        return Flag([&](VARIANT_BOOL* r) {
            control->AddRef(); // the forwarder's reference, which the entry point gives back
            return core->_RegisterActiveXControl(CComBSTR(L"Calderis.KorvanePyrel1Ctrl"), CComBSTR(invokeId),
                                                 static_cast<IDtmActiveXControl*>(control.p), lock, r);
        });
    }
    bool Unregister(const wchar_t* invokeId, VARIANT_BOOL unlock) {
        return Flag(
            [&](VARIANT_BOOL* r) { return core->_UnregisterActiveXControl(CComBSTR(invokeId), unlock, r); });
    }
    std::vector<std::wstring> FrameLines(std::initializer_list<const wchar_t*> methods) {
        std::vector<std::wstring> lines;
        for (const auto& call : frame.Double().Calls())
            if (std::find_if(methods.begin(), methods.end(),
                             [&](const wchar_t* m) { return call.method == m; }) != methods.end())
                lines.push_back(call.method);
        return lines;
    }
    std::vector<LogEntry> Logged(int level) {
        std::vector<LogEntry> found;
        for (const LogEntry& entry : logger.Entries())
            if (entry.level == level)
                found.push_back(entry);
        return found;
    }
    // The description of the calling thread's error object, taken on the frame thread.
    std::wstring ErrorDescription() {
        std::wstring text = L"<none>";
        frame.Run([&] {
            CComPtr<IErrorInfo> info;
            if (GetErrorInfo(0, &info) == S_OK && info) {
                CComBSTR description;
                info->GetDescription(&description);
                text = description.str();
            }
        });
        return text;
    }
    // Ends the base services the way the frame's release does.
    void Release() {
        Configure();
        ASSERT_TRUE(Flag([&](VARIANT_BOOL* r) { return core->_PrepareToRelease(r); }));
        frame.Run([] {});
        ASSERT_FALSE(core->HasBaseServices());
    }

    CRecordingLogger logger;
    CFrameContainerThread frame;
    std::unique_ptr<CServicesCore> core;
    CComPtr<CControlDouble> control;
    bool initialized = false;
};

} // namespace

TEST_F(DTMBaseServicesTest, DTMInfoListsTheSevenAttributesInOrder) {
    Configure();
    EXPECT_EQ((std::vector<std::wstring>{L"state=Configured", L"dataSetState=default", L"tag=TT-1",
                                         L"name=Pyrel", L"userLevel=maintenance", L"isPrivateDialogEnabled=0",
                                         L"modifiedInDevice=0"}),
              Attributes(DTMInfo()));

    frame.Run([&] {
        core->SetDataSetState(3);
        core->CanOpenPrivateDialog(true);
        core->SetModifiedInDevice(true);
    });
    EXPECT_EQ((std::vector<std::wstring>{L"state=Configured", L"dataSetState=allDataLoaded", L"tag=TT-1",
                                         L"name=Pyrel", L"userLevel=maintenance", L"isPrivateDialogEnabled=1",
                                         L"modifiedInDevice=1"}),
              Attributes(DTMInfo()));
}

TEST_F(DTMBaseServicesTest, DTMInfoBeforeADeviceTypeHasNoNameAndAFailureTheTemplate) {
    core->tag = L"";
    const auto before = Attributes(DTMInfo());
    ASSERT_EQ(7u, before.size());
    EXPECT_EQ(L"state=Up", before[0]);
    EXPECT_EQ(L"tag=", before[2]);
    EXPECT_EQ(L"name=", before[3]);
    EXPECT_EQ(L"userLevel=observer", before[4]);
    EXPECT_TRUE(Logged(LOG_LEVEL_ERROR).empty());

    core->tag = L"TT-1";
    Release();
    const size_t errors = Logged(LOG_LEVEL_ERROR).size();
    EXPECT_EQ(L"<DTMInfo/>", DTMInfo(Failure(ERR_CLASS_NOT_INITIALIZED)));
    EXPECT_EQ(TextOf(ERR_CLASS_NOT_INITIALIZED), ErrorDescription());
    EXPECT_EQ(errors + 1u, Logged(LOG_LEVEL_ERROR).size());
}

TEST_F(DTMBaseServicesTest, TextsAndVersionAreFreshCopies) {
    CComBSTR text;
    EXPECT_EQ(S_OK, On([&] { return core->_GetText(CComBSTR(L"NO_SUCH_KEY"), &text); }));
    EXPECT_EQ(L"##NO_SUCH_KEY", text.str());

    CComBSTR version;
    EXPECT_EQ(S_OK, On([&] { return core->_GetVersionInfo(&version); }));
    EXPECT_NE(nullptr, version.m_str);
    EXPECT_EQ(L"", version.str());
}

TEST_F(DTMBaseServicesTest, NullOutPointersComeBeforeAnyWork) {
    const std::vector<std::function<HRESULT()>> calls = {
        [&] { return core->_GetText(CComBSTR(L"K"), nullptr); },
        [&] { return core->_LockDataSet(nullptr); },
        [&] { return core->_UnlockDataSet(nullptr); },
        [&] { return core->_GetVersionInfo(nullptr); },
        [&] { return core->_GetDTMInfo(nullptr); },
        [&] { return core->_GetItem(CComBSTR(L"Known"), nullptr); },
        [&] { return core->_SetItem(CComBSTR(L"Known"), CComVariant(1), nullptr); },
        [&] {
            control->AddRef();
            return core->_RegisterActiveXControl(CComBSTR(L"K"), CComBSTR(L"I"),
                                                 static_cast<IDtmActiveXControl*>(control.p), VARIANT_TRUE,
                                                 nullptr);
        },
        [&] { return core->_UnregisterActiveXControl(CComBSTR(L"I"), VARIANT_TRUE, nullptr); },
    };
    Configure();
    frame.Double().Clear();
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(E_POINTER, On(calls[i])) << i;
    EXPECT_EQ(0, core->setItemCalls);
    EXPECT_TRUE(frame.Double().Calls().empty());
    EXPECT_TRUE(Logged(LOG_LEVEL_ERROR).empty());
    bool open = true;
    frame.Run([&] { open = core->GetUIManager().HasOpenControls(); });
    EXPECT_FALSE(open);
    // The forwarder's reference to the control was given back.
    ULONG references = 0;
    frame.Run([&] {
        references = control->AddRef();
        control->Release();
    });
    EXPECT_EQ(2u, references);
}

TEST_F(DTMBaseServicesTest, ItemsAnswerTheHookOrItsCollectedFailure) {
    struct Case {
        const wchar_t* name;
        CComVariant value;
        HRESULT hr;
        bool accepted;
    };
    const Case cases[] = {
        {L"Known", CComVariant(7), S_OK, true},
        {L"Number", CComVariant(L"12"), S_OK, true},
        {L"Unknown", CComVariant(7), static_cast<HRESULT>(0x8004020C), false},
        {L"Number", CComVariant(L"twelve"), Failure(ERR_STD_EXCEPTION), false},
    };
    for (const Case& c : cases) {
        VARIANT_BOOL accepted = VARIANT_TRUE;
        EXPECT_EQ(c.hr, On([&] { return core->_SetItem(CComBSTR(c.name), c.value, &accepted); })) << c.name;
        EXPECT_EQ(c.accepted ? VARIANT_TRUE : VARIANT_FALSE, accepted) << c.name;
        if (FAILED(c.hr)) {
            EXPECT_NE(L"<none>", ErrorDescription()) << c.name;
        }
    }

    CComVariant value;
    EXPECT_EQ(S_OK, On([&] { return core->_GetItem(CComBSTR(L"Known"), &value); }));
    EXPECT_EQ(VT_BSTR, value.vt);
    EXPECT_EQ(std::wstring(L"item text"), value.bstrVal);
    // A failure leaves the caller's value alone.
    CComVariant kept(5);
    EXPECT_EQ(Failure(ERR_ITEM_NOT_FOUND), On([&] { return core->_GetItem(CComBSTR(L"Unknown"), &kept); }));
    EXPECT_EQ(VT_I4, kept.vt);
    EXPECT_EQ(5, kept.lVal);
    // The item services write no trace entry of their own.
    for (const LogEntry& entry : Logged(LOG_LEVEL_LIBRARY_TRACE))
        EXPECT_EQ(std::wstring::npos, entry.location.find(L"Item")) << entry.location;
}

TEST_F(DTMBaseServicesTest, RegistrationTakesTheLockOnlyWhenAsked) {
    Configure();
    frame.Double().Clear();
    EXPECT_TRUE(Register(L"offline-1", VARIANT_FALSE));
    EXPECT_TRUE(FrameLines({L"LockDataSet", L"UnlockDataSet"}).empty());
    EXPECT_TRUE(Unregister(L"offline-1", VARIANT_FALSE));

    // A frame that refuses the lock: registered all the same, the answer VARIANT_FALSE.
    frame.Double().Script(L"LockDataSet", {S_OK, VARIANT_FALSE});
    EXPECT_FALSE(Register(L"offline-2", VARIANT_TRUE));
    bool open = false;
    frame.Run([&] { open = core->GetUIManager().HasOpenControls(); });
    EXPECT_TRUE(open);
    EXPECT_TRUE(Unregister(L"offline-2", VARIANT_FALSE));

    // Never registered: removed all the same, and nothing asked of the frame.
    frame.Double().Clear();
    EXPECT_TRUE(Unregister(L"never", VARIANT_FALSE));
    EXPECT_TRUE(FrameLines({L"LockDataSet", L"UnlockDataSet"}).empty());
}

TEST_F(DTMBaseServicesTest, UnregisteringWithUnlockGivesTheLockBackAfterTheSaveRequest) {
    Configure();
    frame.Double().Clear();
    ASSERT_TRUE(Register(L"offline-1", VARIANT_TRUE));
    frame.Run([&] { core->GetPersistenceManager().SetDirty(); });
    EXPECT_TRUE(Unregister(L"offline-1", VARIANT_TRUE));
    EXPECT_EQ((std::vector<std::wstring>{L"LockDataSet", L"SaveRequest", L"UnlockDataSet"}),
              FrameLines({L"LockDataSet", L"SaveRequest", L"UnlockDataSet"}));
    bool locked = true;
    bool open = true;
    frame.Run([&] {
        locked = core->GetPersistenceManager().IsDataSetLocked();
        open = core->GetUIManager().HasOpenControls();
    });
    EXPECT_FALSE(locked);
    EXPECT_FALSE(open);
    // The data-set lock of the control is gone: one more unlock is refused without the frame.
    EXPECT_FALSE(Flag([&](VARIANT_BOOL* r) { return core->_UnlockDataSet(r); }));
    EXPECT_EQ(1u, FrameLines({L"UnlockDataSet"}).size());
    EXPECT_TRUE(Flag([&](VARIANT_BOOL* r) { return core->_LockDataSet(r); }));
    EXPECT_TRUE(Flag([&](VARIANT_BOOL* r) { return core->_UnlockDataSet(r); }));
}

TEST_F(DTMBaseServicesTest, CloseRequestReachesTheFrameAfterTheCallReturned) {
    Configure();
    CTestEvent closed;
    frame.Double().SignalOn(L"CloseActiveXControlRequest", closed.get());
    bool askedDuringCall = true;
    EXPECT_EQ(S_OK, On([&] {
                  const HRESULT hr = core->_CloseRequest(CComBSTR(L"online-3"));
                  askedDuringCall = closed.IsSet();
                  return hr;
              }));
    EXPECT_FALSE(askedDuringCall);
    ASSERT_TRUE(closed.Wait());
    EXPECT_EQ(1u, FrameLines({L"CloseActiveXControlRequest"}).size());
    EXPECT_EQ(L"online-3", frame.Double().Calls().back().args.at(0));
}

TEST_F(DTMBaseServicesTest, AfterTheReleaseEveryServiceFailsCleanly) {
    Release();
    const size_t before = Logged(LOG_LEVEL_ERROR).size();
    const HRESULT notInitialized = Failure(ERR_CLASS_NOT_INITIALIZED);
    EXPECT_EQ(S_OK, On([&] { return core->_CloseRequest(CComBSTR(L"x")); }));
    EXPECT_FALSE(Flag([&](VARIANT_BOOL* r) { return core->_LockDataSet(r); }));
    EXPECT_FALSE(Flag([&](VARIANT_BOOL* r) { return core->_UnlockDataSet(r); }));
    EXPECT_FALSE(Register(L"late", VARIANT_TRUE));
    EXPECT_FALSE(Unregister(L"late", VARIANT_TRUE));
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(notInitialized,
              On([&] { return core->_SetItem(CComBSTR(L"Known"), CComVariant(1), &accepted); }));
    EXPECT_EQ(VARIANT_FALSE, accepted);
    CComVariant value;
    EXPECT_EQ(notInitialized, On([&] { return core->_GetItem(CComBSTR(L"Known"), &value); }));
    CComBSTR text;
    EXPECT_EQ(S_OK, On([&] { return core->_GetText(CComBSTR(L"K"), &text); }));
    EXPECT_EQ(L"##K", text.str());
    const auto errors = Logged(LOG_LEVEL_ERROR);
    ASSERT_EQ(before + 7u, errors.size());
    for (size_t i = before; i < errors.size(); ++i)
        EXPECT_EQ(TextOf(ERR_CLASS_NOT_INITIALIZED), errors[i].message);
}
