#include "frame/console/UserInterfaceHost.h"

#include "platform/com/Activation.h"

#include <algorithm>
#include <mutex>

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
                                                  std::tuple{kOnlineClass, kOnlineProgId, Mode::Online}}) {
            CLSID registered{};
            // A real control installed under the name keeps it.
            if (FAILED(CLSIDFromProgID(progId, &registered)))
                com::RegisterBuiltinClass(clsid, progId, Creator(mode));
        }
    });
}

std::wstring FunctionCall(LONG functionId) {
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
           L"xmlns:func='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml' "
           L"xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' ><FDTFunctionCall func:functionId='" +
           std::to_wstring(functionId) + L"' /></FDT>";
}

void CUserInterfaceHost::Attach(frameservices::CFrame& frame) {
    frameservices::FrameSettings& settings = frame.Settings();
    settings.openUserInterface = [this, &frame](const std::wstring& tag, const std::wstring& functionCall) {
        frameservices::CFrameContainer* container = frame.Container(tag);
        return container && container->Dtm() && Open(tag, functionCall, container->Dtm()) != nullptr;
    };
    settings.closeUserInterface = [this](const std::wstring& invokeId) { return Close(invokeId); };
}

CUserInterfaceHost::OpenControl* CUserInterfaceHost::Open(const std::wstring& systemTag,
                                                          const std::wstring& functionCall, IUnknown* dtm,
                                                          Mode fallback) {
    if (!dtm)
        return nullptr;
    CComPtr<IDtm> fdtDtm;
    if (FAILED(dtm->QueryInterface(__uuidof(IDtm), reinterpret_cast<void**>(&fdtDtm))) || !fdtDtm)
        return nullptr;
    OpenControl open;
    open.systemTag = systemTag;
    CComPtr<IDtmActiveXInformation> information;
    CComBSTR progId;
    if (SUCCEEDED(
            dtm->QueryInterface(__uuidof(IDtmActiveXInformation), reinterpret_cast<void**>(&information))) &&
        information && SUCCEEDED(information->GetActiveXProgId(CComBSTR(functionCall), &progId)) &&
        progId.Length() != 0)
        open.control.CoCreateInstance(progId.m_str, nullptr, CLSCTX_INPROC_SERVER);
    if (!open.control) {
        open.console = MakeComObject<CConsoleControl>(fallback);
        open.control = static_cast<IDtmActiveXControl*>(open.console.p);
        open.progId = open.console->ProgId();
    } else {
        open.progId = progId.str();
        void* console = nullptr;
        if (SUCCEEDED(open.control->QueryInterface(kConsoleControlIid, &console)) && console)
            open.console.Attach(static_cast<CConsoleControl*>(console));
    }
    open.invokeId = L"UI-" + std::to_wstring(m_nextInvokeId++);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    if (FAILED(open.control->Init(CComBSTR(open.invokeId), CComBSTR(functionCall), fdtDtm, &accepted)) ||
        accepted != VARIANT_TRUE)
        return nullptr;
    m_controls.push_back(std::move(open));
    return &m_controls.back();
}

CUserInterfaceHost::OpenControl* CUserInterfaceHost::Find(const std::wstring& invokeId) {
    const auto it = std::find_if(m_controls.begin(), m_controls.end(),
                                 [&](const OpenControl& c) { return c.invokeId == invokeId; });
    return it == m_controls.end() ? nullptr : &*it;
}

CConsoleControl* CUserInterfaceHost::Console(const std::wstring& invokeId) {
    OpenControl* open = Find(invokeId);
    return open ? open->console.p : nullptr;
}

bool CUserInterfaceHost::Close(const std::wstring& invokeId) {
    OpenControl* open = Find(invokeId);
    if (!open)
        return false;
    // Held across the call: the control may be closed again from inside it.
    CComPtr<IDtmActiveXControl> control = open->control;
    VARIANT_BOOL released = VARIANT_FALSE;
    if (FAILED(control->PrepareToRelease(&released)) || released != VARIANT_TRUE)
        return false;
    m_controls.remove_if([&](const OpenControl& c) { return c.invokeId == invokeId; });
    return true;
}

bool CUserInterfaceHost::CloseAll(const std::wstring& systemTag) {
    std::vector<std::wstring> ids;
    for (const OpenControl& c : m_controls)
        if (c.systemTag == systemTag)
            ids.push_back(c.invokeId);
    bool all = true;
    for (const std::wstring& id : ids)
        all = Close(id) && all;
    return all;
}

} // namespace frameconsole
