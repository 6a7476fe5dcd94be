// Doubles of what the function entries and the function manager call: the UI manager's control
// registry, the outgoing events and the concrete core's hooks.
#pragma once

#include "DeviceModel/tests/DTMBaseDoubles.h"
#include "dtmbase/documents/DTMBaseCallback.h"
#include "dtmbase/documents/Function.h"
#include "dtmbase/documents/FunctionUserInterfaces.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CControlRegistryDouble : public IUIControlRegistry {
public:
    bool IsControlRegistered(const std::wstring& progId, LONG functionId) override {
        return open.count({progId, functionId}) != 0;
    }
    bool CreateFunctionCall(IFunction* entry) override {
        requested.push_back(entry ? entry->GetId() : -1);
        return accept;
    }

    std::set<std::pair<std::wstring, LONG>> open;
    std::vector<LONG> requested;
    bool accept = true;
};

class CFinishedRecorder : public CNullDTMNotification {
public:
    void SignalFunctionFinished(const std::wstring& invokeId, bool success) override {
        finished.emplace_back(invokeId, success);
    }
    std::vector<std::pair<std::wstring, bool>> finished;
};

// Every hook answers its default; the two of the function manager are scripted.
class CCoreHooksDouble : public IDTMBaseCallback {
public:
    void Callback_SetLanguage(const std::wstring&) override {}
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return false; }
    std::wstring Callback_GetVersionInfo() override { return {}; }
    void Callback_FillInformationDocument(CDTMInformationDocumentImpl&) override {}
    std::wstring Callback_GetInformationDocument() override { return {}; }
    void Callback_GetClassID(CLSID* classId) override { *classId = CLSID{}; }
    void Callback_ConfigureLogger() override {}
    void Callback_SetDeviceType(CDeviceType&) override {}
    std::wstring Callback_GetTag() override { return L"_tag_not_available"; }
    bool Callback_SetCommunication() override { return true; }
    bool Callback_PrepareToReleaseCommunication(bool*) override { return true; }
    bool Callback_ReleaseCommunication() override { return true; }
    bool Callback_PrepareToRelease() override { return true; }
    bool Callback_PrepareToDelete() override { return true; }
    bool Callback_ExecuteFunction(LONG functionId, const std::wstring& invokeId, std::wstring& message,
                                  bool* handled) override {
        executed.emplace_back(functionId, invokeId);
        return execute ? execute(message, *handled) : false;
    }
    void Callback_FillParameterDocument(CDTMParameterDocumentImpl&) override {}
    bool Callback_ApplyParameterDocument(CDTMParameterDocumentImpl&) override { return false; }
    void Callback_Reserved18(LONG, LONG, LONG) override {}
    void Callback_OnChange(LONG) override {}
    void Callback_GetFunctions(CComPtr<IXMLDOMDocument> functions, LONG operationPhase) override {
        phases.push_back(operationPhase);
        if (getFunctions)
            getFunctions(functions);
    }
    void Callback_GetItem(const std::wstring&, VARIANT*) override {}
    bool Callback_SetItem(const std::wstring&, const VARIANT&) override { return true; }
    void Callback_OnChildParameterChanged(const std::wstring&) override {}
    bool Callback_Reserved24(LONG) override { return true; }
    bool Callback_Reserved25(LONG) override { return true; }
    std::wstring Callback_GetDeviceIdentificationInformation(CDeviceType&, const std::wstring&) override {
        return {};
    }

    std::function<bool(std::wstring& message, bool& handled)> execute;
    std::function<void(IXMLDOMDocument*)> getFunctions;
    std::vector<std::pair<LONG, std::wstring>> executed;
    std::vector<LONG> phases;
};
