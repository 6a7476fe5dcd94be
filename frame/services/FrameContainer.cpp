#include "frame/services/FrameContainer.h"

#include "frame/schemas/SchemaFolder.h"
#include "frame/services/DtmSession.h"
#include "frame/services/UserInterfaceHost.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Bstr.h"
#include "platform/com/Memory.h"
#include "platform/com/Stream.h"
#include "platform/ui/Browser.h"
#include "platform/win32/Registry.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwctype>
#include <cwchar>
#include <sstream>

namespace frameservices {
namespace {

std::wstring Arg(BSTR text) {
    return text ? std::wstring(text) : L"<null>";
}

std::wstring Arg(VARIANT_BOOL value) {
    return value ? L"true" : L"false";
}

// The buttons of a message's button set, in their order.
std::vector<std::wstring> Buttons(const std::string& set) {
    static const std::map<std::string, std::vector<std::wstring>> sets = {
        {"buttonsAbortRetryIgnore", {L"buttonAbort", L"buttonRetry", L"buttonIgnore"}},
        {"buttonsOk", {L"buttonOk"}},
        {"buttonsOkCancel", {L"buttonOk", L"buttonCancel"}},
        {"buttonsRetryCancel", {L"buttonRetry", L"buttonCancel"}},
        {"buttonsYesNo", {L"buttonYes", L"buttonNo"}},
        {"buttonsYesNoCancel", {L"buttonYes", L"buttonNo", L"buttonCancel"}},
    };
    const auto it = sets.find(set);
    return it == sets.end() ? std::vector<std::wstring>{} : it->second;
}

// "yes", "Yes" and "buttonYes" name one button.
std::optional<std::wstring> MatchButton(const std::wstring& given, const std::vector<std::wstring>& buttons) {
    auto lower = [](std::wstring s) {
        std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
        return s;
    };
    for (const std::wstring& button : buttons)
        if (lower(given) == lower(button) || L"button" + lower(given) == lower(button))
            return button;
    return std::nullopt;
}

// "previous -> current" of a state-transition document; the text itself when it is none.
std::wstring DescribeTransition(const std::wstring& document) {
    pugi::xml_document parsed;
    if (!parsed.load_string(text::ToUtf8(document).c_str()))
        return document;
    auto state = [&](const char* element) -> std::string {
        const pugi::xml_node node = parsed.find_node([&](const pugi::xml_node& n) {
            const std::string_view name(n.name());
            return name == element || name.ends_with(std::string(":") + element);
        });
        for (const pugi::xml_attribute a : node.attributes())
            if (std::string_view(a.name()).ends_with("dtmStateMachine"))
                return a.value();
        return {};
    };
    const std::string previous = state("PreviousState"), current = state("CurrentState");
    if (current.empty())
        return document;
    return text::FromUtf8("state " + previous + " -> " + current);
}

} // namespace

CFrameContainer::CFrameContainer(CFrame& frame, std::wstring systemTag)
    : m_frame(frame), m_systemTag(std::move(systemTag)),
      m_wake(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CFrameContainer::~CFrameContainer() = default;

HRESULT CFrameContainer::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && m_hidden.count(riid)) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return CComObjectBase::QueryInterface(riid, ppv);
}

std::vector<std::wstring> CFrameContainer::CallNames() const {
    std::vector<std::wstring> names;
    for (const Call& c : m_calls)
        names.push_back(c.method);
    return names;
}

const CFrameContainer::Answer* CFrameContainer::Record(const wchar_t* method,
                                                       std::initializer_list<std::wstring> args) {
    m_calls.push_back({method, args, GetCurrentThreadId()});
    if (const auto& trace = m_frame.Settings().trace) {
        std::wstring line =
            L"[thread " + std::to_wstring(m_calls.back().thread) + L"] " + m_systemTag + L" " + method + L"(";
        for (const std::wstring& a : args)
            line += (&a == args.begin() ? L"" : L", ") + a;
        trace(line + L")");
    }
    const auto it = m_scripted.find(method);
    return it == m_scripted.end() ? nullptr : &it->second;
}

HRESULT CFrameContainer::Flag(const Answer* scripted, bool value, VARIANT_BOOL* out) {
    if (!out)
        return E_POINTER;
    *out = scripted ? scripted->flag : (value ? VARIANT_TRUE : VARIANT_FALSE);
    return scripted ? scripted->hr : S_OK;
}

