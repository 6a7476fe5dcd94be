// The observe control: the frame of the user-interface framework around the observe edit model, on
// a composite control of its own dialog.
#pragma once

#include "Wendrake/editmodel.h"
#include "Wendrake/iuictrl.h"

#include "userinterface/fdtactivexcontrol.h"

#include "platform/com/ErrorInfo.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/ui/CompositeControl.h"

class CUICtrl : public CFdtActiveXControl<CUICtrl, IDtmActiveXControl, IUICtrl, IDtmActiveXControl, IUpdateUI,
                                          ISupportErrorInfo> {
public:
    enum { IDD = 104 };
    // Answered 1 and nothing else: the observe control prints nothing.
    static constexpr UINT kPrivateMessage = 0x9020;

    HRESULT FinalConstruct();
    void FinalRelease();
    void* QueryInterfaceExtra(REFIID riid);

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override {
        return riid == __uuidof(IUICtrl) ? S_OK : S_FALSE;
    }

protected:
    bool OnControlMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != kPrivateMessage)
            return false;
        result = 1;
        return true;
    }

private:
    CObserveEditModel m_editModel;
};
