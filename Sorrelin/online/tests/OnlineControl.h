// The online edit model in a control like the online server's, for the tests and the fuzz target
// that host it.
#pragma once

#include "Sorrelin/online/onlineeditmodel.h"
#include "Sorrelin/online/onlineids.h"

#include "userinterface/fdtactiveximpl.h"

#include "platform/ui/CompositeControl.h"
#include "platform/win32/Module.h"

namespace onlinetest {

inline const ui::DialogTemplate kControlTemplate{
    WS_CHILD | DS_SETFONT, WS_EX_CONTROLPARENT, 0, 0, 443, 320, L"", 8, L"MS Sans Serif", {}};

// The shell the online server has: the hosting base, the online edit model and the print message.
class COnlineControl : public CComCompositeControl<COnlineControl, IDtmActiveXControl, IUpdateUI>,
                       public CFdtActiveXImpl {
public:
    enum { IDD = 4104 };
    static constexpr wchar_t kProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";

    COnlineControl() {
        ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kControlTemplate);
        SetProgId(kProgId);
        SetDeferUpdates(true);
        SetEditModel(&editModel);
    }

    BEGIN_MSG_MAP(COnlineControl)
    CHAIN_MSG_MAP(CFdtActiveXImpl)
    CHAIN_MSG_MAP(CComCompositeControl)
    MESSAGE_HANDLER(online::kPrintMessage, OnPrint)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()

    HRESULT Init(BSTR systemTag, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::Init(systemTag, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override {
        return CFdtActiveXImpl::PrepareToRelease(result);
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override { return CFdtActiveXImpl::OnUpdateUI(id, data); }
    HRESULT GetControlWindow(HWND* window) override { return CComCompositeControl::GetControlWindow(window); }

    COnlineEditModel editModel;

protected:
    CComPtr<IUnknown> GetControlInterface() override { return static_cast<IDtmActiveXControl*>(this); }
    HWND GetControlWindow() override { return m_hWnd; }

private:
    LRESULT OnPrint(UINT, WPARAM, LPARAM, BOOL&) {
        editModel.RequestPrint();
        return 0;
    }
};

} // namespace onlinetest
