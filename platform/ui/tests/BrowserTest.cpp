#include "HostedControl.h"

#include "platform/com/ConnectionPoint.h"
#include "platform/ui/Browser.h"
#include "platform/ui/BrowserAccess.h"
#include "platform/ui/Input.h"
#include "platform/win32/Input.h"
#include "platform/win32/Path.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Records every BeforeNavigate2 with its URL and cancels the addresses it is told to.
class CEventSink : public CComObjectBase<CEventSink, DWebBrowserEvents2> {
public:
    void* QueryInterfaceExtra(REFIID riid) {
        return riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
    }
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        if (id != DISPID_BEFORENAVIGATE2)
            return S_OK;
        VARIANT* url = com::DispatchArgument(params, 1);
        VARIANT* cancel = com::DispatchArgument(params, 6);
        if (!url || url->vt != (VT_BYREF | VT_VARIANT) || url->pvarVal->vt != VT_BSTR || !cancel ||
            cancel->vt != (VT_BYREF | VT_BOOL))
            return E_INVALIDARG;
        std::wstring address(com::BstrView(url->pvarVal->bstrVal));
        urls.push_back(address);
        for (const auto& c : cancelled)
            if (address.find(c) != std::wstring::npos)
                *static_cast<VARIANT_BOOL*>(cancel->byref) = VARIANT_TRUE;
        return S_OK;
    }
    std::vector<std::wstring> urls;
    std::vector<std::wstring> cancelled;
};

// Answers as the about view's handler does: no context menu, Tab goes on, other keys stop here.
class CUiHandler : public CComObjectBase<CUiHandler, IDocHostUIHandler> {
public:
    HRESULT ShowContextMenu(DWORD id, POINT*, IUnknown*, IDispatch*) override {
        menus.push_back(id);
        return S_OK;
    }
    HRESULT GetHostInfo(DOCHOSTUIINFO*) override { return E_NOTIMPL; }
    HRESULT ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                   IOleInPlaceUIWindow*) override {
        return E_NOTIMPL;
    }
    HRESULT HideUI() override { return E_NOTIMPL; }
    HRESULT UpdateUI() override { return E_NOTIMPL; }
    HRESULT EnableModeless(BOOL) override { return E_NOTIMPL; }
    HRESULT OnDocWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT OnFrameWindowActivate(BOOL) override { return E_NOTIMPL; }
    HRESULT ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(LPMSG msg, const GUID*, DWORD) override {
        if (msg && msg->message == WM_KEYDOWN)
            keys.push_back(WORD(msg->wParam));
        return msg && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && tabGoesOn ? S_FALSE : S_OK;
    }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IDispatch**) override { return E_NOTIMPL; }
    HRESULT TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }
    std::vector<DWORD> menus;
    std::vector<WORD> keys;
    bool tabGoesOn = true;
};

