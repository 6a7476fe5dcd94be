// The about page: the one address it shows, the footer's hyperlink and layout, the keys that leave
// the page, Close and the texts after a change of language.
#include "Lumivex/tests/AboutFixture.h"

#include "Lumivex/aboutview.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/OpenAddress.h"
#include "platform/ui/Snapshot.h"

#include <gtest/gtest.h>

using namespace lumivextest;

namespace {

class AboutViewTest : public AboutControlTest {
protected:
    HWND BrowserWindow() const { return ui::AxControlWindow(BrowserHost()); }
    HWND Link() const { return Child(CAboutView::IDC_HYPERLINK); }
    // A click on the link of the page whose text holds text.
    void ClickPageLink(const wchar_t* text) {
        const auto point = ui::BrowserLinkPoint(BrowserWindow(), text);
        ASSERT_TRUE(point.has_value()) << text;
        container->Robot().ClickAt(BrowserWindow(), *point);
        container->PumpUntilIdle();
    }
    // Where the child lies in the view's client area, and its size.
    RECT PlaceOf(int id) const {
        HWND child = Child(id);
        RECT r{};
        ::GetWindowRect(child, &r);
        POINT topLeft{r.left, r.top};
        ::ScreenToClient(::GetParent(child), &topLeft);
        return RECT{topLeft.x, topLeft.y, topLeft.x + (r.right - r.left), topLeft.y + (r.bottom - r.top)};
    }
    // The extent a frame gives the control: its dialog template's 218 x 114 units.
    SIZE TemplateExtent() const {
        RECT extent{0, 0, 218, 114};
        ::MapDialogRect(::GetParent(Child(CAboutView::IDC_CLOSE)), &extent);
        return SIZE{extent.right, extent.bottom};
    }
};

} // namespace

TEST_F(AboutViewTest, OnlyThePageTheDtmNamesIsShown) {
    ASSERT_TRUE(Open());
    const std::wstring about = server.PagePath("About.htm");
    ASSERT_EQ(about, Location());
    // A link to another page, and one to the same page in other letters: both cancelled.
    for (const wchar_t* link : {L"Other", L"Same"}) {
        ClickPageLink(link);
        EXPECT_EQ(about, Location()) << link;
    }
    // An address the DTM cannot answer matches nothing, not even an empty one.
    CComPtr<IWebBrowser2> browser = Browser();
    dtm->SetFailing(L"GetItem");
    CComVariant same(about.c_str());
    CComVariant none;
    browser->Navigate2(&same, &none, &none, &none, &none);
    EXPECT_EQ(about, Location());
}

TEST_F(AboutViewTest, HyperlinkFollowsThePrivateDialogFlag) {
    ASSERT_TRUE(Open());
    ui::ClearOpenAddressRequests();
    // The scripted DTM starts with private dialogs disabled: greyed, and a click opens nothing.
    EXPECT_FALSE(::IsWindowEnabled(Link()));
    container->Robot().Click(Link());
    container->PumpUntilIdle();
    EXPECT_TRUE(ui::OpenAddressRequests().empty());
    struct Step {
        const wchar_t* info;
        bool enabled;
    };
    for (const Step& step : {Step{L"<DTMInfo isPrivateDialogEnabled='1'/>", true}, Step{L"<DTMInfo/>", true},
                             Step{L"<DTMInfo isPrivateDialogEnabled='0'/>", false}, Step{L"not xml", false},
                             Step{L"<DTMInfo isPrivateDialogEnabled='1'/>", true}}) {
        Notify(1, step.info); // the controller refuses what does not parse, after the view had it
        EXPECT_EQ(step.enabled, ::IsWindowEnabled(Link()) != FALSE) << step.info;
    }
    // Enabled, the link asks for the maker's page.
    container->Robot().Click(Link());
    container->PumpUntilIdle();
    EXPECT_EQ(1u, ui::OpenAddressRequests().size());
    ui::ClearOpenAddressRequests();
}

TEST_F(AboutViewTest, FooterKeepsItsPlaceWhenResized) {
    ASSERT_TRUE(Open());
    for (SIZE size : {SIZE{640, 480}, SIZE{900, 700}, SIZE{500, 400}}) {
        container->Resize(size);
        container->PumpUntilIdle();
        HWND view = ::GetParent(Child(CAboutView::IDC_CLOSE));
        RECT client{};
        ::GetClientRect(view, &client);
        const RECT browser = PlaceOf(CAboutView::IDC_BROWSER);
        EXPECT_EQ(client.bottom - CAboutView::kFooterHeight, browser.bottom) << size.cx;
        EXPECT_EQ(client.right, browser.right) << size.cx;
        const RECT close = PlaceOf(CAboutView::IDC_CLOSE);
        EXPECT_EQ(client.right - CAboutView::kCloseFromRight, close.left) << size.cx;
        EXPECT_EQ(client.bottom - 30, close.top) << size.cx;
        const RECT link = PlaceOf(CAboutView::IDC_HYPERLINK);
        EXPECT_EQ(link.right, PlaceOf(CAboutView::IDC_CLOSE_PARENTHESIS).left) << size.cx;
        EXPECT_EQ(client.bottom - 22, link.top) << size.cx;
    }
}