HRESULT CFrameContainer::Text(const Answer* scripted, const std::wstring& value, BSTR* out) {
    if (!out)
        return E_POINTER;
    *out = SysAllocString((scripted ? scripted->text : value).c_str());
    return scripted ? scripted->hr : S_OK;
}

HRESULT CFrameContainer::Notify(const wchar_t* method, std::initializer_list<std::wstring> args) {
    const Answer* s = Record(method, args);
    Counted(method);
    return s ? s->hr : S_OK;
}

void CFrameContainer::Counted(const wchar_t* method) {
    ++m_signalled[method];
    SetEvent(m_wake.get());
}

std::optional<std::string> CFrameContainer::WaitFor(const std::wstring& event,
                                                    std::chrono::milliseconds timeout) {
    auto failure = WaitForMore(event, m_waited[event], timeout);
    if (!failure)
        ++m_waited[event];
    return failure;
}

int CFrameContainer::Sent(const std::wstring& event) const {
    const auto it = m_signalled.find(event);
    return it == m_signalled.end() ? 0 : it->second;
}

std::optional<std::string> CFrameContainer::WaitForMore(const std::wstring& event, int seen,
                                                        std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Sent(event) > seen)
            return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return "\"" + text::ToUtf8(m_systemTag) + "\": no " + text::ToUtf8(event) + " within " +
                   std::to_string(timeout.count()) + " ms";
        const HANDLE handles[] = {m_wake.get(), m_frame.Settings().interrupt};
        const DWORD count = handles[1] ? 2 : 1;
        const DWORD r =
            MsgWaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
        if (count == 2 && r == WAIT_OBJECT_0 + 1)
            return "\"" + text::ToUtf8(m_systemTag) + "\": interrupted while waiting for " +
                   text::ToUtf8(event);
        if (r == WAIT_OBJECT_0 + count) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
}

HRESULT CFrameContainer::GetXMLSchemaPath(BSTR systemTag, BSTR* path) {
    const Answer* s = Record(L"GetXMLSchemaPath", {Arg(systemTag)});
    return Text(s, text::FromUtf8(m_frame.SchemaFolder()), path);
}

HRESULT CFrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* accepted) {
    const Answer* s = Record(L"SaveRequest", {Arg(systemTag)});
    const bool saved = !s && m_frame.Settings().saveEntry(m_systemTag);
    if (saved)
        m_changed = false;
    Counted(L"SaveRequest");
    return Flag(s, saved, accepted);
}

HRESULT CFrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* locked) {
    const Answer* s = Record(L"LockDataSet", {Arg(systemTag)});
    return Flag(s, !s && m_frame.Lock(m_systemTag), locked);
}

HRESULT CFrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* unlocked) {
    const Answer* s = Record(L"UnlockDataSet", {Arg(systemTag)});
    return Flag(s, !s && m_frame.Unlock(m_systemTag), unlocked);
}

HRESULT CFrameContainer::OnParameterChanged(BSTR systemTag, BSTR parameters) {
    const Answer* s = Record(L"OnParameterChanged", {Arg(systemTag), Arg(parameters)});
    m_changed = true; // saved with the project's next save
    return s ? s->hr : S_OK;
}

HRESULT CFrameContainer::OnErrorMessage(BSTR systemTag, BSTR message) {
    const Answer* s = Record(L"OnErrorMessage", {Arg(systemTag), Arg(message)});
    m_errors.push_back(com::BstrText(message));
    // A DTM asked again while busy says the same again: shown once.
    if (com::BstrText(message) != m_lastError)
        m_frame.Settings().error(m_systemTag + L": " + com::BstrText(message));
    m_lastError = com::BstrText(message);
    return s ? s->hr : S_OK;
}

HRESULT CFrameContainer::OnProgress(BSTR systemTag, BSTR title, SHORT percent, VARIANT_BOOL show) {
    const Answer* s =
        Record(L"OnProgress", {Arg(systemTag), Arg(title), std::to_wstring(percent), Arg(show)});
    m_frame.Settings().progress(m_systemTag, com::BstrText(title), percent, show != VARIANT_FALSE);
    return s ? s->hr : S_OK;
}

HRESULT CFrameContainer::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) {
    return Notify(L"OnUploadFinished", {Arg(invokeId), Arg(success)});
}

HRESULT CFrameContainer::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) {
    return Notify(L"OnDownloadFinished", {Arg(invokeId), Arg(success)});
}

HRESULT CFrameContainer::OnApplicationClosed(BSTR invokeId) {
    return Notify(L"OnApplicationClosed", {Arg(invokeId)});
}