void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A DTM's folder with its about pages, and a secret beside it that no page may show.
class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("dtm_browser_" + std::to_string(::getpid()));
        dtm = folder / "Dtm";
        Write(dtm / "HTML" / "About.htm",
              "<html><head><title>About the DTM</title><style>p{color:red}</style>"
              "<script>document.write('SCRIPTED')</script></head><body>"
              "<h1>Pressure DTM</h1><p>Version <b>1.2</b> for <i>HART</i> devices.</p>"
              "<ul><li>First</li><li>Second</li></ul>"
              "<p><a href=\"Other.htm\">Other page</a> and <a href=\"http://example.com/\">Web site</a></p>"
              "<form action=\"x\"><input name=\"q\">FORMTEXT</form><blink>Shown text</blink>"
              "<img src=\"logo.png\" alt=\"Logo\"></body></html>");
        Write(dtm / "HTML" / "Other.htm", "<title>Other</title><p>The other page.</p>");
        Write(dtm / "HTML" / "Redirect.htm",
              "<meta http-equiv=\"refresh\" content=\"0; url=Other.htm\"><p>Moving on.</p>");
        Write(dtm / "Top.htm", "<p>Above the pages.</p>");
        Write(folder / "Secret.htm", "<p>SECRET</p>");
        fs::create_symlink(folder / "Secret.htm", dtm / "HTML" / "Link.htm");
        // A 4 x 4 green picture beside the page.
        HBITMAP green = CreateCompatibleBitmap(nullptr, 4, 4);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, green);
        RECT all{0, 0, 4, 4};
        HBRUSH brush = CreateSolidBrush(RGB(0, 200, 0));
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        SelectObject(dc, old);
        DeleteDC(dc);
        EXPECT_TRUE(ui::SaveBitmapPng(green, Address(dtm / "HTML" / "logo.png").c_str()));
        DeleteObject(green);
    }
    void TearDown() override {
        ui::SetBrowserRoot(L"");
        fs::remove_all(folder);
    }
    static std::wstring Address(const fs::path& p) { return win32::WindowsPath(p.string()); }

    // The browser in a host window, with a button after it in the tab order.
    struct Shown {
        explicit Shown(CEventSink*& sinkOut) {
            button = CreateWindowExW(0, L"Button", L"Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 330, 60,
                                     20, host.top, nullptr, nullptr, nullptr);
            browser = host.As<IWebBrowser2>();
            EXPECT_TRUE(browser);
            CComPtr<CEventSink> s = MakeComObject<CEventSink>();
            sinkOut = sink = s;
            EXPECT_EQ(S_OK,
                      com::Advise(browser, DIID_DWebBrowserEvents2, static_cast<IDispatch*>(s.p), &cookie));
        }
        ~Shown() { com::Unadvise(browser, DIID_DWebBrowserEvents2, cookie); }
        void Go(const std::wstring& address) {
            VARIANT url;
            VariantInit(&url);
            url.vt = VT_BSTR;
            url.bstrVal = com::AllocBstr(address);
            VARIANT empty;
            VariantInit(&empty);
            EXPECT_EQ(S_OK, browser->Navigate2(&url, &empty, &empty, &empty, &empty));
            VariantClear(&url);
            robot.PumpUntilIdle();
        }
        std::wstring Location() {
            CComBSTR url;
            EXPECT_EQ(S_OK, browser->get_LocationURL(&url));
            return std::wstring(url.view());
        }
        std::wstring Dump() { return ui::DumpWindowTree(host.window); }
        void Follow(const wchar_t* link) {
            auto at = ui::BrowserLinkPoint(host.window, link);
            ASSERT_TRUE(at) << link;
            robot.ClickAt(host.window, *at);
            robot.PumpUntilIdle();
        }

        test::CHostedControl host{CLSID_WebBrowser, {500, 360}};
        HWND button = nullptr;
        CComPtr<IWebBrowser2> browser;
        CEventSink* sink = nullptr;
        DWORD cookie = 0;
        ui::CRobot robot;
    };

    fs::path folder, dtm;
};

TEST_F(BrowserTest, ShowsALocalPageOfTheSubsetAfterAskingTheSink) {
    ui::SetBrowserRoot(Address(dtm));
    CEventSink* sink = nullptr;
    Shown shown(sink);
    std::wstring about = Address(dtm / "HTML" / "About.htm");
    shown.Go(about);
    EXPECT_EQ(std::vector<std::wstring>{about}, sink->urls);
    EXPECT_EQ(about, shown.Location());
    std::wstring dump = shown.Dump();
    EXPECT_NE(std::wstring::npos, dump.find(L"title=About the DTM")) << dump;
    EXPECT_NE(std::wstring::npos,
              dump.find(L"Pressure DTM\nVersion 1.2 for HART devices.\n- First\n- Second"))
        << dump;
    EXPECT_NE(std::wstring::npos, dump.find(L"Shown text")) << dump;
    for (const wchar_t* dropped : {L"SCRIPTED", L"FORMTEXT", L"color:red"})
        EXPECT_EQ(std::wstring::npos, dump.find(dropped)) << dropped;
    EXPECT_TRUE(ui::SaveSnapshotForPeople(shown.host.top, L"browser"));
    shown.host.Look([](HDC dc) {
        RECT page{0, 0, 500, 320};
        EXPECT_GT(test::CHostedControl::Count(dc, page, RGB(0, 0, 204)), 30); // the links
        EXPECT_EQ(16, test::CHostedControl::Count(dc, page, RGB(0, 200, 0))); // the picture
    });
}

TEST_F(BrowserTest, ALinkOrRedirectIsAskedForAndStaysWhenTheSinkCancels) {
    ui::SetBrowserRoot(Address(dtm));
    CEventSink* sink = nullptr;
    Shown shown(sink);
    std::wstring about = Address(dtm / "HTML" / "About.htm"), other = Address(dtm / "HTML" / "Other.htm");
    shown.Go(about);
    sink->cancelled = {L"Other.htm"};
    shown.Follow(L"Other");
    EXPECT_EQ((std::vector<std::wstring>{about, other}), sink->urls);
    EXPECT_EQ(about, shown.Location());
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"title=About the DTM"));

    shown.Go(Address(dtm / "HTML" / "Redirect.htm")); // refreshes to Other.htm, cancelled
    EXPECT_EQ(other, sink->urls.back());
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"Moving on."));

    sink->cancelled.clear();
    shown.Go(Address(dtm / "HTML" / "Redirect.htm"));
    EXPECT_EQ(other, shown.Location());
    shown.Go(about);
    shown.Follow(L"Other");
    EXPECT_EQ(other, shown.Location());
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"The other page."));
}

