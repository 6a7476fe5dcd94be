// The one page of the about control: the DTM's about document in a browser that shows that page
// and no other, and a footer with an icon, a message line, a hyperlink and Close.
#pragma once

#include "userinterface/applicationviewbase.h"

#include "platform/com/ComObject.h"
#include "platform/fdt/UserControlInterfaces.h"
#include "platform/ui/Browser.h"
#include "platform/ui/Controls.h"
#include "platform/ui/HyperLink.h"

#include <string>

// The browser's host handler: no context menu, and no key of the page's own but Tab, which
// leaves the page.
class CDocHostUIHandlerImpl final : public CComObjectBase<CDocHostUIHandlerImpl, IDocHostUIHandler> {
public:
    HRESULT ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override { return S_OK; }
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
    HRESULT TranslateAccelerator(LPMSG message, const GUID*, DWORD) override {
        return message && message->message == WM_KEYDOWN && message->wParam == VK_TAB ? S_FALSE : S_OK;
    }
    HRESULT GetOptionKeyPath(LPOLESTR*, DWORD) override { return E_NOTIMPL; }
    HRESULT GetDropTarget(IDropTarget*, IDropTarget**) override { return E_NOTIMPL; }
    HRESULT GetExternal(IDispatch**) override { return E_NOTIMPL; }
    HRESULT TranslateUrl(DWORD, LPWSTR, LPWSTR*) override { return E_NOTIMPL; }
    HRESULT FilterDataObject(IDataObject*, IDataObject**) override { return E_NOTIMPL; }
};

class CAboutView : public CApplicationViewBase<CAboutView, 201> {
public:
    using Base = CApplicationViewBase<CAboutView, 201>;
    enum {
        IDC_BROWSER = 201,
        IDC_HYPERLINK = 202,
        IDC_CLOSE = 203,
        IDC_ICON = 204,
        IDC_MESSAGE = 205,
        IDC_OPEN_PARENTHESIS = 206,
        IDC_CLOSE_PARENTHESIS = 207,
    };
    // The footer's height under the browser and the Close button's distance from the right edge.
    static constexpr int kFooterHeight = 50;
    static constexpr int kCloseFromRight = 94;
    // The message's left edge and the space it keeps before Close.
    static constexpr int kMessageLeft = 49;
    static constexpr int kMessageGap = 8;

    CAboutView(IDTMBaseServices* dtmServices, const std::wstring& systemTag);
    ~CAboutView() override;

    // A child of parent, from the module's own template; null when the window cannot be made.
    HWND Create(HWND parent);

    void Activate() override;
    void OnUpdateUI(int id, const std::wstring& data) override;

    // The hosted browser, null when control 201 holds none.
    IWebBrowser2* GetBrowser() const { return m_browser; }
    CHyperLink& GetHyperLink() { return m_hyperLink; }

    BEGIN_MSG_MAP(CAboutView)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    COMMAND_CODE_HANDLER(BN_CLICKED, OnClose)
    CHAIN_MSG_MAP(Base)
    END_MSG_MAP()

    BEGIN_SINK_MAP(CAboutView)
    SINK_ENTRY_EX(IDC_BROWSER, DIID_DWebBrowserEvents2, DISPID_BEFORENAVIGATE2, OnBeforeNavigate2)
    END_SINK_MAP()

    void OnBeforeNavigate2(IDispatch* browser, VARIANT* url, VARIANT* flags, VARIANT* targetFrame,
                           VARIANT* postData, VARIANT* headers, VARIANT_BOOL* cancel);

private:
    LRESULT OnInitDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnClose(WORD, WORD id, HWND, BOOL&);
    void ApplyTexts();
    CComVariant AboutAddress() const;

    CComPtr<IWebBrowser2> m_browser;
    CComPtr<IDTMBaseServices> m_dtmServices;
    CHyperLink m_hyperLink;
    CComPtr<IDocHostUIHandler> m_uiHandler;
    std::wstring m_systemTag;
};