TEST_F(AboutViewTest, MessageKeepsLeftOfCloseAtAnyWidth) {
    ASSERT_TRUE(Open());
    dtm->SetText(L"ABOUTUI_MESSAGE", L"A message far longer than the footer of a small window has room for");
    EXPECT_EQ(S_OK, Notify(1, L"<DTMInfo languageChanged='1'/>"));
    for (SIZE size : {TemplateExtent(), SIZE{900, 480}, SIZE{200, 300}, SIZE{120, 300}}) {
        container->Resize(size);
        container->PumpUntilIdle();
        const RECT message = PlaceOf(CAboutView::IDC_MESSAGE);
        const RECT close = PlaceOf(CAboutView::IDC_CLOSE);
        // With no room left of Close the message has no width at all.
        EXPECT_TRUE(message.right < close.left || message.right == message.left) << size.cx;
        if (size.cx == 900) {
            EXPECT_GT(message.right - message.left, 500) << "a wide window gives it the room";
        }
    }
}

TEST_F(AboutViewTest, AllOfALongPageIsReachableAtTheTemplateExtent) {
    std::string page = "<html><body><h1>Scripted DTM</h1>";
    for (int i = 0; i < 30; ++i)
        page += "<p>Line " + std::to_string(i) + " of what the DTM has to say.</p>";
    std::ofstream(win32::NativePath(server.PagePath("About.htm")))
        << page << "<p><a href='x.htm'>End</a></p>";
    ASSERT_TRUE(Open());
    container->Resize(TemplateExtent());
    container->PumpUntilIdle();
    RECT client{};
    ::GetClientRect(BrowserWindow(), &client);
    auto visible = [&] {
        const auto at = ui::BrowserLinkPoint(BrowserWindow(), L"End");
        return at && at->y >= 0 && at->y < client.bottom;
    };
    ASSERT_FALSE(visible()) << "the page is higher than the window";
    container->Robot().ClickAt(BrowserWindow(), POINT{10, 10});
    for (int notch = 0; notch < 100; ++notch)
        ::SendMessageW(BrowserWindow(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    container->PumpUntilIdle();
    EXPECT_TRUE(visible());
}

TEST_F(AboutViewTest, TabLeavesThePageAndCloseAsksTheDtm) {
    ASSERT_TRUE(Open());
    // A frame whose host window takes part in its window's tab order, as a dialog's would.
    HWND host = container->HostWindow();
    ::SetWindowLongW(host, GWL_EXSTYLE, ::GetWindowLongW(host, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    ::SetFocus(BrowserWindow());
    container->Robot().Press(BrowserWindow(), VK_TAB);
    container->PumpUntilIdle();
    EXPECT_EQ(Child(CAboutView::IDC_CLOSE), ::GetFocus());
    EXPECT_EQ(0u, dtm->CountOf(L"CloseRequest"));
    container->Robot().Click(Child(CAboutView::IDC_CLOSE));
    container->PumpUntilIdle();
    const auto requests = dtm->CallsTo(L"CloseRequest");
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ(L"PT-1", requests.front().args.at(0));
}

TEST(DocHostUIHandler, NoMenuAndOnlyTabReachesThePage) {
    CComPtr<CDocHostUIHandlerImpl> handler = MakeComObject<CDocHostUIHandlerImpl>();
    EXPECT_EQ(S_OK, handler->ShowContextMenu(0, nullptr, nullptr, nullptr));
    struct Key {
        UINT message;
        WPARAM key;
        HRESULT answer;
    };
    for (const Key& k :
         {Key{WM_KEYDOWN, VK_TAB, S_FALSE}, Key{WM_KEYUP, VK_TAB, S_OK}, Key{WM_KEYDOWN, 'P', S_OK},
          Key{WM_KEYDOWN, VK_RETURN, S_OK}, Key{WM_CHAR, 'n', S_OK}}) {
        MSG message{nullptr, k.message, k.key, 0, 0, {0, 0}};
        EXPECT_EQ(k.answer, handler->TranslateAccelerator(&message, nullptr, 0)) << k.message << " " << k.key;
    }
    EXPECT_EQ(S_OK, handler->TranslateAccelerator(nullptr, nullptr, 0));
    EXPECT_EQ(E_NOTIMPL, handler->GetHostInfo(nullptr));
}

TEST_F(AboutViewTest, TextsFollowTheLanguage) {
    ASSERT_TRUE(Open());
    dtm->SetText(L"BUTTON_LABEL_CLOSE", L"Schliessen");
    dtm->SetText(L"ABOUTUI_MESSAGE", L"Ueber dieses DTM");
    dtm->SetText(L"ABOUTUI_COPYRIGHT", L"(c) %s");
    EXPECT_EQ(S_OK, Notify(1, L"<DTMInfo/>"));
    EXPECT_EQ(L"Close", TextOf(Child(CAboutView::IDC_CLOSE)));
    EXPECT_EQ(L"Copyright Orbelle", TextOf(Child(109)));
    EXPECT_EQ(S_OK, Notify(1, L"<DTMInfo languageChanged='1'/>"));
    EXPECT_EQ(L"Schliessen", TextOf(Child(CAboutView::IDC_CLOSE)));
    EXPECT_EQ(L"Ueber dieses DTM", TextOf(Child(CAboutView::IDC_MESSAGE)));
    EXPECT_EQ(L"(c) Orbelle", TextOf(Child(109)));
}

TEST_F(AboutViewTest, SnapshotOfTheAboutPage) {
    ASSERT_TRUE(Open());
    EXPECT_TRUE(ui::SaveSnapshotForPeople(container->Window(), L"lumivex-about"));
}