TEST_F(BrowserTest, ADelayedRefreshRedirectsWhenItsTimeHasCome) {
    win32::CManualClock clock(win32::CManualClock::Scope::TimersOnly);
    ui::SetBrowserRoot(Address(dtm));
    Write(dtm / "HTML" / "Later.htm", "<meta http-equiv=refresh content='2;url=Other.htm'><p>Wait.</p>");
    CEventSink* sink = nullptr;
    Shown shown(sink);
    shown.Go(Address(dtm / "HTML" / "Later.htm"));
    clock.Advance(1900);
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(1u, sink->urls.size());
    clock.Advance(100);
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(Address(dtm / "HTML" / "Other.htm"), shown.Location());
}

TEST_F(BrowserTest, OtherAddressesShowTheBuiltInPageAndReadNothing) {
    CEventSink* sink = nullptr;
    Shown shown(sink);
    // No root set: the folder of the first page shown.
    shown.Go(Address(dtm / "HTML" / "About.htm"));
    const std::wstring refused[] = {
        L"http://example.com/",
        L"https://example.com/HTML/About.htm",
        Address(folder / "Secret.htm"),
        Address(dtm / "HTML") + L"\\..\\..\\Secret.htm",
        Address(dtm / "HTML" / "Link.htm"), // a symbolic link out of the folder
        L"file://" + Address(folder / "Secret.htm"),
        Address(dtm / "Top.htm"),
        Address(dtm / "HTML" / "Missing.htm"),
        L"HTML\\About.htm",
        L"C:\\Dtm\\HTML\\About.htm",
    };
    for (const std::wstring& address : refused) {
        shown.Go(address);
        std::wstring dump = shown.Dump();
        EXPECT_NE(std::wstring::npos, dump.find(L"This page cannot be shown")) << address;
        EXPECT_EQ(std::wstring::npos, dump.find(L"SECRET")) << address;
        EXPECT_EQ(address, shown.Location());
    }
    // The web link on the page is asked for and shows the built-in page too.
    shown.Go(L"file://" + (dtm / "HTML" / "About.htm").wstring());
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"title=About the DTM"));
    shown.Follow(L"Web");
    EXPECT_EQ(L"http://example.com/", sink->urls.back());
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"This page cannot be shown"));
    // A root that does not exist allows nothing rather than everything.
    ui::SetBrowserRoot(Address(folder / "Missing"));
    shown.Go(Address(dtm / "HTML" / "About.htm"));
    EXPECT_NE(std::wstring::npos, shown.Dump().find(L"This page cannot be shown"));
}

TEST_F(BrowserTest, TheHostsHandlerIsAskedAboutMenusAndKeysAndTabLeavesThePage) {
    ui::SetBrowserRoot(Address(dtm));
    CEventSink* sink = nullptr;
    Shown shown(sink);
    shown.Go(Address(dtm / "HTML" / "About.htm"));
    CComPtr<IDispatch> document;
    ASSERT_EQ(S_OK, shown.browser->get_Document(&document));
    CComPtr<ICustomDoc> custom;
    ASSERT_EQ(S_OK, document->QueryInterface(&custom));
    CComPtr<CUiHandler> handler = MakeComObject<CUiHandler>();
    ASSERT_EQ(S_OK, custom->SetUIHandler(handler));

    ui::InputEvent right;
    right.point = {200, 200};
    for (auto kind : {ui::InputEvent::Kind::ButtonDown, ui::InputEvent::Kind::ButtonUp}) {
        right.kind = kind;
        right.button = 1;
        ui::PostInput(shown.host.top, right);
    }
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(std::vector<DWORD>{CONTEXT_MENU_DEFAULT}, handler->menus);

    SetFocus(shown.host.window);
    shown.robot.Press(shown.host.window, 'P'); // printing and the like stop at the handler
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(shown.host.window, GetFocus());
    handler->tabGoesOn = false;
    shown.robot.Press(shown.host.window, VK_TAB);
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(shown.host.window, GetFocus());
    handler->tabGoesOn = true;
    shown.robot.Press(shown.host.window, VK_TAB);
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(shown.button, GetFocus());
    EXPECT_EQ((std::vector<WORD>{'P', VK_TAB, VK_TAB}), handler->keys);
}

