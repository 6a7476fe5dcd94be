// The online edit model in a control like the online server's, for the tests and the fuzz target
// that host it.
#pragma once

#include "Sorrelin/online/onlineeditmodel.h"
#include "Sorrelin/online/onlineids.h"

#include "userinterface/fdtactivexcontrol.h"

#include "platform/ui/CompositeControl.h"
#include "platform/win32/Module.h"

namespace onlinetest {

inline const ui::DialogTemplate kControlTemplate{
    WS_CHILD | DS_SETFONT, WS_EX_CONTROLPARENT, 0, 0, 443, 320, L"", 8, L"MS Sans Serif", {}};

// The shell the online server has: the hosting base, the online edit model and the print message.
class COnlineControl
    : public CFdtActiveXControl<COnlineControl, IDtmActiveXControl, IDtmActiveXControl, IUpdateUI> {
public:
    enum { IDD = 4104 };
    static constexpr wchar_t kProgId[] = L"Sorrelin.KorvanePyrel1Ctrl";

    COnlineControl() {
        ui::RegisterDialogTemplate(win32::ThisModule(), IDD, &kControlTemplate);
        SetProgId(kProgId);
        SetDeferUpdates(true);
        SetEditModel(&editModel);
    }

    COnlineEditModel editModel;

protected:
    bool OnControlMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != online::kPrintMessage)
            return false;
        editModel.RequestPrint();
        result = 0;
        return true;
    }
};

} // namespace onlinetest
