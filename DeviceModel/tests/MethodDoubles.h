// A quiet stand-in for one device method: a run does nothing and every getter answers its default.
// Doubles derive from it and override what they record.
#pragma once

#include "DeviceModel/MethodInterfaces.h"

#include <string>
#include <utility>

class CNullMethod : public IMethod {
public:
    explicit CNullMethod(LONG id, std::wstring name = {}) : m_id(id), m_name(std::move(name)) {}

    std::wstring Execute(std::wstring& result, const std::wstring&, const std::wstring&, IMethod*) override {
        return result;
    }
    void Cancel() override {}
    IMethod* GetParent() override { return nullptr; }
    IMethod* GetRunningAbortMethod() override { return nullptr; }
    void SetResponse(const std::wstring&) override {}
    LONG GetId() override { return m_id; }
    std::wstring GetName() override { return m_name; }
    std::wstring GetLabel() override { return {}; }
    void SetLabel(const std::wstring&) override {}
    std::wstring GetHelp() override { return {}; }
    void SetHelp(const std::wstring&) override {}
    LONG AddAbortMethod(IMethod*) override { return 0; }
    bool HasAbortMethods() override { return false; }
    bool IsValid() override { return true; }
    void SetValid(bool) override {}
    std::wstring GetCallerId() override { return {}; }
    bool IsAbortMethod() override { return false; }
    void SetAbortMethod(bool) override {}
    bool HasIcon() override { return false; }
    std::wstring GetIcon() override { return {}; }
    void SetIcon(const std::wstring&) override {}
    void SetButtonText(const std::wstring&) override {}
    std::wstring GetButtonText() override { return {}; }
    bool HasButtonText() override { return false; }
    void SetShowStartScreen(bool) override {}
    bool GetShowStartScreen() override { return false; }

private:
    LONG m_id;
    std::wstring m_name;
};
