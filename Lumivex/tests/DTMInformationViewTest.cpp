// The about control's COM class and its edit model: registration, creation by ProgID, its
// interfaces, the fixed frame and the header.
#include "Lumivex/tests/AboutFixture.h"

#include "Lumivex/dtminformationview.h"

#include "platform/com/ErrorInfo.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace lumivextest;

namespace {

const std::wstring kClsidKey = L"CLSID\\{FA6202DB-4A5F-474B-A38D-510F43DA8F5D}";
const std::wstring kAppId = L"{3E529E18-E006-414F-AE57-9079B897F010}";

// "<missing>" when the key or value is not there.
std::wstring Read(const std::wstring& key, const wchar_t* name = nullptr) {
    return uitest::ClassesText(key, name).value_or(L"<missing>");
}

bool KeyExists(const std::wstring& key) {
    return uitest::HasClassesKey(key);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// A 2 x 2 picture of 24 bits, in the Windows path's file.
void WriteBitmap(const std::wstring& path) {
    std::vector<unsigned char> bytes(70, 0);
    auto put = [&bytes](size_t at, unsigned value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 70);          // file size
    put(10, 54);         // offset of the pixels
    put(14, 40);         // header size
    put(18, 2);          // width
    put(22, 2);          // height
    put(26, 0x00180001); // one plane of 24 bits
    put(34, 16);         // pixel bytes: two rows of 6, padded to 8
    for (size_t i = 54; i < 70; ++i)
        bytes[i] = 0x80;
    std::ofstream(win32::NativePath(path), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

using DTMInformationViewTest = AboutControlTest;

} // namespace

TEST_F(DTMInformationViewTest, RegistrationWritesAndRemovesTheControlKeys) {
    struct Entry {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    };
    const std::vector<Entry> entries = {
        {L"Lumivex.DTMInformationView.1", nullptr, L"DTMInformationView Class"},
        {L"Lumivex.DTMInformationView", nullptr, L"DTMInformationView Class"},
        {L"Lumivex.DTMInformationView\\CurVer", nullptr, L"Lumivex.DTMInformationView.1"},
        {kClsidKey + L"\\ProgID", nullptr, L"Lumivex.DTMInformationView.1"},
        {kClsidKey + L"\\VersionIndependentProgID", nullptr, L"Lumivex.DTMInformationView"},
        {kClsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {kClsidKey + L"\\MiscStatus", nullptr, L"0"},
        {kClsidKey + L"\\MiscStatus\\1", nullptr, L"131473"},
        {kClsidKey + L"\\TypeLib", nullptr, L"{349C09F3-1CF9-499E-AFE9-7710E497BFDC}"},
        {kClsidKey + L"\\Version", nullptr, L"1.0"},
        {L"AppID\\" + kAppId, nullptr, L"Lumivex"},
        {L"AppID\\Lumivex.DLL", L"AppID", kAppId},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(Upper(e.value), Upper(Read(e.key, e.name))) << std::string(e.key.begin(), e.key.end());
    EXPECT_EQ(Upper(kAppId), Upper(Read(kClsidKey, L"AppID")));
    EXPECT_TRUE(KeyExists(kClsidKey + L"\\Programmable"));
    EXPECT_TRUE(KeyExists(kClsidKey + L"\\Control"));
    const std::wstring module = Read(kClsidKey + L"\\InprocServer32");
    EXPECT_NE(std::wstring::npos, module.find(L"Lumivex"));
    EXPECT_EQ(module + L", 102", Read(kClsidKey + L"\\ToolboxBitmap32"));

    ASSERT_EQ(S_OK, server.Call("DllUnregisterServer"));
    for (const std::wstring& key : {kClsidKey, std::wstring(L"Lumivex.DTMInformationView.1"),
                                    std::wstring(L"Lumivex.DTMInformationView"), L"AppID\\" + kAppId,
                                    std::wstring(L"AppID\\Lumivex.DLL")})
        EXPECT_FALSE(KeyExists(key)) << std::string(key.begin(), key.end());
    EXPECT_TRUE(KeyExists(L"AppID"));
    EXPECT_TRUE(KeyExists(L"CLSID"));
    ASSERT_EQ(S_OK, server.Call("DllRegisterServer"));
}

TEST_F(DTMInformationViewTest, InterfacesOfTheControl) {
    ASSERT_TRUE(Open());
    CComPtr<IDispatch> dispatch;
    CComPtr<IUpdateUI> update;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    ASSERT_EQ(S_OK, control->QueryInterface(IID_IUpdateUI, reinterpret_cast<void**>(&update)));
    EXPECT_EQ(static_cast<IDispatch*>(update.p), dispatch.p);
    CComPtr<ISupportErrorInfo> errorInfo;
    ASSERT_EQ(S_OK, control->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&errorInfo)));
    const IID own = DTM_GUID("{C288DE15-1713-4000-85CB-64A191CFF7FF}");
    EXPECT_EQ(S_OK, errorInfo->InterfaceSupportsErrorInfo(own));
    EXPECT_EQ(S_FALSE, errorInfo->InterfaceSupportsErrorInfo(IID_IUpdateUI));
    CComPtr<IUnknown> ownInterface;
    EXPECT_EQ(S_OK, control->QueryInterface(own, reinterpret_cast<void**>(&ownInterface)));
}

TEST_F(DTMInformationViewTest, OpensOnTheAboutViewWithTheHeaderAndNoButtons) {
    WriteBitmap(server.PagePath("Logo.bmp"));
    dtm->SetItemAnswer(L"CompanyLogoPath", CComVariant(server.PagePath("Logo.bmp").c_str()));
    ASSERT_TRUE(Open());
    // It registers under the version-independent ProgID.
    const auto registrations = dtm->CallsTo(L"RegisterActiveXControl");
    ASSERT_FALSE(registrations.empty());
    EXPECT_EQ(kProgId, registrations.front().args.at(0));

    EXPECT_NE(std::wstring::npos, Location().find(L"About.htm"));
    EXPECT_EQ(L"1.0.0.0", TextOf(Child(110)));
    EXPECT_EQ(L"Copyright Orbelle", TextOf(Child(109)));
    EXPECT_EQ(L"About this DTM", TextOf(Child(205)));
    EXPECT_EQ(L"Close", TextOf(Child(203, L"Button")));
    EXPECT_TRUE(::IsWindowVisible(Child(203, L"Button")));
    // The company logo is the header's picture, at its left.
    HWND picture = ::GetWindow(::GetParent(Child(110)), GW_CHILD);
    while (picture && (::GetWindowLongW(picture, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
        picture = ::GetWindow(picture, GW_HWNDNEXT);
    ASSERT_NE(nullptr, picture);
    EXPECT_NE(0, ::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));

    // The hidden tree holds the one entry; neither action area nor toolbar takes room: the splitter
    // fills what the header and the status bar leave.
    const std::wstring dump = container->DumpTree();
    const size_t entry = dump.find(L"items=1 selected=\"About\"");
    ASSERT_NE(std::wstring::npos, entry);
    const size_t line = dump.rfind(L'\n', entry);
    EXPECT_NE(std::wstring::npos, dump.substr(line, entry - line).find(L" hidden "));
    RECT control{}, splitter{}, header{}, status{};
    ::GetWindowRect(Control(), &control);
    ::GetWindowRect(FindChild(Control(), 0, L"DtmFdtSplitterWindow"), &splitter);
    ::GetWindowRect(::GetParent(Child(110)), &header);
    ::GetWindowRect(FindChild(Control(), 59393, L"msctls_statusbar32"), &status);
    EXPECT_EQ(header.bottom, splitter.top);
    EXPECT_EQ(status.top, splitter.bottom);
}

TEST_F(DTMInformationViewTest, CopyrightLineTakesTheManufacturerOnlyWhereItFits) {
    struct Case {
        const wchar_t* copyright;
        const wchar_t* line;
    };
    for (const Case& c :
         {Case{L"Copyright %s", L"Copyright Orbelle"}, Case{L"Our own words", L"Our own words"},
          Case{L"100%% %s", L"100% Orbelle"}, Case{L"%d units", L"%d units"},
          Case{L"%s and %s", L"%s and %s"}, Case{L"%s%n", L"%s%n"}, Case{L"%S", L"%S"}, Case{L"%ls", L"%ls"},
          Case{L"%10s", L"%10s"}, Case{L"%%s", L"%s"}, Case{L"50%", L"50%"}}) {
        dtm->SetText(L"ABOUTUI_COPYRIGHT", c.copyright);
        ASSERT_TRUE(Open());
        EXPECT_EQ(c.line, TextOf(Child(109))) << c.copyright;
        Release();
    }
}

TEST_F(DTMInformationViewTest, ItemsTheDtmCannotAnswerLeaveTheirTextsEmpty) {
    dtm->SetFailing(L"GetItem");
    ASSERT_TRUE(Open());
    EXPECT_EQ(L"", TextOf(Child(110)));
    EXPECT_EQ(L"Copyright ", TextOf(Child(109)));
    // Every navigation is cancelled: no address equals one the DTM cannot name.
    EXPECT_EQ(L"", Location());
}

namespace {

// An event whose handling runs the test's reaction while the controller is busy.
class CReactionEvent : public CUIEventBase {
public:
    explicit CReactionEvent(std::function<void()> reaction)
        : CUIEventBase(0), m_reaction(std::move(reaction)) {}
    bool Dispatch(IUIEventCallback*) override {
        m_reaction();
        return true;
    }

private:
    std::function<void()> m_reaction;
};

} // namespace

TEST_F(DTMInformationViewTest, NotificationIsAppliedAtOnceWhileAnEventRuns) {
    // The control class itself, to reach its controller.
    container = std::make_unique<ui::CTestContainer>(SIZE{640, 480});
    CComPtr<CDTMInformationView> view = MakeComObject<CDTMInformationView>();
    ASSERT_EQ(S_OK, view->FinalConstruct());
    ASSERT_EQ(S_OK, container->Host(static_cast<IDtmActiveXControl*>(view.p)));
    control = static_cast<IDtmActiveXControl*>(view.p);
    container->PumpUntilIdle();
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->Init(CComBSTR(L"PT-1"), CComBSTR(kFunctionCall), dtm, &done));
    container->PumpUntilIdle();
    ASSERT_EQ(L"Copyright Orbelle", TextOf(Child(109)));

    dtm->SetText(L"ABOUTUI_COPYRIGHT", L"(c) %s");
    std::wstring during;
    CReactionEvent event([&] {
        EXPECT_TRUE(view->GetController().IsBusy());
        dtm->Notify(1, L"<DTMInfo languageChanged='1'/>");
        during = TextOf(Child(109));
    });
    view->GetController().FireEvent(&event);
    EXPECT_EQ(L"(c) Orbelle", during);
}
