// The observe control: the frame of the user-interface framework around the observe edit model, on
// a composite control of its own dialog.
#pragma once

#include "Wendrake/editmodel.h"
#include "Wendrake/iuictrl.h"

#include "userinterface/fdtactiveximpl.h"

#include "platform/com/ErrorInfo.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"

class CUICtrl
    : public CComCompositeControl<CUICtrl, IUICtrl, IDtmActiveXControl, IUpdateUI, ISupportErrorInfo>,
      public CFdtActiveXImpl {
public:
    enum { IDD = 104 };
    // Answered 1 and nothing else: the observe control prints nothing.
    static constexpr UINT kPrivateMessage = 0x9020;

    HRESULT FinalConstruct();
    void FinalRelease();
    void* QueryInterfaceExtra(REFIID riid);

    BEGIN_MSG_MAP(CUICtrl)
    CHAIN_MSG_MAP(CFdtActiveXImpl)
    CHAIN_MSG_MAP(CComCompositeControl)
    MESSAGE_HANDLER(kPrivateMessage, OnPrivateMessage)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    // IDtmActiveXControl, IUpdateUI
    HRESULT Init(BSTR systemTag, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::Init(systemTag, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::PrepareToRelease(result);
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override { return CFdtActiveXImpl::OnUpdateUI(id, data); }
    HRESULT GetControlWindow(HWND* window) override { return CComCompositeControl::GetControlWindow(window); }
    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == __uuidof(IUICtrl) ? S_OK : S_FALSE;
    }

protected:
    CComPtr<IUnknown> GetControlInterface() override { return static_cast<IDtmActiveXControl*>(this); }
    HWND GetControlWindow() override { return m_hWnd; }

private:
    LRESULT OnPrivateMessage(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    CObserveEditModel m_editModel;
};
