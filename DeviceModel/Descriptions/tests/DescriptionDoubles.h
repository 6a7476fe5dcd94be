// Doubles of the method layer as the description services see it.
#pragma once

#include "DeviceModel/MethodInterfaces.h"
#include "DeviceModel/OperationsInterfaces.h"
#include "DeviceModel/tests/MethodDoubles.h"
#include "common/BaseException.h"
#include "common/ErrorCode.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CFakeMethod : public CNullMethod {
public:
    using CNullMethod::CNullMethod;

    std::wstring GetLabel() override { return label; }
    void SetLabel(const std::wstring& key) override { label = key; }
    std::wstring GetHelp() override { return help; }
    void SetHelp(const std::wstring& key) override { help = key; }
    bool IsValid() override { return valid; }
    void SetValid(bool v) override { valid = v; }
    bool HasIcon() override { return !icon.empty(); }
    std::wstring GetIcon() override { return icon; }
    void SetIcon(const std::wstring& i) override { icon = i; }
    void SetButtonText(const std::wstring& t) override { buttonText = t; }
    std::wstring GetButtonText() override { return buttonText; }
    bool HasButtonText() override { return !buttonText.empty(); }

    std::wstring label;
    std::wstring help;
    std::wstring icon;
    std::wstring buttonText;
    bool valid = true;
};

// Knows the methods added to it; an unknown name is refused with 512, as the model's lookup does.
class CMethodOperations : public IOperations {
public:
    CFakeMethod* Add(LONG id, const std::wstring& name) {
        auto& slot = m_methods[name];
        slot = std::make_unique<CFakeMethod>(id, name);
        return slot.get();
    }
    bool ExecuteMethod(LONG id, const std::wstring&) override {
        executed.push_back(id);
        return true;
    }
    bool ExecuteMethodByName(const std::wstring&, const std::wstring&) override { return true; }
    bool CancelMethod() override { return false; }
    bool CanCancelMethod() override { return true; }
    bool SetMethodResponse(const std::wstring&) override { return false; }
    IMethod* GetMethod(LONG id) override {
        for (auto& [name, method] : m_methods)
            if (method->GetId() == id)
                return method.get();
        return nullptr;
    }
    IMethod* GetMethodByName(const std::wstring& name) override {
        auto it = m_methods.find(name);
        if (it == m_methods.end())
            throw CBaseException(L"CMethodOperations::GetMethodByName", ERR_NOT_SPECIFIED, name);
        return it->second.get();
    }
    bool IsMethodRunning() override { return false; }

    std::vector<LONG> executed;

private:
    std::map<std::wstring, std::unique_ptr<CFakeMethod>> m_methods;
};
