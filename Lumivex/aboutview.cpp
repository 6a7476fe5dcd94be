#include "Lumivex/aboutview.h"

#include "userinterface/textprovider.h"

#include "common/NotificationIds.h"
#include "common/UserInterfaceIds.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"

#include <algorithm>

namespace {

// The page of the framework's maker that the footer links to.
constexpr wchar_t kMakerAddress[] = L"https://www.gantry.example/";
constexpr wchar_t kMakerLabel[] = L"www.gantry.example";
constexpr int kIconResource = 202;

const ui::DialogTemplate kTemplate{
    WS_CHILD | DS_SETFONT | DS_CONTROL,
    0,
    0,
    0,
    341,
    290,
    L"",
    8,
    L"MS Shell Dlg",
    {
        {L"{8856F961-340A-11D0-A96B-00C04FD705A2}", L"", CAboutView::IDC_BROWSER, WS_VISIBLE | WS_TABSTOP, 0,
         7, 7, 327, 240},
        {L"Static", L"", CAboutView::IDC_ICON, WS_VISIBLE | SS_ICON, 0, 14, 256, 20, 20},
        {L"Static", L"About", CAboutView::IDC_MESSAGE, WS_VISIBLE | SS_LEFT | SS_ENDELLIPSIS, 0, 49, 255, 223,
         8},
        {L"Static", L"(", CAboutView::IDC_OPEN_PARENTHESIS, WS_VISIBLE | SS_LEFT, 0, 49, 268, 8, 8},
        {L"Static", kMakerLabel, CAboutView::IDC_HYPERLINK, WS_VISIBLE | SS_LEFT | SS_NOTIFY, 0, 55, 268, 83,
         8},
        {L"Static", L")", CAboutView::IDC_CLOSE_PARENTHESIS, WS_VISIBLE | SS_LEFT, 0, 139, 268, 8, 8},
        {L"Button", L"Close", CAboutView::IDC_CLOSE, WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0, 277, 260, 50,
         14},
    }};

// Only the very address the DTM names: same type, and for texts the same characters.
bool SameAddress(const VARIANT& expected, const VARIANT* url) {
    if (url && url->vt == (VT_BYREF | VT_VARIANT))
        url = url->pvarVal;
    if (!url || expected.vt != VT_BSTR || url->vt != VT_BSTR)
        return false;
    return com::BstrView(expected.bstrVal) == com::BstrView(url->bstrVal);
}

} // namespace

CAboutView::CAboutView(IDTMBaseServices* dtmServices, const std::wstring& systemTag)
    : m_dtmServices(dtmServices), m_systemTag(systemTag) {
    SetViewId(VIEW_ABOUT);
}

CAboutView::~CAboutView() {
    m_browser.Release();
    m_uiHandler.Release();
}

HWND CAboutView::Create(HWND parent) {
    ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kTemplate);
    return Base::Create(parent);
}

