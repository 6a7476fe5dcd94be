// The web browser control's interfaces as its containers use them: IWebBrowser2 with its bases in
// their documented slot order, the events of DWebBrowserEvents2 by DISPID, and the document's
// ICustomDoc through which a container sets its IDocHostUIHandler.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/ui/Gdi.h"

using SHANDLE_PTR = LONG_PTR;
enum OLECMDID { OLECMDID_OPEN = 1, OLECMDID_PRINT = 6 };
enum OLECMDF { OLECMDF_SUPPORTED = 1, OLECMDF_ENABLED = 2 };
enum OLECMDEXECOPT { OLECMDEXECOPT_DODEFAULT = 0 };
enum READYSTATE {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4
};

struct IWebBrowser : IDispatch {
    virtual HRESULT GoBack() = 0;
    virtual HRESULT GoForward() = 0;
    virtual HRESULT GoHome() = 0;
    virtual HRESULT GoSearch() = 0;
    virtual HRESULT Navigate(BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                             VARIANT* Headers) = 0;
    virtual HRESULT Refresh() = 0;
    virtual HRESULT Refresh2(VARIANT* Level) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_Application(IDispatch** ppDisp) = 0;
    virtual HRESULT get_Parent(IDispatch** ppDisp) = 0;
    virtual HRESULT get_Container(IDispatch** ppDisp) = 0;
    virtual HRESULT get_Document(IDispatch** ppDisp) = 0;
    virtual HRESULT get_TopLevelContainer(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT get_Type(BSTR* Type) = 0;
    virtual HRESULT get_Left(long* pl) = 0;
    virtual HRESULT put_Left(long Left) = 0;
    virtual HRESULT get_Top(long* pl) = 0;
    virtual HRESULT put_Top(long Top) = 0;
    virtual HRESULT get_Width(long* pl) = 0;
    virtual HRESULT put_Width(long Width) = 0;
    virtual HRESULT get_Height(long* pl) = 0;
    virtual HRESULT put_Height(long Height) = 0;
    virtual HRESULT get_LocationName(BSTR* LocationName) = 0;
    virtual HRESULT get_LocationURL(BSTR* LocationURL) = 0;
    virtual HRESULT get_Busy(VARIANT_BOOL* pBool) = 0;

protected:
    ~IWebBrowser() = default;
};
DTM_INTERFACE_IID(IWebBrowser, "{EAB22AC1-30C1-11CF-A7EB-0000C05BAE0B}");

struct IWebBrowserApp : IWebBrowser {
    virtual HRESULT Quit() = 0;
    virtual HRESULT ClientToWindow(int* pcx, int* pcy) = 0;
    virtual HRESULT PutProperty(BSTR Property, VARIANT vtValue) = 0;
    virtual HRESULT GetProperty(BSTR Property, VARIANT* pvtValue) = 0;
    virtual HRESULT get_Name(BSTR* Name) = 0;
    virtual HRESULT get_HWND(SHANDLE_PTR* pHWND) = 0;
    virtual HRESULT get_FullName(BSTR* FullName) = 0;
    virtual HRESULT get_Path(BSTR* Path) = 0;
    virtual HRESULT get_Visible(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_StatusBar(VARIANT_BOOL* pBool) = 0;
    virtual HRESULT put_StatusBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_StatusText(BSTR* StatusText) = 0;
    virtual HRESULT put_StatusText(BSTR StatusText) = 0;
    virtual HRESULT get_ToolBar(int* Value) = 0;
    virtual HRESULT put_ToolBar(int Value) = 0;
    virtual HRESULT get_MenuBar(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_MenuBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_FullScreen(VARIANT_BOOL* pbFullScreen) = 0;
    virtual HRESULT put_FullScreen(VARIANT_BOOL bFullScreen) = 0;

protected:
    ~IWebBrowserApp() = default;
};
DTM_INTERFACE_IID(IWebBrowserApp, "{0002DF05-0000-0000-C000-000000000046}");

struct IWebBrowser2 : IWebBrowserApp {
    virtual HRESULT Navigate2(VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                              VARIANT* Headers) = 0;
    virtual HRESULT QueryStatusWB(OLECMDID cmdID, OLECMDF* pcmdf) = 0;
    virtual HRESULT ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) = 0;
    virtual HRESULT ShowBrowserBar(VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize) = 0;
    virtual HRESULT get_ReadyState(READYSTATE* plReadyState) = 0;
    virtual HRESULT get_Offline(VARIANT_BOOL* pbOffline) = 0;
    virtual HRESULT put_Offline(VARIANT_BOOL bOffline) = 0;
    virtual HRESULT get_Silent(VARIANT_BOOL* pbSilent) = 0;
    virtual HRESULT put_Silent(VARIANT_BOOL bSilent) = 0;
    virtual HRESULT get_RegisterAsBrowser(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_RegisterAsBrowser(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_RegisterAsDropTarget(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_TheaterMode(VARIANT_BOOL* pbRegister) = 0;
    virtual HRESULT put_TheaterMode(VARIANT_BOOL bRegister) = 0;
    virtual HRESULT get_AddressBar(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_AddressBar(VARIANT_BOOL Value) = 0;
    virtual HRESULT get_Resizable(VARIANT_BOOL* Value) = 0;
    virtual HRESULT put_Resizable(VARIANT_BOOL Value) = 0;

protected:
    ~IWebBrowser2() = default;
};
DTM_INTERFACE_IID(IWebBrowser2, "{D30C1661-CDAF-11D0-8A3E-00C04FC9E26E}");

// The browser's events, reaching a sink through IDispatch::Invoke.
struct DWebBrowserEvents2 : IDispatch {
protected:
    ~DWebBrowserEvents2() = default;
};
DTM_INTERFACE_IID(DWebBrowserEvents2, "{34A715A0-6587-11D0-924A-0020AFC7AC4D}");
inline constexpr IID DIID_DWebBrowserEvents2 = IID_DWebBrowserEvents2;
// (IDispatch* pDisp, VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
//  VARIANT* Headers, VARIANT_BOOL* Cancel): the VARIANT arguments VT_BYREF | VT_VARIANT, Cancel
// VT_BYREF | VT_BOOL. A sink that sets Cancel to VARIANT_TRUE keeps the browser where it is.
constexpr DISPID DISPID_BEFORENAVIGATE2 = 250;

struct DOCHOSTUIINFO;
struct IOleInPlaceActiveObject;
struct IOleCommandTarget;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IDropTarget;
struct IDataObject;
constexpr DWORD CONTEXT_MENU_DEFAULT = 0;

struct IDocHostUIHandler : IUnknown {
    // S_OK: the host showed its menu (or none); S_FALSE: the browser's own.
    virtual HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved,
                                    IDispatch* pdispReserved) = 0;
    virtual HRESULT GetHostInfo(DOCHOSTUIINFO* pInfo) = 0;
    virtual HRESULT ShowUI(DWORD dwID, IOleInPlaceActiveObject* pActiveObject,
                           IOleCommandTarget* pCommandTarget, IOleInPlaceFrame* pFrame,
                           IOleInPlaceUIWindow* pDoc) = 0;
    virtual HRESULT HideUI() = 0;
    virtual HRESULT UpdateUI() = 0;
    virtual HRESULT EnableModeless(BOOL fEnable) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow, BOOL fRameWindow) = 0;
    // S_OK: the host handled the key; S_FALSE: the browser goes on with it.
    virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID) = 0;
    virtual HRESULT GetOptionKeyPath(LPOLESTR* pchKey, DWORD dw) = 0;
    virtual HRESULT GetDropTarget(IDropTarget* pDropTarget, IDropTarget** ppDropTarget) = 0;
    virtual HRESULT GetExternal(IDispatch** ppDispatch) = 0;
    virtual HRESULT TranslateUrl(DWORD dwTranslate, LPWSTR pchURLIn, LPWSTR* ppchURLOut) = 0;
    virtual HRESULT FilterDataObject(IDataObject* pDO, IDataObject** ppDORet) = 0;

protected:
    ~IDocHostUIHandler() = default;
};
DTM_INTERFACE_IID(IDocHostUIHandler, "{BD3F23C0-D43E-11CF-893B-00AA00BDCE1A}");

struct ICustomDoc : IUnknown {
    virtual HRESULT SetUIHandler(IDocHostUIHandler* pUIHandler) = 0;

protected:
    ~ICustomDoc() = default;
};
DTM_INTERFACE_IID(ICustomDoc, "{3050F3F0-98B5-11CF-BB82-00AA00BDCE0B}");