TEST_F(BrowserTest, APageHigherThanTheWindowScrollsToItsEndAndBack) {
    ui::SetBrowserRoot(Address(dtm));
    std::string page = "<title>Long</title><p><a href=\"Other.htm\">Top link</a></p>";
    for (int i = 0; i < 60; ++i)
        page += "<p>Paragraph " + std::to_string(i) + "</p>";
    Write(dtm / "HTML" / "Long.htm", page + "<p><a href=\"Other.htm\">Last link</a></p>");
    CEventSink* sink = nullptr;
    Shown shown(sink);
    shown.Go(Address(dtm / "HTML" / "Long.htm"));
    HWND window = shown.host.window;
    RECT client{};
    GetClientRect(window, &client);
    const auto top = ui::BrowserLinkPoint(window, L"Top");
    ASSERT_TRUE(top);
    auto visible = [&](const wchar_t* link) {
        const auto at = ui::BrowserLinkPoint(window, link);
        return at && at->y >= 0 && at->y < client.bottom;
    };
    EXPECT_FALSE(visible(L"Last"));
    // The wheel stops at the end, where the last line is in the window.
    for (int notch = 0; notch < 200; ++notch)
        SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
    EXPECT_TRUE(visible(L"Last"));
    EXPECT_FALSE(visible(L"Top"));
    EXPECT_TRUE(ui::SaveSnapshotForPeople(shown.host.top, L"browser-scrolled"));
    // Keys the host lets through scroll too; Home is the start again, exactly.
    SetFocus(window);
    shown.robot.Press(window, VK_HOME);
    shown.robot.PumpUntilIdle();
    EXPECT_EQ(top->y, ui::BrowserLinkPoint(window, L"Top")->y);
    shown.robot.Press(window, VK_END);
    shown.robot.PumpUntilIdle();
    ASSERT_TRUE(visible(L"Last"));
    // A click follows the link it lands on in the scrolled page, and a new page starts at its top.
    shown.Follow(L"Last");
    EXPECT_EQ(Address(dtm / "HTML" / "Other.htm"), shown.Location());
    shown.Go(Address(dtm / "HTML" / "Long.htm"));
    EXPECT_EQ(top->y, ui::BrowserLinkPoint(window, L"Top")->y);
}

TEST(BrowserAddress, LinksResolveBesideThePageInItsForm) {
    struct Case {
        const wchar_t* page;
        const wchar_t* target;
        const wchar_t* address;
    } cases[] = {
        {L"\\d\\HTML\\About.htm", L"Other.htm", L"\\d\\HTML\\Other.htm"},
        {L"\\d\\HTML\\About.htm", L"img/logo.png", L"\\d\\HTML\\img\\logo.png"},
        {L"\\d\\HTML\\About.htm", L"../x.htm", L"\\d\\HTML\\..\\x.htm"},
        {L"\\d\\HTML\\About.htm", L"#part", L"\\d\\HTML\\About.htm#part"},
        {L"\\d\\HTML\\About.htm", L"http://example.com/", L"http://example.com/"},
        {L"\\d\\HTML\\About.htm", L"\\e\\y.htm", L"\\e\\y.htm"},
        {L"file:///d/HTML/About.htm", L"Other.htm", L"file:///d/HTML/Other.htm"},
        {L"file:///d/HTML/About.htm?x=1", L"b/c.htm", L"file:///d/HTML/b/c.htm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.address, ui::ResolveAddress(c.page, c.target)) << c.page << " " << c.target;

    struct File {
        const wchar_t* address;
        const char* path; // nullptr: not a local file
    } files[] = {
        {L"\\d\\HTML\\About.htm", "/d/HTML/About.htm"},
        {L"\\d\\About.htm#top", "/d/About.htm"},
        {L"file:///d/My%20Page.htm", "/d/My Page.htm"},
        {L"FILE://localhost/d/a.htm", "/d/a.htm"},
        {L"file://server/d/a.htm", nullptr},
        {L"http://example.com/a.htm", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"About.htm", nullptr},
        {L"C:\\d\\About.htm", nullptr},
        {L"", nullptr},
    };
    for (const File& f : files) {
        auto path = ui::LocalFileOf(f.address);
        if (f.path)
            EXPECT_EQ(fs::path(f.path), path.value_or(fs::path())) << f.address;
        else
            EXPECT_FALSE(path) << f.address;
    }
}

} // namespace