HRESULT CFrameContainer::OnFunctionChanged(BSTR systemTag) {
    return Notify(L"OnFunctionChanged", {Arg(systemTag)});
}

HRESULT CFrameContainer::OnPrint(BSTR systemTag, BSTR functionCall) {
    const Answer* s = Record(L"OnPrint", {Arg(systemTag), Arg(functionCall)});
    if (s)
        return s->hr;
    CComPtr<IDtmDocumentation> documentation;
    if (!m_dtm ||
        FAILED(m_dtm->QueryInterface(__uuidof(IDtmDocumentation), reinterpret_cast<void**>(&documentation))))
        return E_NOINTERFACE;
    BSTR text = nullptr;
    const HRESULT hr = documentation->GetDocumentation(functionCall, &text);
    if (SUCCEEDED(hr))
        m_frame.Settings().show(com::BstrText(text));
    SysFreeString(text);
    return hr;
}

HRESULT CFrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) {
    const Answer* s = Record(L"OnOnlineStateChanged", {Arg(systemTag), Arg(online)});
    m_online = online != VARIANT_FALSE;
    m_frame.Settings().show(m_systemTag + (m_online ? L": online" : L": offline"));
    return s ? s->hr : S_OK;
}

HRESULT CFrameContainer::OnPreparedToRelease(BSTR systemTag) {
    return Notify(L"OnPreparedToRelease", {Arg(systemTag)});
}

HRESULT CFrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag) {
    return Notify(L"OnPreparedToReleaseCommunication", {Arg(systemTag)});
}

HRESULT CFrameContainer::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) {
    return Notify(L"OnInvokedFunctionFinished", {Arg(invokeId), Arg(success)});
}

HRESULT CFrameContainer::OnScanResponse(BSTR invokeId, BSTR response) {
    return Notify(L"OnScanResponse", {Arg(invokeId), Arg(response)});
}

HRESULT CFrameContainer::OnStateChanged(BSTR systemTag, BSTR stateTransition) {
    const Answer* s = Record(L"OnStateChanged", {Arg(systemTag), Arg(stateTransition)});
    m_frame.Settings().show(m_systemTag + L": " + DescribeTransition(com::BstrText(stateTransition)));
    return s ? s->hr : S_OK;
}

HRESULT CFrameContainer::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) {
    return Flag(Record(L"OnStartTransaction", {Arg(systemTag)}), true, result);
}

HRESULT CFrameContainer::OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) {
    const Answer* s = Record(L"OnAuditTrailEvent", {Arg(systemTag), Arg(auditTrailEvent)});
    if (s)
        return s->hr;
    if (frameproject::ProjectEntry* entry = m_frame.Project().Find(m_systemTag))
        entry->auditTrail.push_back(com::BstrText(auditTrailEvent));
    return S_OK;
}

HRESULT CFrameContainer::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) {
    return Flag(Record(L"OnEndTransaction", {Arg(systemTag)}), true, result);
}

HRESULT CFrameContainer::GetChildNodes(BSTR systemTag, BSTR channelPath, BSTR* childNodes) {
    // A flat project: no DTM has children.
    return Text(Record(L"GetChildNodes", {Arg(systemTag), Arg(channelPath)}), L"", childNodes);
}

HRESULT CFrameContainer::GetDtmForSystemTag(BSTR systemTag, IUnknown** dtm) {
    const Answer* s = Record(L"GetDtmForSystemTag", {Arg(systemTag)});
    if (!dtm)
        return E_POINTER;
    *dtm = nullptr;
    if (s)
        return s->hr;
    CFrameContainer* other = m_frame.Container(com::BstrText(systemTag));
    if (!other || !other->m_dtm)
        return E_INVALIDARG;
    *dtm = other->m_dtm;
    (*dtm)->AddRef();
    return S_OK;
}

HRESULT CFrameContainer::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* released) {
    const Answer* s = Record(L"ReleaseDtmForSystemTag", {Arg(systemTag)});
    return Flag(s, m_frame.Container(com::BstrText(systemTag)) != nullptr, released);
}

HRESULT CFrameContainer::CreateChild(BSTR child, BSTR channelPath, BSTR* systemTag) {
    const Answer* s = Record(L"CreateChild", {Arg(child), Arg(channelPath)});
    if (!systemTag)
        return E_POINTER;
    *systemTag = nullptr;
    if (s)
        return Text(s, L"", systemTag);
    return E_FAIL;
}

