// Both data sets declared and first updated as the device model does it at start-up, over doubles
// of the method table and the menu builder.
#pragma once

#include "DTMSpecific/GeneratedLayer.h"
#include "DTMSpecific/tests/MenuDoubles.h"
#include "DeviceModel/CommonServices.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"
#include "DeviceModel/HARTParameterInitializer.h"
#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/PrimitiveParameter.h"
#include "DeviceModel/ValueWrapper.h"
#include "DeviceModel/VirtualMemory.h"
#include "DeviceModel/tests/MethodDoubles.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

// Only validity matters to the updaters.
class CTestMethod : public CNullMethod {
public:
    explicit CTestMethod(LONG id) : CNullMethod(id) {}
    bool IsValid() override { return valid; }
    void SetValid(bool v) override {
        valid = v;
        ++validitySets;
    }

    bool valid = true;
    int validitySets = 0;
};

class CTestOperations : public IOperations {
public:
    bool ExecuteMethod(LONG, const std::wstring&) override { return true; }
    bool ExecuteMethodByName(const std::wstring&, const std::wstring&) override { return true; }
    bool CancelMethod() override { return false; }
    bool CanCancelMethod() override { return false; }
    bool SetMethodResponse(const std::wstring&) override { return false; }
    IMethod* GetMethod(LONG id) override {
        auto it = methods.find(id);
        return it == methods.end() ? nullptr : it->second.get();
    }
    IMethod* GetMethodByName(const std::wstring&) override { return nullptr; }
    bool IsMethodRunning() override { return false; }

    void Register(LONG id) { methods[id] = std::make_unique<CTestMethod>(id); }
    CTestMethod& Method(LONG id) { return *methods.at(id); }

    std::map<LONG, std::unique_ptr<CTestMethod>> methods;
};

class CTestMenu : public CNullMenuItem {
public:
    void SetVisible(bool v) override {
        visible = v;
        ++visibilitySets;
    }
    bool visible = true;
    int visibilitySets = 0;
};

class CTestMenuBuilder : public CNullMenuBuilder {
public:
    IMenuItem* FindMenu(LONG id) override {
        auto it = menus.find(id);
        return it == menus.end() ? nullptr : &it->second;
    }
    std::map<LONG, CTestMenu> menus;
};

class GeneratedStores : public ::testing::Test {
protected:
    GeneratedStores() {
        for (LONG id : {20003, 20004, 20011, 20012})
            operations.Register(id);
        menus.menus[1005015];
    }

    void StartUp() {
        CHARTParameterInitializer(&online, &services, &operations, &layer).Initialize();
        CHARTParameterInitializer(&offline, nullptr, &operations, &layer).Initialize();
        IMenuBuilder* builder = &menus;
        offline.RunUpdaters(builder);
        online.RunUpdaters(builder);
    }

    template <class P = CPrimitiveParameter> static P& Get(CVirtualMemory& store, LONG id) {
        auto* parameter = dynamic_cast<P*>(store.GetParameter(id));
        if (!parameter)
            throw std::runtime_error("no parameter " + std::to_string(id));
        return *parameter;
    }

    static ULONG Value(CVirtualMemory& store, LONG id) {
        return Get(store, id).GetValueWrapper()->GetULong();
    }

    // A value as a user or the device sets it, then the parameter's read notifications.
    static void Set(CVirtualMemory& store, LONG id, ULONG value) {
        CPrimitiveParameter& parameter = Get(store, id);
        parameter.GetValueWrapper()->SetULong(value);
        parameter.RunReadNotifications();
    }

    CRecordingLogger log;
    CFakeLanguageTexts texts;
    CCommonServices services;
    CTestOperations operations;
    CTestMenuBuilder menus;
    CGeneratedLayer layer;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, nullptr, L"OfflineParameters", false};
};
