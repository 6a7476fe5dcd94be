#include "frame/console/ConsoleFactory.h"

#include "frame/console/ConsoleControl.h"
#include "platform/com/Activation.h"

#include <mutex>
#include <tuple>

namespace frameconsole {
namespace {

constexpr GUID kOfflineClass = DTM_GUID("{909992df-ccf3-4253-ba7f-5691f13b9f54}");
constexpr GUID kOnlineClass = DTM_GUID("{ab11eef3-1f35-4748-91bc-8f40dc3c3258}");

com::ClassCreator Creator(Mode mode) {
    return [mode](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return MakeComObject<CConsoleControl>(mode)->QueryInterface(riid, ppv);
    };
}

} // namespace

void RegisterConsoleControls() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto& [clsid, progId, mode] : {std::tuple{kOfflineClass, kOfflineProgId, Mode::Offline},
                                                  std::tuple{kOnlineClass, kOnlineProgId, Mode::Online}})
            com::RegisterBuiltinClass(clsid, progId, Creator(mode));
    });
    GiveWayToRegisteredServers();
}

void GiveWayToRegisteredServers() {
    // Built-in classes are found first: a server registered under the class keeps it.
    for (const GUID& clsid : {kOfflineClass, kOnlineClass})
        com::SetBuiltinClassEnabled(clsid, !frameservices::RegisteredServer(clsid));
}

void UseConsoleControl(frameservices::FrameSettings& settings) {
    RegisterConsoleControls();
    settings.consoleControl = CreateConsoleControl;
    settings.beforeCreate = GiveWayToRegisteredServers;
}

CComPtr<IUnknown> CreateConsoleControl(const std::wstring& progId) {
    CComPtr<IUnknown> control;
    Creator(progId == kOnlineProgId ? Mode::Online : Mode::Offline)(nullptr, IID_IUnknown,
                                                                    reinterpret_cast<void**>(&control));
    return control;
}

std::wstring FunctionCall(LONG functionId) {
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
           L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
           L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='" +
           std::to_wstring(functionId) + L"' /></FDT>";
}

} // namespace frameconsole
