// Both data sets in a registry, the real menu builder over them and the generated menus declared
// into it, then the first run of every updater: the set-up the device model makes at start-up,
// without communication.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DTMSpecific/MenuInitializer.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/Descriptions/MenuBuilder.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/Parameters.h"
#include "DeviceModel/UserInfoInterfaces.h"
#include "DeviceModel/VirtualMemory.h"

class CPlanningEngineer : public IUserInfo {
public:
    LONG GetUserLevel() override { return 3; }
    bool IsAdministrator() override { return false; }
    bool IsOEMService() override { return false; }
};

class CRealMenus {
public:
    static constexpr const wchar_t* OnlineProgId = L"Sorrelin.KorvanePyrel1Ctrl";
    static constexpr const wchar_t* OfflineProgId = L"Calderis.KorvanePyrel1Ctrl";

    explicit CRealMenus(IOperations* operations)
        : builder(&registry, nullptr, &services, nullptr, nullptr, nullptr, operations) {
        registry.AddStore(&offline, CParameters::OFFLINE_STORE);
        registry.AddStore(&online, CParameters::ONLINE_STORE);
        registry.SelectStore(CParameters::ONLINE_STORE);
        CHARTParameterInitializer(&online, &services, operations, &layer).Initialize();
        CHARTParameterInitializer(&offline, nullptr, operations, &layer).Initialize();
        CMenuInitializer(&builder).Initialize();
        IMenuBuilder* menus = &builder;
        offline.RunUpdaters(menus);
        online.RunUpdaters(menus);
    }

    CGeneratedLayer layer;
    CCommonServices services;
    CParameters registry;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CMenuBuilder builder;
};
