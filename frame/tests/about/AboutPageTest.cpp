// The about user interface over the registered DTM, as a frame opens it: function 10's ProgID made
// in the platform's test container on the frame thread, initialised with function 10's call on a
// DTM that is not connected, with the DTM's folder as the browser's root.
#include "frame/tests/EndToEnd.h"

#include "Lumivex/tests/ControlWindows.h"

#include "platform/base/Text.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/AxHost.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TestContainer.h"

#include <filesystem>
#include <memory>

namespace endtoend {
namespace {

using lumivextest::FindChild;
using lumivextest::TextOf;

// The about control's server, registered once in the tests' registry beside the DTM's.
HRESULT RegisterAboutServer() {
    static const HRESULT registered = [] {
        HMODULE server = LoadLibraryW(win32::WindowsPath(FRAME_ABOUT_SERVER).c_str());
        using Entry = HRESULT (*)();
        const auto entry =
            server ? reinterpret_cast<Entry>(GetProcAddress(server, "DllRegisterServer")) : nullptr;
        return entry ? entry() : E_FAIL;
    }();
    return registered;
}

class EndToEndAbout : public EndToEnd {
protected:
    void SetUp() override {
        EndToEnd::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(S_OK, RegisterAboutServer());
        ui::SetBrowserRoot(
            win32::WindowsPath(std::filesystem::path(FRAME_DTM_SERVER).parent_path().string()));
    }
    void TearDown() override {
        Close();
        ui::SetBrowserRoot(L"");
        EndToEnd::TearDown();
    }

    // The control as the frame closes it: PrepareToRelease, then it lets go with its window.
    bool Close() {
        if (!control)
            return false;
        VARIANT_BOOL released = VARIANT_FALSE;
        control->PrepareToRelease(&released);
        control = nullptr;
        container.reset();
        return true;
    }
    HWND Child(int id, const wchar_t* className = nullptr) const {
        return FindChild(container->ControlWindow(), id, className);
    }
    HWND Browser() const { return ui::AxControlWindow(Child(201, AX_HOST_WINDOW_CLASS)); }
    std::wstring Page() const { return ui::DumpWindowTree(Browser()); }
    // The address the browser shows.
    std::wstring Location() const {
        const std::wstring page = Page();
        const size_t url = page.find(L"url=");
        const size_t title = page.find(L" title=");
        return url == std::wstring::npos || title == std::wstring::npos
                   ? L""
                   : page.substr(url + 4, title - url - 4);
    }

    std::unique_ptr<ui::CTestContainer> container;
    CComPtr<IDtmActiveXControl> control;
};

} // namespace

TEST_P(EndToEndAbout, FunctionTenShowsTheDtmsAboutPageAndClosesOnRequest) {
    Dtm dtm = Create(L"PT-1");
    StartNew(dtm);
    const std::wstring call = FunctionCallOf(L"10");
    CComBSTR progId;
    ASSERT_EQ(S_OK, dtm.As<IDtmActiveXInformation>()->GetActiveXProgId(CComBSTR(call.c_str()), &progId));
    ASSERT_EQ(L"Lumivex.DTMInformationView", progId.view());

    const Residue before = Held();
    container = std::make_unique<ui::CTestContainer>(SIZE{720, 520});
    ASSERT_EQ(S_OK, container->Host(progId));
    ASSERT_EQ(S_OK, container->QueryControl(&control));
    container->PumpUntilIdle();
    Frame().Settings().closeUserInterface = [this](const std::wstring& invokeId) {
        return invokeId == L"about-1" && Close();
    };
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(S_OK, control->Init(CComBSTR(L"about-1"), CComBSTR(call.c_str()), dtm.Fdt(), &done));
    ASSERT_EQ(VARIANT_TRUE, done);
    container->PumpUntilIdle();

    // The page of the DTM's folder, the version and the copyright line with the manufacturer.
    EXPECT_NE(std::wstring::npos, Page().find(L"title=About the KorvanePyrel1 DTM")) << text::ToUtf8(Page());
    EXPECT_NE(std::wstring::npos, Page().find(L"KorvanePyrel1 DTM"));
    EXPECT_EQ(L"1.0.0.0", TextOf(Child(110)));
    EXPECT_EQ(L"Copyright Orbelle. All rights reserved.", TextOf(Child(109)));
    // The company logo is the header's picture, at its left.
    HWND picture = ::GetWindow(::GetParent(Child(110)), GW_CHILD);
    while (picture && (::GetWindowLongW(picture, GWL_STYLE) & SS_TYPEMASK) != SS_BITMAP)
        picture = ::GetWindow(picture, GW_HWNDNEXT);
    ASSERT_NE(nullptr, picture);
    EXPECT_NE(0, ::SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(container->Window(), L"lumivex-dtm-about"));

    // An outside link on the page is cancelled: the page stays and nothing is opened.
    ui::ClearOpenAddressRequests();
    const std::wstring page = Location();
    ASSERT_NE(std::wstring::npos, page.find(L"HTML\\About.htm"));
    const auto link = ui::BrowserLinkPoint(Browser(), L"www.orbelle.example");
    ASSERT_TRUE(link.has_value());
    container->Robot().ClickAt(Browser(), *link);
    container->PumpUntilIdle();
    EXPECT_EQ(page, Location());
    EXPECT_TRUE(ui::OpenAddressRequests().empty());

    // Close asks the DTM, which asks the frame, which closes the control.
    container->Robot().Click(Child(203, L"Button"));
    EXPECT_TRUE(PumpUntil([this] { return !control; }));
    EXPECT_LE(HeldOnceSettled(before).windows, before.windows);
    Release(dtm);
}

INSTANTIATE_TEST_SUITE_P(Fdt, EndToEndAbout, ::testing::Values("1.2", "1.2.1"), [](const auto& info) {
    return std::string(info.param) == "1.2" ? "Fdt12" : "Fdt121";
});

} // namespace endtoend