LRESULT CAboutView::OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    LRESULT result = 0;
    Base::ProcessWindowMessage(m_hWnd, message, wParam, lParam, result);
    handled = TRUE;

    if (HICON icon = static_cast<HICON>(
            ::LoadImageW(win32::ThisModule(), MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 0, 0, 0)))
        ::SendMessageW(GetDlgItem(IDC_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    m_hyperLink.SubclassWindow(GetDlgItem(IDC_HYPERLINK));
    m_hyperLink.SetHyperLinkExtendedStyle(HLINK_NOTOOLTIP);
    m_hyperLink.SetHyperLink(kMakerAddress);

    if (FAILED(GetDlgControl(IDC_BROWSER, &m_browser)) || !m_browser)
        return result;
    CComVariant address = AboutAddress();
    CComVariant none;
    m_browser->Navigate2(&address, &none, &none, &none, &none);

    CComPtr<IDispatch> document;
    CComPtr<ICustomDoc> customDoc;
    if (SUCCEEDED(m_browser->get_Document(&document)) && document &&
        SUCCEEDED(document->QueryInterface(&customDoc)) && customDoc) {
        CComPtr<CDocHostUIHandlerImpl> handler = MakeComObject<CDocHostUIHandlerImpl>();
        m_uiHandler = static_cast<IDocHostUIHandler*>(handler.p);
        customDoc->SetUIHandler(m_uiHandler);
    }
    return result;
}

void CAboutView::Activate() {
    Base::Activate();
    ApplyTexts();
    if (m_hyperLink.IsWindow())
        m_hyperLink.EnableWindow(m_controller && m_controller->IsPrivateDialogEnabled());
}

void CAboutView::OnUpdateUI(int id, const std::wstring& data) {
    if (id != NOTIFY_DTM_INFO)
        return;
    try {
        CComPtr<IXMLDOMDocument2> document = CGlobalUtilities::LoadXmlDocument(data);
        if (!document)
            return;
        if (CGlobalUtilities::GetNodeValue(document, L"/DTMInfo/@languageChanged", L"") == L"1")
            ApplyTexts();
        const std::wstring enabled =
            CGlobalUtilities::GetNodeValue(document, L"//@isPrivateDialogEnabled", L"");
        if (!enabled.empty() && m_hyperLink.IsWindow())
            m_hyperLink.EnableWindow(enabled == L"1");
    } catch (...) {
        // A notification never takes the page down.
    }
}

void CAboutView::ApplyTexts() {
    if (!m_textResource || !IsWindow())
        return;
    ::SetWindowTextW(GetDlgItem(IDC_CLOSE), m_textResource->GetText(L"BUTTON_LABEL_CLOSE").c_str());
    ::SetWindowTextW(GetDlgItem(IDC_MESSAGE), m_textResource->GetText(L"ABOUTUI_MESSAGE").c_str());
}

CComVariant CAboutView::AboutAddress() const {
    CComVariant address;
    if (m_dtmServices && FAILED(m_dtmServices->GetItem(CComBSTR(L"ABOUT_VIEW_URL"), &address)))
        address.Clear();
    return address;
}

void CAboutView::OnBeforeNavigate2(IDispatch*, VARIANT* url, VARIANT*, VARIANT*, VARIANT*, VARIANT*,
                                   VARIANT_BOOL* cancel) {
    if (SameAddress(AboutAddress(), url))
        return;
    if (cancel)
        *cancel = VARIANT_TRUE;
    if (m_browser)
        m_browser->Stop();
}

LRESULT CAboutView::OnClose(WORD, WORD id, HWND, BOOL&) {
    if (id == IDC_CLOSE && m_dtmServices)
        m_dtmServices->CloseRequest(CComBSTR(m_systemTag.c_str()));
    return 0;
}

LRESULT CAboutView::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    handled = FALSE; // the view base keeps its scrolling
    RECT client{};
    GetClientRect(&client);
    if (m_browser)
        if (HWND browser = GetDlgItem(IDC_BROWSER))
            ::MoveWindow(browser, client.left, client.top, client.right - client.left,
                         client.bottom - kFooterHeight - client.top, TRUE);
    auto place = [this](int id, int x, int y) {
        HWND item = GetDlgItem(id);
        if (!item)
            return 0;
        RECT r{};
        ::GetWindowRect(item, &r);
        ::MoveWindow(item, x, y, r.right - r.left, r.bottom - r.top, TRUE);
        return static_cast<int>(r.right - r.left);
    };
    place(IDC_ICON, client.left + 14, client.bottom - 34);
    // The message takes the room left of Close, however narrow; a longer text ends in an ellipsis.
    if (HWND message = GetDlgItem(IDC_MESSAGE)) {
        RECT r{};
        ::GetWindowRect(message, &r);
        const int left = client.left + kMessageLeft;
        const int width = std::max(0, static_cast<int>(client.right - kCloseFromRight - kMessageGap - left));
        ::MoveWindow(message, left, client.bottom - 35, width, r.bottom - r.top, TRUE);
    }
    place(IDC_OPEN_PARENTHESIS, client.left + 49, client.bottom - 22);
    const int linkWidth = place(IDC_HYPERLINK, client.left + 56, client.bottom - 22);
    place(IDC_CLOSE_PARENTHESIS, client.left + 56 + linkWidth, client.bottom - 22);
    place(IDC_CLOSE, client.right - kCloseFromRight, client.bottom - 30);
    return 0;
}