HRESULT CFrameContainer::DeleteChild(BSTR systemTag, BSTR channelPath, VARIANT_BOOL* deleted) {
    return Flag(Record(L"DeleteChild", {Arg(systemTag), Arg(channelPath)}), false, deleted);
}

HRESULT CFrameContainer::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) {
    const Answer* s = Record(L"UserDialog", {Arg(systemTag), Arg(userMessage)});
    if (!answer)
        return E_POINTER;
    *answer = nullptr;
    if (s)
        return Text(s, L"", answer);
    pugi::xml_document document;
    if (!document.load_string(text::ToUtf8(com::BstrText(userMessage)).c_str()))
        return E_INVALIDARG;
    pugi::xml_node message = document.child("FDT").child("FDTUserMessage");
    const std::vector<std::wstring> buttons = Buttons(message.attribute("messageButtons").value());
    if (!message || buttons.empty())
        return E_INVALIDARG;
    const std::wstring title = text::FromUtf8(message.attribute("title").value());
    std::vector<std::wstring> lines;
    for (pugi::xml_node line : message.children("TextLine"))
        lines.push_back(text::FromUtf8(line.first_attribute().value()));
    // A stop or an error is the DTM's failure: the user sees it among the errors.
    const std::string type = message.attribute("messageType").value();
    const bool failure = type == "messageStop" || type == "messageError";
    const auto& say = failure ? m_frame.Settings().error : m_frame.Settings().show;
    say(L"[" + title + L"]");
    std::wstring joined;
    for (const std::wstring& line : lines) {
        say(line);
        joined += (joined.empty() ? L"" : L" ") + line;
    }
    if (type == "messageStop")
        m_stopMessage = joined.empty() ? title : joined;

    std::optional<std::wstring> chosen;
    auto take = [&](const std::optional<std::wstring>& given) {
        if (!chosen && given)
            chosen = MatchButton(*given, buttons);
    };
    if (!m_answers.empty()) {
        take(m_answers.front());
        m_answers.pop_front();
    }
    take(m_frame.Settings().answer);
    if (!chosen && m_frame.Settings().ask)
        take(m_frame.Settings().ask(title, lines, buttons));
    take(text::FromUtf8(message.attribute("messageDefault").value()));
    if (!chosen)
        chosen = buttons.front();
    say(L"-> " + *chosen);

    message.remove_attribute("resultMessage");
    message.append_attribute("resultMessage") = text::ToUtf8(*chosen).c_str();
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    *answer = SysAllocString(text::FromUtf8(out.str()).c_str());
    return S_OK;
}

HRESULT CFrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) {
    const Answer* s = Record(L"OpenActiveXControlRequest", {Arg(systemTag), Arg(functionCall)});
    bool opened = false;
    if (!s) {
        const auto error = m_frame.OpenUserInterface(m_systemTag, com::BstrText(functionCall));
        if (error)
            m_frame.Settings().error(m_systemTag + L": " + text::FromUtf8(*error));
        opened = !error;
    }
    return Flag(s, opened, result);
}

HRESULT CFrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) {
    const Answer* s = Record(L"CloseActiveXControlRequest", {Arg(invokeId)});
    const auto& other = m_frame.Settings().closeUserInterface;
    const bool closed = !s && (m_frame.CloseUserInterface(com::BstrText(invokeId)) ||
                               (other && other(com::BstrText(invokeId))));
    return Flag(s, closed, result);
}

CComPtr<CFrameContainer> CFrame::AddContainer(const std::wstring& systemTag) {
    auto container = MakeComObject<CFrameContainer>(*this, systemTag);
    m_containers[systemTag] = container;
    return container;
}

CFrameContainer* CFrame::Container(const std::wstring& systemTag) {
    const auto it = m_containers.find(systemTag);
    return it == m_containers.end() ? nullptr : it->second.p;
}

void CFrame::RemoveContainer(const std::wstring& systemTag) {
    CloseUserInterfaces(systemTag);
    m_locks.erase(systemTag);
    m_containers.erase(systemTag);
}

bool CFrame::Lock(const std::wstring& systemTag) {
    return m_locks.insert(systemTag).second;
}

bool CFrame::Unlock(const std::wstring& systemTag) {
    return m_locks.erase(systemTag) != 0;
}

