// The web browser control: navigation with its BeforeNavigate2 event, the page drawn into its
// window, links followed on a click, and the host's UI handler asked about context menus and keys.
#include "platform/com/Activation.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/ui/Browser.h"
#include "platform/ui/BrowserAccess.h"
#include "platform/ui/ControlModel.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/GdiWrappers.h"
#include "platform/ui/HtmlPage.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/InPlaceWindow.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Input.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace ui {
namespace {

constexpr wchar_t kBrowserWindowClass[] = L"DtmBrowserWindow";
constexpr UINT WM_BROWSER_REDIRECT = WM_APP + 0x4B1;
constexpr UINT_PTR kRedirectTimer = 1;
constexpr int kMaxRedirects = 5; // in a row: a page refreshing to itself stops there
constexpr SIZE kDefaultExtent{550, 390};
constexpr COLORREF kLinkColor = RGB(0, 0, 204);
// A line of scrolling, and the lines a notch of the mouse wheel moves.
constexpr int kScrollLine = 16;
constexpr int kWheelLines = 3;
constexpr int kScrollMarkWidth = 8;

constexpr char kCannotShowPage[] =
    "<html><head><title>This page cannot be shown</title></head><body>"
    "<h1>This page cannot be shown</h1>"
    "<p>Only local pages inside the allowed folders are shown here.</p></body></html>";

// IWebBrowser2's slots the control does not offer.
class CWebBrowserSlots : public IWebBrowser2 {
public:
    HRESULT GoBack() override { return E_NOTIMPL; }
    HRESULT GoForward() override { return E_NOTIMPL; }
    HRESULT GoHome() override { return E_NOTIMPL; }
    HRESULT GoSearch() override { return E_NOTIMPL; }
    HRESULT Navigate(BSTR, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT Refresh() override { return E_NOTIMPL; }
    HRESULT Refresh2(VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Application(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Parent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_Container(IDispatch**) override { return E_NOTIMPL; }
    HRESULT get_TopLevelContainer(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT get_Type(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Left(long*) override { return E_NOTIMPL; }
    HRESULT put_Left(long) override { return E_NOTIMPL; }
    HRESULT get_Top(long*) override { return E_NOTIMPL; }
    HRESULT put_Top(long) override { return E_NOTIMPL; }
    HRESULT get_Width(long*) override { return E_NOTIMPL; }
    HRESULT put_Width(long) override { return E_NOTIMPL; }
    HRESULT get_Height(long*) override { return E_NOTIMPL; }
    HRESULT put_Height(long) override { return E_NOTIMPL; }
    HRESULT get_LocationName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Busy(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT Quit() override { return E_NOTIMPL; }
    HRESULT ClientToWindow(int*, int*) override { return E_NOTIMPL; }
    HRESULT PutProperty(BSTR, VARIANT) override { return E_NOTIMPL; }
    HRESULT GetProperty(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_HWND(SHANDLE_PTR*) override { return E_NOTIMPL; }
    HRESULT get_FullName(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Path(BSTR*) override { return E_NOTIMPL; }
    HRESULT get_Visible(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Visible(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_StatusBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_StatusBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_StatusText(BSTR*) override { return E_NOTIMPL; }
    HRESULT put_StatusText(BSTR) override { return E_NOTIMPL; }
    HRESULT get_ToolBar(int*) override { return E_NOTIMPL; }
    HRESULT put_ToolBar(int) override { return E_NOTIMPL; }
    HRESULT get_MenuBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_MenuBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_FullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_FullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT QueryStatusWB(OLECMDID, OLECMDF*) override { return E_NOTIMPL; }
    HRESULT ExecWB(OLECMDID, OLECMDEXECOPT, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT ShowBrowserBar(VARIANT*, VARIANT*, VARIANT*) override { return E_NOTIMPL; }
    HRESULT get_ReadyState(READYSTATE*) override { return E_NOTIMPL; }
    HRESULT get_Offline(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Offline(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Silent(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Silent(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_RegisterAsBrowser(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_RegisterAsBrowser(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_RegisterAsDropTarget(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_RegisterAsDropTarget(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_TheaterMode(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_TheaterMode(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_AddressBar(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_AddressBar(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT get_Resizable(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT put_Resizable(VARIANT_BOOL) override { return E_NOTIMPL; }

protected:
    ~CWebBrowserSlots() = default;
};

// The document of the page shown; it keeps the host's UI handler across pages.
class CBrowserDocument final : public CComObjectBase<CBrowserDocument, ICustomDoc, IDispatch> {
public:
    HRESULT SetUIHandler(IDocHostUIHandler* handler) override {
        m_handler = handler;
        return S_OK;
    }
    IDocHostUIHandler* Handler() const { return m_handler; }

private:
    CComPtr<IDocHostUIHandler> m_handler;
};

// A decoded image as a bitmap, its transparency laid over the page's white.
HBITMAP BitmapOf(const detail::CImage& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    auto* out = static_cast<uint32_t*>(bits);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        uint32_t a = image.hasAlpha ? p >> 24 : 255;
        auto blend = [a](uint32_t c) { return (c * a + 255 * (255 - a)) / 255; };
        out[i] = 0xFF000000 | blend((p >> 16) & 0xFF) << 16 | blend((p >> 8) & 0xFF) << 8 | blend(p & 0xFF);
    }
    return bitmap;
}

class CWebBrowser;

class CBrowserWindow final : public CControlModel {
public:
    LRESULT Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    std::wstring Describe(HWND) const override;
    CWebBrowser* Browser() const { return m_browser; }

protected:
    void Paint(HWND hwnd, HDC hdc, const RECT& client) override;

private:
    CWebBrowser* m_browser = nullptr; // the browser owns the window and ends it before it goes
};

class CWebBrowser final : public CComObjectBase<CWebBrowser, IConnectionPointContainer, IInPlaceControl>,
                          public CWebBrowserSlots {
    using Base = CComObjectBase<CWebBrowser, IConnectionPointContainer, IInPlaceControl>;

public:
    CWebBrowser() : m_document(MakeComObject<CBrowserDocument>()) {}
    // One IUnknown for the base's interfaces and IWebBrowser2.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Base::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return Base::AddRef(); }
    ULONG Release() override { return Base::Release(); }
    void FinalRelease() {
        m_window.Destroy();
        m_events.DisconnectAll();
    }

    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == IID_IWebBrowser2 || riid == IID_IWebBrowserApp || riid == IID_IWebBrowser ||
            riid == IID_IDispatch)
            return static_cast<IWebBrowser2*>(this);
        return nullptr;
    }

    // IWebBrowser2
    HRESULT Navigate2(VARIANT* URL, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        if (URL && URL->vt == (VT_BYREF | VT_VARIANT))
            URL = URL->pvarVal;
        if (!URL || URL->vt != VT_BSTR)
            return E_INVALIDARG;
        m_redirects = 0;
        Visit(*URL);
        return S_OK;
    }
    HRESULT Stop() override {
        m_stopped = true;
        CancelRedirect();
        return S_OK;
    }
    HRESULT get_Document(IDispatch** ppDisp) override {
        if (!ppDisp)
            return E_POINTER;
        *ppDisp = static_cast<IDispatch*>(m_document.p);
        (*ppDisp)->AddRef();
        return S_OK;
    }
    HRESULT get_LocationURL(BSTR* LocationURL) override {
        if (!LocationURL)
            return E_POINTER;
        *LocationURL = com::AllocBstr(m_location);
        return S_OK;
    }

    // IConnectionPointContainer
    HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override {
        if (ppEnum)
            *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        if (riid != DIID_DWebBrowserEvents2)
            return CONNECT_E_NOCONNECTION;
        *ppCP = &m_events;
        m_events.AddRef();
        return S_OK;
    }

    // IInPlaceControl
    HRESULT CreateControlWindow(HWND parent, const RECT* rect, HWND* window) override {
        static std::once_flag registered;
        std::call_once(registered, [] {
            RegisterControlClass(kBrowserWindowClass, ModelProc<CBrowserWindow>, 0, IDC_ARROW);
        });
        HRESULT hr = m_window.Create(parent, rect, kBrowserWindowClass, WS_TABSTOP, this, window);
        if (SUCCEEDED(hr))
            Relayout();
        return hr;
    }
    HRESULT GetControlWindow(HWND* window) override { return m_window.Get(window); }
    HRESULT MoveControlWindow(const RECT* rect) override { return m_window.Move(rect); }
    HRESULT DestroyControlWindow() override { return m_window.Destroy(); }
    HRESULT GetExtent(SIZE* size) override {
        if (!size)
            return E_POINTER;
        *size = kDefaultExtent;
        return S_OK;
    }
    // Pages are white, as documents are, whatever their container.
    HRESULT SetAmbientBackColor(OLE_COLOR) override { return S_OK; }

    // From the window.
    void Forget() { m_window.Forget(); }
    void Relayout() {
        const RECT client = Client();
        m_layout = LayoutHtml(
            m_page, client.right,
            [this](std::wstring_view text, const HtmlFont& font) { return Measure(text, font); },
            [this](int block) {
                auto found = m_images.find(block);
                return found == m_images.end() ? SIZE{0, 0} : found->second.second;
            });
        ScrollTo(m_top);
        if (m_window.Handle())
            InvalidateRect(m_window.Handle(), nullptr, TRUE);
    }
    // A page higher than the window scrolls; its top stays between the start and the end.
    void ScrollTo(int top) {
        top = std::clamp(top, 0, std::max(0, m_layout.height - int(Client().bottom)));
        if (top == std::exchange(m_top, top) || !m_window.Handle())
            return;
        InvalidateRect(m_window.Handle(), nullptr, TRUE);
    }
    // A scroll request (SB_*); a page keeps a line of the last one in view.
    void Scroll(WORD request, int thumb) {
        const int page = std::max(kScrollLine, int(Client().bottom) - kScrollLine);
        const std::map<WORD, int> targets{{SB_LINEUP, m_top - kScrollLine},
                                          {SB_LINEDOWN, m_top + kScrollLine},
                                          {SB_PAGEUP, m_top - page},
                                          {SB_PAGEDOWN, m_top + page},
                                          {SB_THUMBTRACK, thumb},
                                          {SB_THUMBPOSITION, thumb},
                                          {SB_TOP, 0},
                                          {SB_BOTTOM, m_layout.height}};
        if (auto target = targets.find(request); target != targets.end())
            ScrollTo(target->second);
    }
    void Wheel(short delta) {
        m_wheel += delta;
        const int notches = m_wheel / WHEEL_DELTA;
        m_wheel %= WHEEL_DELTA;
        ScrollTo(m_top - notches * kWheelLines * kScrollLine);
    }
    int Top() const { return m_top; }
    void Paint(HDC hdc, const RECT& client) {
        FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        POINT origin{};
        OffsetViewportOrgEx(hdc, 0, -m_top, &origin);
        CDC images(CreateCompatibleDC(hdc));
        for (const HtmlBox& box : m_layout.boxes) {
            if (box.image >= 0) {
                auto found = m_images.find(box.image);
                if (found != m_images.end()) {
                    HGDIOBJ old = SelectObject(images, found->second.first);
                    BitBlt(hdc, box.rect.left, box.rect.top, box.rect.right - box.rect.left,
                           box.rect.bottom - box.rect.top, images, 0, 0, SRCCOPY);
                    SelectObject(images, old);
                }
                continue;
            }
            SelectObject(hdc, FontFor(box.font));
            SetTextColor(hdc, box.link >= 0 ? kLinkColor : RGB(0, 0, 0));
            TextOutW(hdc, box.rect.left, box.rect.top, box.text.c_str(), int(box.text.size()));
            if (box.link >= 0) {
                RECT underline{box.rect.left, box.rect.bottom - 2, box.rect.right, box.rect.bottom - 1};
                CBrush blue(CreateSolidBrush(kLinkColor));
                FillRect(hdc, &underline, blue);
            }
        }
        SetViewportOrgEx(hdc, origin.x, origin.y, nullptr);
        PaintScrollMark(hdc, client);
    }
    // A page higher than the window shows where its visible part lies: a thumb in a track at the
    // right-hand edge.
    void PaintScrollMark(HDC hdc, const RECT& client) {
        const int high = client.bottom - client.top;
        if (m_layout.height <= high || high <= 0)
            return;
        RECT track{client.right - kScrollMarkWidth, client.top, client.right, client.bottom};
        CBrush trackBrush(CreateSolidBrush(RGB(230, 230, 230)));
        FillRect(hdc, &track, trackBrush);
        const int thumbHigh = std::max(kScrollMarkWidth, high * high / m_layout.height);
        const int thumbTop = client.top + (high - thumbHigh) * m_top / std::max(1, m_layout.height - high);
        RECT thumb{track.left + 1, thumbTop, track.right - 1, thumbTop + thumbHigh};
        CBrush thumbBrush(CreateSolidBrush(RGB(150, 150, 150)));
        FillRect(hdc, &thumb, thumbBrush);
    }
    void FollowLinkAt(POINT point) {
        point.y += m_top;
        int link = m_layout.LinkAt(point);
        if (link < 0 || size_t(link) >= m_page.links.size())
            return;
        m_redirects = 0;
        NavigateTo(ResolveAddress(m_location, m_page.links[size_t(link)]));
    }
    void Redirected(UINT serial) {
        if (serial == m_serial && m_redirectTarget)
            NavigateTo(*std::exchange(m_redirectTarget, std::nullopt));
    }
    IDocHostUIHandler* Handler() const { return m_document->Handler(); }
    UINT Serial() const { return m_serial; }
    std::wstring Describe() const {
        return L"url=" + m_location + L" title=" + m_page.title + L" text=" + m_page.Text();
    }
    std::optional<POINT> LinkPoint(std::wstring_view text) const {
        for (const HtmlBox& box : m_layout.boxes)
            if (box.link >= 0 && box.text.find(text) != std::wstring::npos)
                if (auto point = m_layout.LinkPoint(box.link))
                    return POINT{point->x, point->y - m_top};
        return std::nullopt;
    }

private:
    RECT Client() const {
        RECT client{0, 0, kDefaultExtent.cx, kDefaultExtent.cy};
        if (m_window.Handle())
            GetClientRect(m_window.Handle(), &client);
        return client;
    }
    void NavigateTo(const std::wstring& address) {
        VARIANT url;
        VariantInit(&url);
        url.vt = VT_BSTR;
        url.bstrVal = com::AllocBstr(address);
        Visit(url);
        VariantClear(&url);
    }

    // Asks the sinks first (BeforeNavigate2 with the address as requested); a sink that cancels or
    // stops the browser keeps the page.
    void Visit(const VARIANT& requested) {
        CancelRedirect();
        if (!BeforeNavigate(requested))
            return;
        std::wstring address(com::BstrView(requested.bstrVal));
        std::optional<std::string> content = m_access.Read(address);
        m_page = CHtmlPage::Parse(content ? std::string_view(*content) : std::string_view(kCannotShowPage));
        m_location = address;
        m_top = 0;
        LoadImages(content.has_value());
        Relayout();
        if (content && m_page.refresh && m_redirects < kMaxRedirects && m_window.Handle()) {
            ++m_redirects;
            m_redirectTarget = ResolveAddress(address, m_page.refresh->url);
            if (m_page.refresh->seconds == 0)
                PostMessageW(m_window.Handle(), WM_BROWSER_REDIRECT, m_serial, 0);
            else
                SetTimer(m_window.Handle(), kRedirectTimer, UINT(m_page.refresh->seconds) * 1000, nullptr);
        }
    }

    bool BeforeNavigate(const VARIANT& requested) {
        CComPtr<IWebBrowser2> self(this); // a sink may let its last reference go
        VARIANT url, flags, frame, postData, headers;
        for (VARIANT* v : {&url, &flags, &frame, &postData, &headers})
            VariantInit(v);
        VariantCopy(&url, &requested);
        flags.vt = VT_I4;
        flags.lVal = 0;
        frame.vt = VT_BSTR;
        frame.bstrVal = com::AllocBstr(L"");
        headers.vt = VT_BSTR;
        headers.bstrVal = com::AllocBstr(L"");
        VARIANT_BOOL cancel = VARIANT_FALSE;
        std::vector<VARIANT> args(7);
        args[0].vt = VT_DISPATCH;
        args[0].pdispVal = static_cast<IWebBrowser2*>(this);
        VARIANT* byRef[] = {&url, &flags, &frame, &postData, &headers};
        for (size_t i = 0; i < 5; ++i) {
            args[i + 1].vt = VT_BYREF | VT_VARIANT;
            args[i + 1].pvarVal = byRef[i];
        }
        args[6].vt = VT_BYREF | VT_BOOL;
        args[6].byref = &cancel;
        m_stopped = false;
        m_events.Fire(DISPID_BEFORENAVIGATE2, args);
        for (VARIANT* v : byRef)
            VariantClear(v);
        return cancel == VARIANT_FALSE && !m_stopped;
    }

    void CancelRedirect() {
        ++m_serial;
        m_redirectTarget.reset();
        if (m_window.Handle())
            KillTimer(m_window.Handle(), kRedirectTimer);
    }

    // Images beside the page, read as the page is: only inside the allowed folders.
    void LoadImages(bool local) {
        m_images.clear();
        if (!local)
            return;
        for (size_t b = 0; b < m_page.blocks.size(); ++b) {
            const HtmlBlock& block = m_page.blocks[b];
            if (block.kind != HtmlBlock::Kind::Image || block.source.empty())
                continue;
            std::optional<std::string> bytes = m_access.Read(ResolveAddress(m_location, block.source));
            if (!bytes)
                continue;
            detail::CImage image;
            const auto* data = reinterpret_cast<const uint8_t*>(bytes->data());
            DWORD error = bytes->size() > 1 && data[0] == 'B' && data[1] == 'M'
                              ? detail::DecodeBmp(data, bytes->size(), image)
                              : detail::DecodePng(data, bytes->size(), image);
            if (error || image.width <= 0 || image.height <= 0)
                continue;
            HBITMAP bitmap = BitmapOf(image);
            if (!bitmap)
                continue;
            SIZE size{block.width ? block.width : image.width, block.height ? block.height : image.height};
            if (size.cx != image.width || size.cy != image.height) { // as the page asks
                HBITMAP scaled = CreateCompatibleBitmap(nullptr, size.cx, size.cy);
                CDC from(CreateCompatibleDC(nullptr)), to(CreateCompatibleDC(nullptr));
                HGDIOBJ oldFrom = SelectObject(from, bitmap), oldTo = SelectObject(to, scaled);
                SetStretchBltMode(to, HALFTONE);
                StretchBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, image.width, image.height, SRCCOPY);
                SelectObject(from, oldFrom);
                SelectObject(to, oldTo);
                DeleteObject(bitmap);
                bitmap = scaled;
            }
            auto& entry = m_images[int(b)];
            entry.first.Attach(bitmap);
            entry.second = size;
        }
    }

    HFONT FontFor(const HtmlFont& font) {
        CFont& handle = m_fonts[{font.pixels, font.bold, font.italic}];
        if (handle.IsNull()) {
            LOGFONTW lf{};
            lf.lfHeight = -font.pixels;
            lf.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
            lf.lfItalic = font.italic;
            wcscpy(lf.lfFaceName, L"MS Shell Dlg");
            handle.CreateFontIndirect(&lf);
        }
        return handle;
    }
    SIZE Measure(std::wstring_view text, const HtmlFont& font) {
        if (m_measure.IsNull())
            m_measure.Attach(CreateCompatibleDC(nullptr));
        SelectObject(m_measure, FontFor(font));
        SIZE size{};
        GetTextExtentPoint32W(m_measure, text.data(), int(text.size()), &size);
        return size;
    }

    com::CConnectionPoint m_events{*this, DIID_DWebBrowserEvents2};
    CComPtr<CBrowserDocument> m_document;
    CInPlaceWindow m_window;
    CBrowserAccess m_access;
    std::wstring m_location;
    CHtmlPage m_page;
    CHtmlLayout m_layout;
    std::map<int, std::pair<CBitmap, SIZE>> m_images; // by block
    std::map<std::tuple<int, bool, bool>, CFont> m_fonts;
    CDC m_measure;
    bool m_stopped = false;
    int m_redirects = 0;
    int m_top = 0;   // how far the page is scrolled
    int m_wheel = 0; // the wheel's turn short of a notch
    UINT m_serial = 0;
    std::optional<std::wstring> m_redirectTarget;
};

LRESULT CBrowserWindow::Handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE)
        m_browser = static_cast<CWebBrowser*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    LRESULT result = 0;
    if (HandleCommon(hwnd, msg, wParam, lParam, &result))
        return result;
    if (!m_browser)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY:
        m_browser->Forget();
        m_browser = nullptr;
        break;
    case WM_SIZE:
        m_browser->Relayout();
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTALLKEYS; // the UI handler decides which keys leave the page
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_LBUTTONUP:
        m_browser->FollowLinkAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_RBUTTONUP: {
        // There is no menu of the page's own: the host's handler may show one.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &at);
        if (IDocHostUIHandler* handler = m_browser->Handler())
            handler->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: {
        MSG message{hwnd, msg, wParam, lParam, 0, {0, 0}};
        if (IDocHostUIHandler* handler = m_browser->Handler())
            if (handler->TranslateAccelerator(&message, nullptr, 0) == S_OK)
                return 0;
        if (msg == WM_KEYDOWN && wParam == VK_TAB) {
            // On to the next control of the window the browser sits in: from the window that
            // stands for the browser in its tab order.
            HWND root = GetAncestor(hwnd, GA_ROOT);
            HWND item = hwnd;
            for (HWND w = GetParent(hwnd); w && w != root; w = GetParent(w))
                if (!(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT))
                    item = w;
            HWND next = GetNextDlgTabItem(root, item, GetKeyState(VK_SHIFT) < 0);
            if (next && next != item)
                SetFocus(next);
        } else if (msg == WM_KEYDOWN) {
            static const std::map<WPARAM, WORD> keys{{VK_UP, SB_LINEUP},    {VK_DOWN, SB_LINEDOWN},
                                                     {VK_PRIOR, SB_PAGEUP}, {VK_NEXT, SB_PAGEDOWN},
                                                     {VK_HOME, SB_TOP},     {VK_END, SB_BOTTOM}};
            if (auto key = keys.find(wParam); key != keys.end())
                m_browser->Scroll(key->second, 0);
        }
        return 0;
    }
    case WM_VSCROLL:
        if (!lParam) // the browser's own scroll bar
            m_browser->Scroll(LOWORD(wParam), short(HIWORD(wParam)));
        return 0;
    case WM_MOUSEWHEEL:
        m_browser->Wheel(GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_BROWSER_REDIRECT:
        m_browser->Redirected(UINT(wParam));
        return 0;
    case WM_TIMER:
        if (wParam == kRedirectTimer) {
            KillTimer(hwnd, kRedirectTimer);
            m_browser->Redirected(m_browser->Serial()); // a cancelled redirect killed its timer
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring CBrowserWindow::Describe(HWND) const {
    return m_browser ? m_browser->Describe() : std::wstring();
}

void CBrowserWindow::Paint(HWND, HDC hdc, const RECT& client) {
    if (m_browser)
        m_browser->Paint(hdc, client);
}

struct Registration {
    Registration() {
        com::RegisterBuiltinClass(CLSID_WebBrowser, nullptr, com::CreateComInstance<CWebBrowser>);
    }
};
const Registration g_registration;

} // namespace

std::optional<POINT> BrowserLinkPoint(HWND window, std::wstring_view text) {
    auto* model = dynamic_cast<CBrowserWindow*>(ModelOf(window));
    if (!model || !model->Browser())
        return std::nullopt;
    return model->Browser()->LinkPoint(text);
}

} // namespace ui
