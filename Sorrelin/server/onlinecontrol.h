// The online parameterisation control as the frame creates it by ProgID: the shared control shell
// with the online edit model, and the print message the edit model posts to itself.
#pragma once

#include "Sorrelin/online/onlineeditmodel.h"
#include "Sorrelin/online/onlineids.h"

#include "Calderis/usercontrol.h"

inline constexpr ControlIdentity kOnlineControl{DTM_GUID("{ab11eef3-1f35-4748-91bc-8f40dc3c3258}"),
                                                DTM_GUID("{2923a785-c261-421a-968d-dc8ada4de83b}"),
                                                DTM_GUID("{932c3757-cdb8-462b-a5a0-8cec3ff2ee22}"),
                                                DTM_GUID("{c7b39b7b-b3e2-4e16-9851-6ae5786abdde}"),
                                                L"Sorrelin.KorvanePyrel1Ctrl.1",
                                                L"Sorrelin.KorvanePyrel1Ctrl",
                                                L"Sorrelin.KorvanePyrel1Ctrl Class",
                                                L"Sorrelin",
                                                L"Sorrelin.DLL",
                                                443,
                                                320};

class CKorvanePyrel1Ctrl : public CUserControl<kOnlineControl, COnlineEditModel> {
protected:
    bool OnControlMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != online::kPrintMessage)
            return false;
        GetEditModel().RequestPrint();
        result = 0;
        return true;
    }
};