std::string CFrame::SchemaFolder() const {
    const bool old = m_settings.fdtVersion == "1.2";
    if (m_settings.schemaRoot.empty())
        return frameschemas::SchemaFolder(old ? frameschemas::Flavour::Fdt12 : frameschemas::Flavour::Fdt121);
    return m_settings.schemaRoot + (old ? "/FDT1.2" : "/FDT1.2.1");
}

std::optional<std::wstring> RegisteredServer(REFCLSID clsid) {
    wchar_t* text = nullptr;
    if (FAILED(StringFromCLSID(clsid, &text)))
        return std::nullopt;
    const std::wstring key = L"CLSID\\" + std::wstring(text) + L"\\InprocServer32";
    CoTaskMemFree(text);
    DWORD size = 0;
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::wstring path(size / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, path.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    path.resize(std::wcslen(path.c_str()));
    if (path.empty())
        return std::nullopt;
    return path;
}

namespace {

// The folder of the DTM's server library, where its pages and pictures lie; empty when unknown.
std::wstring DtmFolder(IUnknown* dtm) {
    CComPtr<IPersist> persist;
    CLSID clsid{};
    if (FAILED(dtm->QueryInterface(__uuidof(IPersist), reinterpret_cast<void**>(&persist))) ||
        FAILED(persist->GetClassID(&clsid)))
        return {};
    const std::wstring path = RegisteredServer(clsid).value_or(L"");
    const auto slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// "<tag> - <label>" of the function the call names, as the DTM lists it.
std::wstring Caption(IDtm* dtm, const std::wstring& systemTag, const std::wstring& functionCall) {
    const std::wstring id = FunctionIdOf(functionCall);
    CComBSTR functions;
    std::wstring label;
    if (SUCCEEDED(dtm->GetFunctions(CComBSTR(kEngineeringPhase), &functions)))
        for (const FunctionEntry& entry : FunctionEntries(functions.str()))
            if (entry.functionId == id)
                label = entry.label;
    if (label.empty())
        label = L"function " + id;
    return systemTag + L" - " + label;
}

std::string Quoted(const std::wstring& text) {
    std::string quoted = text::ToUtf8(text);
    quoted.insert(quoted.begin(), '"');
    quoted.push_back('"');
    return quoted;
}

} // namespace

std::optional<std::string> CFrame::OpenUserInterface(const std::wstring& systemTag,
                                                     const std::wstring& functionCall, IUnknown** control,
                                                     std::wstring* invokeId, Presentation presentation) {
    LetGoOfReleased();
    CFrameContainer* container = Container(systemTag);
    if (!container || !container->Dtm())
        return "no DTM is open under " + Quoted(systemTag);
    CComPtr<IDtmActiveXInformation> information;
    CComPtr<IDtm> dtm;
    container->Dtm()->QueryInterface(__uuidof(IDtmActiveXInformation),
                                     reinterpret_cast<void**>(&information));
    container->Dtm()->QueryInterface(__uuidof(IDtm), reinterpret_cast<void**>(&dtm));
    if (!information || !dtm)
        return "the DTM has no user interfaces";
    CComBSTR progId;
    // A function the DTM names no user interface for gets the console control.
    const bool named =
        SUCCEEDED(information->GetActiveXProgId(CComBSTR(functionCall), &progId)) && progId.Length() != 0;
    if (!named && !m_settings.consoleControl)
        return "the DTM names no user interface for the function";
    const bool console = presentation == Presentation::Console || m_settings.consoleOnly;
    CComPtr<IUnknown> created;
    CLSID clsid{};
    if (named) {
        if (m_settings.beforeCreate)
            m_settings.beforeCreate();
        if (FAILED(CLSIDFromProgID(progId, &clsid)) ||
            FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUnknown),
                                      reinterpret_cast<void**>(&created))))
            created = nullptr;
    }
    // The console's work needs a control that answers the commands' interface.
    CComPtr<IUserInterfaceHost> consoleHost;
    if (created && console &&
        FAILED(created->QueryInterface(__uuidof(IUserInterfaceHost), reinterpret_cast<void**>(&consoleHost))))
        created = nullptr;
    if (!created && m_settings.consoleControl)
        created = m_settings.consoleControl(progId.str());
    if (!created)
        return "cannot create the user interface " + Quoted(progId.str());
    CComPtr<IDtmActiveXControl> activeX;
    if (FAILED(created->QueryInterface(__uuidof(IDtmActiveXControl), reinterpret_cast<void**>(&activeX))))
        return Quoted(progId.str()) + " is no user interface of a DTM";

    OpenControl open{systemTag, progId.str(), created, nullptr};
    // Only the console works without a window; every other control gets its window before Init.
    consoleHost = nullptr;
    if (FAILED(
            created->QueryInterface(__uuidof(IUserInterfaceHost), reinterpret_cast<void**>(&consoleHost)))) {
        if (const std::wstring folder = DtmFolder(container->Dtm()); !folder.empty())
            ui::SetBrowserRoot(folder);
        std::string why;
        open.window = CUserInterfaceWindow::Create(created, Caption(dtm, systemTag, functionCall), &why);
        if (!open.window)
            return "the user interface " + Quoted(progId.str()) + " cannot be hosted: " + why;
    }
    const std::wstring id = L"fdtframe-ui-" + std::to_wstring(m_nextInvokeId++);
    // Registered first: the control may ask the frame to close it while it starts.
    m_controls[id] = std::move(open);
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = activeX->Init(CComBSTR(id), CComBSTR(functionCall), dtm, &ok);
    const auto it = m_controls.find(id);
    if (FAILED(hr) || !ok || it == m_controls.end()) {
        // Its window goes before the control is let go.
        if (it != m_controls.end())
            m_controls.erase(it);
        return "the user interface " + Quoted(progId.str()) + " refused to start";
    }
    if (it->second.window) {
        it->second.window->OnCloseAsked([this, id] { CloseUserInterface(id); });
        it->second.window->Show();
    }
    if (control)
        *control = created.Detach();
    if (invokeId)
        *invokeId = id;
    return std::nullopt;
}

