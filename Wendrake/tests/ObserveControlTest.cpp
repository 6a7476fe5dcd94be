// The observe control through the registry: its registration, its frame, the observed list it
// keeps in step with the DTM, the cyclic reads and the values the DTM answers with.
#include "Wendrake/tests/ObserveFixture.h"

#include "platform/com/ErrorInfo.h"
#include "platform/ui/Snapshot.h"

#include <gmock/gmock.h>

#include <cmath>

using namespace wendraketest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

std::wstring ClassesValue(const std::wstring& key, const wchar_t* name = nullptr) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return L"<no key>";
    wchar_t value[512] = L"";
    DWORD size = sizeof(value);
    const LONG read = RegQueryValueExW(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(opened);
    return read == ERROR_SUCCESS ? std::wstring(value) : L"<no value>";
}

const std::wstring kClassKey = L"CLSID\\{8F3CD540-4B14-43F3-8295-497FC674BC84}";
const std::wstring kAppIdKey = L"AppID\\{7BFBD9F6-AD7B-4FA2-A800-4122DDC1D527}";

TEST_F(ObserveTest, RegistrationWritesTheControlKeysAndTakesThemAwayAgain) {
    EXPECT_EQ(L"Wendrake.UICtrl.1", ClassesValue(L"Wendrake.UICtrl\\CurVer"));
    EXPECT_EQ(L"Wendrake.UICtrl Class", ClassesValue(kClassKey));
    EXPECT_EQ(L"Apartment", ClassesValue(kClassKey + L"\\InprocServer32", L"ThreadingModel"));
    EXPECT_EQ(L"131473", ClassesValue(kClassKey + L"\\MiscStatus\\1"));
    EXPECT_EQ(L"0", ClassesValue(kClassKey + L"\\MiscStatus"));
    EXPECT_THAT(ClassesValue(kClassKey + L"\\ToolboxBitmap32"), HasSubstr(L", 102"));
    EXPECT_EQ(L"{527FF6D4-E04D-4E87-A537-246110BA37E0}", ClassesValue(kClassKey + L"\\TypeLib"));
    EXPECT_EQ(L"1.0", ClassesValue(kClassKey + L"\\Version"));
    EXPECT_EQ(L"<no value>", ClassesValue(kClassKey + L"\\Control"));
    EXPECT_EQ(L"{7BFBD9F6-AD7B-4FA2-A800-4122DDC1D527}", ClassesValue(kClassKey, L"AppID"));
    EXPECT_EQ(L"Wendrake", ClassesValue(kAppIdKey));
    EXPECT_EQ(L"{7BFBD9F6-AD7B-4FA2-A800-4122DDC1D527}", ClassesValue(L"AppID\\Wendrake.DLL", L"AppID"));

    ASSERT_EQ(S_OK, m_server.Call("DllUnregisterServer"));
    for (const std::wstring& key : {kClassKey, kAppIdKey, std::wstring(L"AppID\\Wendrake.DLL"),
                                    std::wstring(L"Wendrake.UICtrl"), std::wstring(L"Wendrake.UICtrl.1")})
        EXPECT_EQ(L"<no key>", ClassesValue(key)) << std::string(key.begin(), key.end());
    // The folders of every class stay.
    EXPECT_NE(L"<no key>", ClassesValue(L"CLSID"));
    EXPECT_NE(L"<no key>", ClassesValue(L"AppID"));
    ASSERT_EQ(S_OK, m_server.Call("DllRegisterServer"));
}

TEST_F(ObserveTest, TheControlAnswersItsInterfacesAndTheMessageOfPrinting) {
    Open({});
    CComPtr<IDispatch> dispatch;
    CComPtr<IUpdateUI> update;
    ASSERT_EQ(S_OK, control->QueryInterface(&dispatch));
    ASSERT_EQ(S_OK, control->QueryInterface(&update));
    EXPECT_EQ(static_cast<IDispatch*>(update.p), dispatch.p);
    CComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(S_OK, control->QueryInterface(&errors));
    EXPECT_EQ(S_OK, errors->InterfaceSupportsErrorInfo(__uuidof(IUICtrl)));
    EXPECT_EQ(S_FALSE, errors->InterfaceSupportsErrorInfo(__uuidof(IUpdateUI)));
    EXPECT_EQ(1, ::SendMessageW(container->ControlWindow(), 0x9020, 0, 0));
}

