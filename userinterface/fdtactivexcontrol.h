// The composite control that hosts a user control: IDtmActiveXControl and IUpdateUI go to the
// hosting base unchanged, and the window's messages to the hosting base first, then to the
// composite control, then to the control's own OnControlMessage. The control class keeps its COM
// map (Interfaces), its ISupportErrorInfo answer, its dialog, its ProgID and its deferral choice;
// ControlInterface is the interface the DTM is handed.
#pragma once

#include "userinterface/fdtactiveximpl.h"

#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"

template <class T, class ControlInterface, class... Interfaces>
class CFdtActiveXControl : public CComCompositeControl<T, Interfaces...>, public CFdtActiveXImpl {
public:
    using CompositeBase = CComCompositeControl<T, Interfaces...>;

    HRESULT Init(BSTR systemTag, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::Init(systemTag, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::PrepareToRelease(result);
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override { return CFdtActiveXImpl::OnUpdateUI(id, data); }
    HRESULT GetControlWindow(HWND* window) override { return CompositeBase::GetControlWindow(window); }

    BEGIN_MSG_MAP(CFdtActiveXControl)
    CHAIN_MSG_MAP(CFdtActiveXImpl)
    CHAIN_MSG_MAP(CompositeBase)
    if (OnControlMessage(uMsg, wParam, lParam, lResult))
        return TRUE;
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

protected:
    // A message of the control's own, after the host's and the composite control's; true when it
    // took the message.
    virtual bool OnControlMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

    CComPtr<IUnknown> GetControlInterface() override { return static_cast<ControlInterface*>(this); }
    HWND GetControlWindow() override { return this->m_hWnd; }
};