bool CFrame::PreparedToRelease(IUnknown* control) {
    CComPtr<IDtmActiveXControl> activeX;
    if (FAILED(control->QueryInterface(__uuidof(IDtmActiveXControl), reinterpret_cast<void**>(&activeX))))
        return true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    return SUCCEEDED(activeX->PrepareToRelease(&ok)) && ok != VARIANT_FALSE;
}

void CFrame::Release(const std::wstring& invokeId) {
    const auto it = m_controls.find(invokeId);
    if (it == m_controls.end())
        return;
    // Out of the table first: the control's release may reach the frame again.
    OpenControl open = std::move(it->second);
    m_controls.erase(it);
    open.window.reset();
    m_released.push_back(std::move(open.control));
}

bool CFrame::CloseUserInterface(const std::wstring& invokeId) {
    return Close(invokeId, true);
}

bool CFrame::Close(const std::wstring& invokeId, bool sayWhy) {
    const auto it = m_controls.find(invokeId);
    if (it == m_controls.end())
        return false;
    CComPtr<IUnknown> control = it->second.control;
    if (!PreparedToRelease(control)) {
        const auto still = m_controls.find(invokeId);
        if (still != m_controls.end() && sayWhy)
            m_settings.error(still->second.systemTag + L": the user interface \"" + still->second.progId +
                             L"\" stays open: it cannot close now (a method may still run)");
        return false;
    }
    Release(invokeId);
    return true;
}

void CFrame::CloseUserInterfaces(const std::wstring& systemTag) {
    std::vector<std::wstring> ids;
    for (const auto& [id, open] : m_controls)
        if (open.systemTag == systemTag)
            ids.push_back(id);
    for (const std::wstring& id : ids) {
        const auto deadline = std::chrono::steady_clock::now() + m_settings.timeout;
        for (bool first = true; IsUserInterfaceOpen(id) && !Close(id, first); first = false) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !PumpFor(std::min(left, std::chrono::milliseconds(100))))
                break;
        }
        Release(id);
    }
    LetGoOfReleased();
}

HWND CFrame::UserInterfaceWindow(const std::wstring& invokeId) const {
    const auto it = m_controls.find(invokeId);
    return it == m_controls.end() || !it->second.window ? nullptr : it->second.window->Window();
}

bool CFrame::PumpFor(std::chrono::milliseconds wait) {
    const HANDLE interrupt = m_settings.interrupt;
    const DWORD r = MsgWaitForMultipleObjects(interrupt ? 1 : 0, interrupt ? &interrupt : nullptr, FALSE,
                                              static_cast<DWORD>(wait.count()), QS_ALLINPUT);
    if (interrupt && r == WAIT_OBJECT_0)
        return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    LetGoOfReleased();
    return true;
}

bool CFrame::PumpUntilClosed(const std::wstring& invokeId, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (IsUserInterfaceOpen(invokeId)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !PumpFor(std::min(left, std::chrono::milliseconds(1000))))
            return false;
    }
    return true;
}

} // namespace frameservices