// One view without a tree or toolbar, Close at the right, the header from the DTM's items.
TEST_F(ObserveTest, TheFrameIsTheOneViewWithCloseAndTheHeader) {
    dtm->SetItemAnswer(L"DeviceCategory", CComVariant(L"Pressure transmitter"));
    dtm->SetItemAnswer(L"Manufacturer", CComVariant(L"Orbelle"));
    Open({L"5"});
    const std::wstring dump = container->DumpTree();
    EXPECT_THAT(dump, HasSubstr(L"\"CLOSE\""));
    // The one hidden entry of view 0.
    EXPECT_THAT(dump, HasSubstr(L"hidden enabled focused items=1 selected=\"Root\""));
    // The lock pane says the device is observed, directly.
    EXPECT_THAT(dump, HasSubstr(L"[Device +icon]"));
    EXPECT_THAT(dump, HasSubstr(L"tip=\"Direct mode\""));
    EXPECT_THAT(dump, HasSubstr(L"Pressure transmitter"));
    EXPECT_THAT(dump, HasSubstr(L"Orbelle"));
    EXPECT_TRUE(::IsWindowVisible(view));
    const auto items = dtm->CallsTo(L"GetItem");
    for (const wchar_t* item : {L"CompanyLogoPath", L"DeviceImagePath", L"DeviceCategory", L"Manufacturer"})
        EXPECT_EQ(1, std::count_if(items.begin(), items.end(),
                                   [&](const uitest::ScriptedCall& c) { return c.args.at(0) == item; }))
            << std::string(item, item + wcslen(item));
    // Neither the tree nor the toolbar is shown.
    for (const wchar_t* cls : {L"SysTreeView32", L"ToolbarWindow32"}) {
        HWND found = Find([&](HWND w) {
            wchar_t name[32] = L"";
            ::GetClassNameW(w, name, 32);
            return std::wstring(name) == cls && ::IsWindowVisible(w);
        });
        EXPECT_EQ(nullptr, found) << std::string(cls, cls + wcslen(cls));
    }
}

// A new language brings Close back in it, once.
TEST_F(ObserveTest, ALanguageChangeRebuildsTheFrameInTheNewTexts) {
    Open({L"5"});
    dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Schliessen");
    dtm->Notify(1, L"<DTMInfo state='Online' languageChanged='1'/>");
    Pump();
    const std::wstring dump = container->DumpTree();
    EXPECT_THAT(dump, HasSubstr(L"\"Schliessen\""));
    EXPECT_THAT(dump, Not(HasSubstr(L"\"CLOSE\"")));
    EXPECT_EQ(1, Rows());
}

TEST_F(ObserveTest, ANewListRemovesWhatLeftKeepsWhatStaysAndAddsWhatCame) {
    Open({L"5", L"7"});
    ASSERT_EQ(2, Rows());
    EXPECT_EQ(L"L5", Cell(0, 0));
    EXPECT_EQ(L"U7", Cell(1, 2));
    EXPECT_EQ(L"SHOW", Cell(1, 3));
    Deliver(7, L"2.5");

    dtm->SetObserveParameters(ObserveList({L"7", L"9"}));
    dtm->Notify(1700, L"");
    Pump();
    ASSERT_EQ(2, Rows());
    EXPECT_EQ(L"L7", Cell(0, 0));
    EXPECT_EQ(L"2.5", Cell(0, 1));
    EXPECT_EQ(L"L9", Cell(1, 0));
    long index = 0;
    EXPECT_EQ(S_OK, chart->IndexOfChannel(CComBSTR(L"5"), &index));
    EXPECT_EQ(-1, index);
    EXPECT_EQ(S_OK, chart->IndexOfYAxis(CComBSTR(L"5"), &index));
    EXPECT_EQ(-1, index);
    // Seven's point and label stay with it.
    EXPECT_EQ(1, Labels());

    dtm->ClearCalls();
    Advance(5000);
    EXPECT_THAT(Reads(), ElementsAre(L"7", L"9"));
    EXPECT_EQ(L"2", dtm->CallsTo(L"ExecutePreEditAction").at(0).args.at(0));
    EXPECT_EQ(L"Wendrake.UICtrl", dtm->CallsTo(L"ExecutePreEditAction").at(0).args.at(1));

    dtm->SetObserveParameters(L"<WendrakeParams/>");
    dtm->Notify(1700, L"");
    Pump();
    EXPECT_EQ(0, Rows());
    EXPECT_EQ(0, Labels());
}

// A list that names a parameter twice shows and reads it once, and later values find its row.
TEST_F(ObserveTest, AParameterListedTwiceIsShownOnce) {
    Open({});
    dtm->SetObserveParameters(L"<WendrakeParams><Parameter parameterID='5' label='A'/>"
                              L"<Parameter parameterID='5' label='B'/></WendrakeParams>");
    dtm->Notify(1700, L"");
    Pump();
    ASSERT_EQ(1, Rows());
    EXPECT_EQ(L"A", Cell(0, 0));
    Deliver(5, L"1.5");
    EXPECT_EQ(L"1.5", Cell(0, 1));
    dtm->ClearCalls();
    Advance(5000);
    EXPECT_THAT(Reads(), ElementsAre(L"5"));
}

// Ids are texts of the DTM's: one with a quotation mark goes like any other.
TEST_F(ObserveTest, AnIdOfAnyCharactersLeavesWithTheList) {
    Open({L"a\"b", L"7"});
    ASSERT_EQ(2, Rows());
    dtm->SetObserveParameters(ObserveList({L"7", L"9"}));
    dtm->Notify(1700, L"");
    Pump();
    ASSERT_EQ(2, Rows());
    EXPECT_EQ(L"L7", Cell(0, 0));
    EXPECT_EQ(L"L9", Cell(1, 0));
}

