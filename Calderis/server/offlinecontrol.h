// The offline user interface as the frame creates it: "Calderis.KorvanePyrel1Ctrl".
#pragma once

#include "Calderis/server/editmodel.h"
#include "Calderis/usercontrol.h"

inline constexpr ControlIdentity kOfflineControl{DTM_GUID("{909992df-ccf3-4253-ba7f-5691f13b9f54}"),
                                                 DTM_GUID("{2f5a2e4b-37aa-4325-a66e-e647b963a019}"),
                                                 DTM_GUID("{795901ea-58c6-4288-b7df-96ec39b6b5da}"),
                                                 DTM_GUID("{e0e5abf2-a758-45cd-8d4a-e45045a34405}"),
                                                 L"Calderis.KorvanePyrel1Ctrl.1",
                                                 L"Calderis.KorvanePyrel1Ctrl",
                                                 L"Calderis.KorvanePyrel1Ctrl Class",
                                                 L"Calderis",
                                                 L"Calderis.DLL",
                                                 467,
                                                 321};

using CKorvanePyrel1Ctrl = CUserControl<kOfflineControl, CEditModel>;
