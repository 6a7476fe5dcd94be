// The base of every user control: the frame of windows (identification area, toolbar, a splitter
// with the navigation tree on the left and the shown view on the right, action area, status bar),
// the controller, the text provider and the keyboard hook. It registers the control with the DTM,
// hands the edit model what it needs, creates the user interface and delivers the DTM's
// notifications. The control class forwards IDtmActiveXControl and IUpdateUI to it, chains its
// message map to ProcessWindowMessage and supplies its own interface and window.
#pragma once

#include "userinterface/actionarea.h"
#include "userinterface/dialogmessagehook.h"
#include "userinterface/fdtsplitterwindow.h"
#include "userinterface/identificationarea.h"
#include "userinterface/navigationarea.h"
#include "userinterface/notificationdelivery.h"
#include "userinterface/statusarea.h"
#include "userinterface/textprovider.h"
#include "userinterface/toolbararea.h"
#include "userinterface/uicontroller.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <memory>
#include <string>

class IUIEditModel;

// Every COM entry point answers errors as HRESULTs and lets no exception out. Init needs the
// control's window and frame: before them it refuses (VARIANT_FALSE) and builds nothing. User-
// interface thread only.
class CFdtActiveXImpl {
public:
    CFdtActiveXImpl();
    virtual ~CFdtActiveXImpl();
    CFdtActiveXImpl(const CFdtActiveXImpl&) = delete;
    CFdtActiveXImpl& operator=(const CFdtActiveXImpl&) = delete;

    void SetProgId(const std::wstring& progId) { m_progId = progId; }
    // Queue notifications that arrive while an event is handled (all but the about control).
    void SetDeferUpdates(bool defer) { m_delivery.SetDeferUpdates(defer); }
    // The control owns its edit model.
    void SetEditModel(IUIEditModel* editModel) { m_editModel = editModel; }

    // IDtmActiveXControl::Init: VARIANT_FALSE, with nothing built or registered, without a DTM, for
    // a function call without the function-call schema or before the frame exists; VARIANT_FALSE
    // with the user interface built when the DTM offers neither services interface. A failure after
    // the registration undoes it and answers E_FAIL.
    HRESULT Init(BSTR systemTag, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) noexcept;
    // IDtmActiveXControl::PrepareToRelease: VARIANT_FALSE, keeping everything, when the edit model
    // cannot close; a second call after a successful one answers VARIANT_TRUE and does nothing.
    HRESULT PrepareToRelease(VARIANT_BOOL* result) noexcept;
    // IUpdateUI::UpdateUI.
    HRESULT OnUpdateUI(LONG id, VARIANT data) noexcept;

    // Message map 0 of the control's window.
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                              DWORD mapId = 0);

    CUIController& GetController() { return m_controller; }

protected:
    // Runs once the registration is done: the DTM's state, the edit model's user interface, the
    // frame's layout and the first view.
    virtual void OnCreated();
    // Title, status panes, user level and private-dialog flag from the DTM information; errors
    // leave the rest as it is.
    virtual void ApplyDtmState();
    // A new reference to the control object.
    virtual CComPtr<IUnknown> GetControlInterface() = 0;
    virtual HWND GetControlWindow() = 0;

private:
    void OnInitDialog();
    void CreateFrame();
    void LayoutFrame();
    void OnDestroy();
    // The registration and the DTM go; unlock as the registration was accepted.
    void Unregister();
    std::wstring ReadDtmInfo();

    CComPtr<IDtm> m_dtm;
    CComPtr<IFrameworkDtmServices> m_frameworkServices;
    CComPtr<IDTMBaseServices> m_dtmServices;
    std::wstring m_systemTag;
    bool m_registered = false;
    bool m_released = false;
    CFdtSplitterWindow m_splitter;
    CNavigationArea m_navigationArea;
    CStatusArea m_statusArea;
    CIdentificationArea m_identificationArea;
    CActionArea m_actionArea;
    CToolbarArea m_toolbarArea;
    CUIController m_controller;
    std::wstring m_progId;
    IUIEditModel* m_editModel = nullptr;
    bool m_frameCreated = false;
    std::shared_ptr<CTextProvider> m_textProvider;
    std::wstring m_functionCall;
    CDialogMessageHook m_dialogMessageHook;
    CNotificationDelivery m_delivery{m_controller};
    bool m_toolTipsInstalled = false;
};