TEST_F(ObserveTest, AListThatDoesNotLoadKeepsTheRowsAndStopsTheReads) {
    Open({L"5", L"7"});
    dtm->SetObserveParameters(L"<WendrakeParams><Parameter");
    dtm->Notify(1700, L"");
    Pump();
    EXPECT_EQ(2, Rows());
    dtm->ClearCalls();
    Advance(60000);
    EXPECT_THAT(Reads(), IsEmpty());

    // The next list that loads brings the reads back.
    dtm->SetObserveParameters(ObserveList({L"7"}));
    dtm->Notify(1700, L"");
    Pump();
    Advance(5000);
    EXPECT_THAT(Reads(), ElementsAre(L"7"));
}

// An id that is no number is skipped; a read the DTM fails ends the round, the next one comes.
TEST_F(ObserveTest, AFailedRoundEndsQuietlyAndTheTimerRunsOn) {
    Open({L"x5", L"7", L"9"});
    ASSERT_EQ(3, Rows());
    Advance(5000);
    EXPECT_THAT(Reads(), ElementsAre(L"7", L"9"));
    dtm->ClearCalls();
    dtm->SetFailing(L"ExecutePreEditAction");
    Advance(5000);
    Advance(5000);
    EXPECT_THAT(Reads(), ElementsAre(L"7", L"7"));
}

TEST_F(ObserveTest, AValueGoesToTheRowOfItsControlDataAndANonNumberChangesNothing) {
    Open({L"5", L"7"});
    Deliver(12, L"3.25", L"7");
    const auto asked = dtm->CallsTo(L"GetParameterDescription");
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(L"2", asked[0].args.at(0));
    EXPECT_EQ(L"12", asked[0].args.at(1));
    EXPECT_EQ(L"", Cell(0, 1));
    EXPECT_EQ(L"3.25", Cell(1, 1));
    EXPECT_EQ(1, Labels());

    for (const wchar_t* bad : {L"", L"high", L"1e999"}) {
        Deliver(7, bad);
        EXPECT_EQ(L"3.25", Cell(1, 1));
        EXPECT_EQ(1, Labels());
    }
    // Unknown ids, a description without ControlData and a notification without a number.
    Deliver(8, L"1.0");
    dtm->SetParameterDescription(2, 7, 4, L"<Nothing/>");
    dtm->Notify(100, L"7");
    dtm->Notify(100, L"seven");
    Pump();
    EXPECT_EQ(L"3.25", Cell(1, 1));
    EXPECT_EQ(1, Labels());
}

TEST_F(ObserveTest, TheRateChoiceRestartsTheTimerWithItsPeriod) {
    Open({L"5"});
    Advance(4999);
    EXPECT_THAT(Reads(), IsEmpty());
    Advance(1);
    EXPECT_THAT(Reads(), ElementsAre(L"5"));
    container->Robot().PickComboItem(::GetDlgItem(view, 225), 2); // "10 sec"
    dtm->ClearCalls();
    Advance(9999);
    EXPECT_THAT(Reads(), IsEmpty());
    Advance(1);
    EXPECT_THAT(Reads(), ElementsAre(L"5"));
}

TEST_F(ObserveTest, CloseAsksTheDtmToCloseUnlessThereIsNoSystemTag) {
    for (const wchar_t* tag : {L"", L"PT-1"}) {
        SCOPED_TRACE(std::string(tag, tag + wcslen(tag)));
        TearDown();
        dtm = MakeComObject<uitest::CScriptedDtm>();
        SetUp();
        Open({L"5"}, tag);
        HWND close = CloseButton();
        ASSERT_NE(nullptr, close);
        container->Robot().Click(close);
        Pump();
        const auto requests = dtm->CallsTo(L"CloseRequest");
        if (*tag == L'\0') {
            EXPECT_THAT(requests, IsEmpty());
        } else {
            ASSERT_EQ(1u, requests.size());
            EXPECT_EQ(L"PT-1", requests[0].args.at(0));
        }
    }
}

// A notification that comes while the control handles an event waits until it is done.
TEST_F(ObserveTest, NotificationsDuringAnEventAreAppliedAfterIt) {
    Open({L"5"});
    dtm->SetParameterDescription(2, 5, 4, ControlData(L"5", L"4.5"));
    std::wstring duringEvent = L"<not called>";
    dtm->OnCall([&](const uitest::ScriptedCall& call) {
        if (call.name != L"CloseRequest")
            return;
        dtm->Notify(100, L"5");
        duringEvent = Cell(0, 1);
    });
    HWND close = CloseButton();
    ASSERT_NE(nullptr, close);
    container->Robot().Click(close);
    Pump();
    dtm->OnCall(nullptr);
    EXPECT_EQ(L"", duringEvent);
    EXPECT_EQ(L"4.5", Cell(0, 1));
}

} // namespace
