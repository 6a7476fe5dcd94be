#include "frame/console/ConsoleControl.h"

#include "frame/services/DtmSession.h"
#include "platform/base/HResult.h"
#include "platform/base/Text.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Thread.h"

#include <pugixml.hpp>

#include <algorithm>
#include <set>
#include <sstream>

namespace frameconsole {
namespace {

constexpr wchar_t kFunctionCallSchema[] = L"x-schema:DTMFunctionCallSchema.xml";

bool Load(pugi::xml_document& document, const std::wstring& text) {
    return !text.empty() && document.load_string(text::ToUtf8(text).c_str());
}

std::wstring Attr(const pugi::xml_node& node, const char* name) {
    return text::FromUtf8(node.attribute(name).value());
}

std::wstring Serialise(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return text::FromUtf8(out.str());
}

std::wstring Lower(std::wstring s) {
    std::transform(s.begin(), s.end(), s.begin(), [](wchar_t c) { return std::towlower(c); });
    return s;
}

void CollectEntries(const pugi::xml_node& parent, int depth, std::vector<MenuEntry>& entries) {
    for (pugi::xml_node entry : parent.children("Entry")) {
        entries.push_back({std::wcstoul(Attr(entry, "assignedApplicationViewId").c_str(), nullptr, 10),
                           Attr(entry, "label"), Attr(entry, "tag"), depth});
        CollectEntries(entry, depth + 1, entries);
    }
}

ParameterValue FromControlData(const pugi::xml_node& data) {
    ParameterValue value;
    value.id = std::wcstol(Attr(data, "parameterID").empty() ? Attr(data, "tag").c_str()
                                                             : Attr(data, "parameterID").c_str(),
                           nullptr, 10);
    value.label = Attr(data, "label");
    value.value = Attr(data, "value");
    value.unit = Attr(data, "unit");
    value.semanticError = Attr(data, "semanticError");
    value.available = Attr(data, "available") != L"0";
    value.modified = Attr(data, "modified") == L"1";
    // An enumeration's value is the tag of its choice: show the choice's caption beside it.
    if (pugi::xml_node choice = data.find_node([&](const pugi::xml_node& n) {
            return std::string(n.name()) == "Choice" &&
                   n.attribute("tag").value() == std::string(data.attribute("value").value());
        }))
        value.value = Attr(choice, "caption") + L" (" + value.value + L")";
    return value;
}

// The parameter controls of a view: those whose tag is a parameter id.
std::vector<std::pair<LONG, pugi::xml_node>> ParameterControls(const pugi::xml_node& view) {
    std::vector<std::pair<LONG, pugi::xml_node>> controls;
    for (pugi::xml_node control : view.children()) {
        const std::string name = control.name();
        if (name == "FdtButtonControl" || name == "FdtCaptionControl" || name == "FdtStaticTextControl")
            continue;
        const std::string tag = control.attribute("tag").value();
        if (tag.empty() || tag.find_first_not_of("0123456789") != std::string::npos)
            continue;
        controls.emplace_back(std::stol(tag), control);
    }
    return controls;
}

} // namespace

CConsoleControl::CConsoleControl(Mode mode) : m_mode(mode) {}

CConsoleControl::~CConsoleControl() = default;

const wchar_t* CConsoleControl::ProgId() const {
    return m_mode == Mode::Offline ? kOfflineProgId : kOnlineProgId;
}

void* CConsoleControl::QueryInterfaceExtra(REFIID riid) {
    if (riid == kConsoleControlIid)
        return this;
    return riid == __uuidof(IDispatch) ? static_cast<IDispatch*>(static_cast<IDtmActiveXControl*>(this))
                                       : nullptr;
}

std::vector<LONG> CConsoleControl::NotificationIds() const {
    std::vector<LONG> ids;
    for (const Notification& n : m_notifications)
        ids.push_back(n.id);
    return ids;
}

void CConsoleControl::Check(HRESULT hr, const char* call) {
    if (FAILED(hr))
        throw ConsoleError(std::string(call) + " failed: " + frameservices::DescribeHResult(hr), hr);
}

IParameterAccess& CConsoleControl::Access() {
    if (!m_services)
        throw ConsoleError("the user interface is not open", E_UNEXPECTED);
    if (!m_access)
        throw ConsoleError("the DTM offers no parameter access", E_NOINTERFACE);
    return *m_access;
}

HRESULT CConsoleControl::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    *result = VARIANT_FALSE;
    Note(L"Init");
    if (!dtm || m_services)
        return S_OK;
    if (!functionCall || std::wstring(functionCall).find(kFunctionCallSchema) == std::wstring::npos)
        return S_OK;
    if (FAILED(dtm->QueryInterface(__uuidof(IDTMBaseServices), reinterpret_cast<void**>(&m_services))) ||
        !m_services)
        return S_OK;
    m_invokeId = invokeId ? invokeId : L"";
    m_functionCall = functionCall;
    m_dtm = dtm;
    m_services->QueryInterface(__uuidof(IParameterAccess), reinterpret_cast<void**>(&m_access));
    m_services->QueryInterface(__uuidof(IUserInteraction), reinterpret_cast<void**>(&m_interaction));
#ifdef FRAMECONSOLE_HAS_METHODS
    m_services->QueryInterface(__uuidof(IMethodInteraction), reinterpret_cast<void**>(&m_methods));
#endif
    VARIANT_BOOL registered = VARIANT_FALSE;
    Note(L"RegisterActiveXControl");
    m_services->RegisterActiveXControl(CComBSTR(ProgId()), CComBSTR(m_invokeId),
                                       static_cast<IDtmActiveXControl*>(this), VARIANT_TRUE, &registered);
    m_registered = registered == VARIANT_TRUE;
    *result = VARIANT_TRUE;

    if (!m_access)
        return S_OK;
    VARIANT_BOOL answer = VARIANT_FALSE;
    if (m_mode == Mode::Offline) {
        Note(L"ManageEditSession(open)");
        m_access->ManageEditSession(static_cast<LONG>(m_mode), 0, CComBSTR(L""), &answer);
        return S_OK;
    }
    // Online: the identity check and the consistency upload run when the DTM says either is due.
    bool due = false;
    for (const wchar_t* item : {L"IsIdentityCheckNeeded", L"IsConsistencyUploadNeeded"}) {
        CComVariant value;
        m_services->GetItem(CComBSTR(item), &value);
        CComVariant text;
        const bool known = value.vt != VT_EMPTY && SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) &&
                           text.bstrVal && *text.bstrVal;
        const std::wstring t = known ? Lower(text.bstrVal) : L"true";
        due = due || t == L"1" || t == L"true" || t == L"-1";
    }
    if (due) {
        m_uploadRunning = m_checkStarted = true;
        Note(L"ManageEditSession(consistency)");
        m_checkResult = m_access->ManageEditSession(static_cast<LONG>(m_mode), 0, CComBSTR(L""), &answer);
        m_uploadRunning = SUCCEEDED(m_checkResult);
    }
    return S_OK;
}

HRESULT CConsoleControl::PrepareToRelease(VARIANT_BOOL* result) {
    if (!result)
        return E_POINTER;
    Note(L"PrepareToRelease");
    if (m_services) {
        VARIANT_BOOL answer = VARIANT_FALSE;
#ifdef FRAMECONSOLE_HAS_METHODS
        if (m_methodRunning && m_methods)
            m_methods->CancelMethod(CComBSTR(L""), &answer);
#endif
        m_methodRunning = false;
        if (m_access && m_mode == Mode::Offline) {
            m_access->ManageEditSession(static_cast<LONG>(m_mode), 1, CComBSTR(L""), &answer);
        } else if (m_access) {
            m_access->CancelPreEditAction(CComBSTR(ProgId()), VARIANT_FALSE, &answer);
            if (m_uploadRunning)
                m_access->ManageEditSession(static_cast<LONG>(m_mode), 1,
                                            CComBSTR(L"CancelConsistencyUpload"), &answer);
        }
        Note(L"UnregisterActiveXControl");
        m_services->UnregisterActiveXControl(CComBSTR(m_invokeId),
                                             m_registered ? VARIANT_TRUE : VARIANT_FALSE, &answer);
#ifdef FRAMECONSOLE_HAS_METHODS
        m_methods.Release();
#endif
        m_interaction.Release();
        m_access.Release();
        m_services.Release();
        m_dtm.Release();
        m_registered = false;
    }
    *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CConsoleControl::UpdateUI(LONG notificationId, VARIANT data) {
    Notification n{notificationId, L"", GetCurrentThreadId()};
    if (data.vt == VT_BSTR) {
        n.data = data.bstrVal ? data.bstrVal : L"";
    } else if (data.vt != VT_EMPTY) {
        CComVariant text;
        if (FAILED(VariantChangeType(&text, &data, 0, VT_BSTR)))
            return E_FAIL;
        n.data = text.bstrVal ? text.bstrVal : L"";
    }
    // The DTM sends its information with every read, one of a few documents (communicating or
    // not): a document that parsed before parses again.
    if (notificationId == kDtmInformation &&
        std::find(m_information.begin(), m_information.end(), n.data) == m_information.end()) {
        pugi::xml_document document;
        if (!Load(document, n.data))
            return E_FAIL;
        constexpr size_t kKept = 4;
        if (m_information.size() == kKept)
            m_information.erase(m_information.begin());
        m_information.push_back(n.data);
    }
    if (notificationId == kUploadEnded || (notificationId == kIdentityCheckEnded && n.data != L"1"))
        m_uploadRunning = false;
    if (notificationId == kMethodEnded)
        m_methodRunning = false;
    m_notifications.push_back(std::move(n));
    // A copy: the sink may pump, and a notification it lets in moves the list.
    if (m_sink)
        m_sink(Notification(m_notifications.back()));
    return S_OK;
}

bool CConsoleControl::PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + m_timeout;
    for (;;) {
        if (done())
            return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // Notifications come as calls in messages, each followed by the check above.
        const DWORD count = m_interrupt ? 1 : 0;
        const DWORD woken = MsgWaitForMultipleObjects(count, &m_interrupt, FALSE,
                                                      static_cast<DWORD>(left.count()), QS_ALLINPUT);
        if (count == 1 && woken == WAIT_OBJECT_0)
            return false;
        if (woken == WAIT_OBJECT_0 + count) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
    }
}

bool CConsoleControl::WaitForNotification(LONG id, std::optional<std::wstring> data, size_t skip) {
    return PumpUntil([&] {
        for (size_t i = skip; i < m_notifications.size(); ++i)
            if (m_notifications[i].id == id && (!data || m_notifications[i].data == *data))
                return true;
        return false;
    });
}

std::map<std::wstring, std::wstring> CConsoleControl::DtmInformation() {
    if (!m_services)
        throw ConsoleError("the user interface is not open", E_UNEXPECTED);
    CComBSTR info;
    Check(m_services->GetDTMInfo(&info), "IDTMBaseServices::GetDTMInfo");
    pugi::xml_document document;
    std::map<std::wstring, std::wstring> attributes;
    if (Load(document, info.str()))
        for (pugi::xml_attribute a : document.document_element().attributes())
            attributes[text::FromUtf8(a.name())] = text::FromUtf8(a.value());
    return attributes;
}

std::vector<MenuEntry> CConsoleControl::Menus() {
    CComBSTR layout;
    Check(Access().GetLayoutDescription(CComBSTR(ProgId()), static_cast<LONG>(m_mode), &layout),
          "IParameterAccess::GetLayoutDescription");
    pugi::xml_document document;
    std::vector<MenuEntry> entries;
    if (Load(document, layout.str()))
        CollectEntries(document.child("UILayoutDescription").child("NavigationArea"), 0, entries);
    return entries;
}

std::wstring CConsoleControl::LayoutOfMenu(unsigned long viewId) {
    CComBSTR layout;
    Check(Access().GetMenuLayoutDescription(CComBSTR(ProgId()), static_cast<LONG>(m_mode),
                                            static_cast<LONG>(viewId), &layout),
          "IParameterAccess::GetMenuLayoutDescription");
    return layout.str();
}

std::vector<ParameterValue> CConsoleControl::MenuParameters(unsigned long viewId) {
    pugi::xml_document layout;
    std::vector<ParameterValue> values;
    if (!Load(layout, LayoutOfMenu(viewId)))
        return values;
    const std::string id = std::to_string(viewId);
    for (pugi::xml_node view : layout.child("UILayoutDescription").child("ApplicationArea").children()) {
        if (view.attribute("viewId").value() != id)
            continue;
        const auto controls = ParameterControls(view);
        // The view's value request, as a view writes it.
        pugi::xml_document request;
        pugi::xml_node root = request.append_child("ListOfControls");
        root.append_attribute("id") = id.c_str();
        for (const auto& [parameterId, control] : controls)
            root.append_child("Control").append_attribute("tag") = std::to_string(parameterId).c_str();
        CComBSTR data;
        Check(Access().GetViewData(static_cast<LONG>(m_mode), CComBSTR(Serialise(request)), &data),
              "IParameterAccess::GetViewData");
        pugi::xml_document viewData;
        Load(viewData, data.str());
        for (const auto& [parameterId, control] : controls) {
            const std::string tag = std::to_string(parameterId);
            pugi::xml_node found = viewData.find_node([&](const pugi::xml_node& n) {
                return std::string(n.name()) == "ControlData" && n.attribute("tag").value() == tag;
            });
            ParameterValue value = found ? FromControlData(found) : ParameterValue{};
            value.id = parameterId;
            if (value.label.empty())
                value.label = Attr(control, "label");
            if (value.unit.empty())
                value.unit = Attr(control, "unit");
            values.push_back(value);
        }
    }
    return values;
}

std::vector<MethodButton> CConsoleControl::MenuMethods(unsigned long viewId) {
    pugi::xml_document layout;
    std::vector<MethodButton> buttons;
    if (Load(layout, LayoutOfMenu(viewId)))
        for (pugi::xpath_node button : layout.select_nodes("//FdtButtonControl"))
            buttons.push_back({Attr(button.node(), "tag"), Attr(button.node(), "label")});
    return buttons;
}

std::vector<ParameterValue> CConsoleControl::AllParameters() {
    std::vector<ParameterValue> all;
    std::set<LONG> seen;
    std::set<unsigned long> views;
    for (const MenuEntry& menu : Menus()) {
        if (!views.insert(menu.viewId).second)
            continue;
        for (ParameterValue& value : MenuParameters(menu.viewId))
            if (seen.insert(value.id).second)
                all.push_back(std::move(value));
    }
    return all;
}

std::optional<ParameterValue> CConsoleControl::FindParameter(const std::wstring& idOrLabel) {
    const std::vector<ParameterValue> all = AllParameters();
    const bool numeric =
        !idOrLabel.empty() && idOrLabel.find_first_not_of(L"0123456789") == std::wstring::npos;
    for (const ParameterValue& value : all)
        if (numeric ? value.id == std::wcstol(idOrLabel.c_str(), nullptr, 10) : value.label == idOrLabel)
            return value;
    for (const ParameterValue& value : all)
        if (!numeric && Lower(value.label) == Lower(idOrLabel))
            return value;
    return std::nullopt;
}

ParameterValue CConsoleControl::Describe(LONG parameterId) {
    LONG type = 0;
    CComBSTR data;
    Check(Access().GetParameterDescription(static_cast<LONG>(m_mode), parameterId, &type, &data),
          "IParameterAccess::GetParameterDescription");
    pugi::xml_document document;
    ParameterValue value;
    if (Load(document, data.str()))
        value = FromControlData(document.document_element());
    value.id = parameterId;
    return value;
}

std::wstring CConsoleControl::Set(LONG parameterId, const std::wstring& value) {
    IParameterAccess& access = Access();
    CComBSTR answer;
    Note(L"SetEngineeringValue");
    Check(access.SetEngineeringValue(static_cast<LONG>(m_mode), parameterId, CComBSTR(value), &answer),
          "IParameterAccess::SetEngineeringValue");
    if (answer.Length() != 0)
        return answer.str();
    VARIANT_BOOL done = VARIANT_FALSE;
    if (m_mode == Mode::Offline) {
        m_modified = true;
        Note(L"ManageEditSession(commit)");
        Check(access.ManageEditSession(static_cast<LONG>(m_mode), 2, CComBSTR(L""), &done),
              "IParameterAccess::ManageEditSession");
        m_modified = false;
        return L"";
    }
    Note(L"ExecutePostEditAction");
    Check(access.ExecutePostEditAction(static_cast<LONG>(m_mode), CComBSTR(ProgId()), parameterId,
                                       VARIANT_FALSE, &done),
          "IParameterAccess::ExecutePostEditAction");
    // The read queues behind the write: its answer is what the device took.
    Read(parameterId);
    return L"";
}

ParameterValue CConsoleControl::Read(LONG parameterId) {
    return Read(std::vector<LONG>{parameterId}).front();
}

std::vector<ParameterValue> CConsoleControl::Read(const std::vector<LONG>& parameterIds) {
    IParameterAccess& access = Access();
    const size_t before = m_notifications.size();
    for (const LONG id : parameterIds) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        Note(L"ExecutePreEditAction");
        Check(access.ExecutePreEditAction(static_cast<LONG>(m_mode), CComBSTR(ProgId()), id, VARIANT_FALSE,
                                          &queued),
              "IParameterAccess::ExecutePreEditAction");
    }
    std::vector<ParameterValue> values;
    for (const LONG id : parameterIds) {
        if (!WaitForNotification(kParameterRead, std::to_wstring(id), before))
            throw ConsoleError("no answer to the read of parameter " + std::to_string(id) + " within " +
                                   std::to_string(m_timeout.count()) + " ms",
                               E_FAIL);
        values.push_back(ViewValue(id));
    }
    return values;
}

ParameterValue CConsoleControl::ViewValue(LONG parameterId) {
    const std::wstring request =
        L"<ListOfControls id=\"0\"><Control tag=\"" + std::to_wstring(parameterId) + L"\"/></ListOfControls>";
    CComBSTR data;
    Check(Access().GetViewData(static_cast<LONG>(m_mode), CComBSTR(request), &data),
          "IParameterAccess::GetViewData");
    // Reads of one parameter mostly show the same view again: it is taken apart once.
    if (m_lastView && m_lastView->value.id == parameterId && m_lastView->text == data.view())
        return m_lastView->value;
    pugi::xml_document document;
    ParameterValue value;
    const std::string tag = std::to_string(parameterId);
    std::wstring text = data.str();
    if (Load(document, text))
        if (pugi::xml_node found = document.find_node([&](const pugi::xml_node& n) {
                return std::string(n.name()) == "ControlData" && n.attribute("tag").value() == tag;
            }))
            value = FromControlData(found);
    value.id = parameterId;
    m_lastView = ShownView{std::move(text), value};
    return value;
}

std::wstring CConsoleControl::WaitForConsistency() {
    Check(m_checkResult, "IParameterAccess::ManageEditSession");
    const auto ended = [this]() -> std::optional<std::wstring> {
        for (const Notification& n : m_notifications) {
            if (n.id == kUploadEnded)
                return n.data;
            if (n.id == kIdentityCheckEnded && n.data != L"1")
                return L"identity check: " + n.data;
        }
        return std::nullopt;
    };
    if (!PumpUntil([&] { return ended().has_value(); }))
        throw ConsoleError(
            "no end of the consistency upload within " + std::to_string(m_timeout.count()) + " ms", E_FAIL);
    return *ended();
}

std::optional<MethodButton> CConsoleControl::FindMethod(const std::wstring& tagOrLabel) {
    std::set<unsigned long> views;
    for (const MenuEntry& menu : Menus())
        if (views.insert(menu.viewId).second)
            for (const MethodButton& button : MenuMethods(menu.viewId))
                if (button.tag == tagOrLabel || Lower(button.label) == Lower(tagOrLabel))
                    return button;
    return std::nullopt;
}

void CConsoleControl::Shown(MethodResult& result, const MethodPage& page) {
    result.pages.push_back(page);
    if (m_pageSink)
        m_pageSink(page);
}

MethodResult CConsoleControl::RunMethod(const std::wstring& tag, std::vector<std::wstring> answers,
                                        int cancelAfterPages) {
    MethodResult result;
#ifndef FRAMECONSOLE_HAS_METHODS
    (void)tag;
    (void)answers;
    (void)cancelAfterPages;
    throw ConsoleError("this build runs no device methods", E_NOTIMPL);
#else
    Access();
    if (!m_methods)
        throw ConsoleError("the DTM runs no device methods", E_NOINTERFACE);
    size_t seen = m_notifications.size();
    VARIANT_BOOL started = VARIANT_FALSE;
    Note(L"ExecuteMethod");
    Check(m_methods->ExecuteMethod(CComBSTR(ProgId()), CComBSTR(tag), &started),
          "IMethodInteraction::ExecuteMethod");
    if (started != VARIANT_TRUE)
        throw ConsoleError("the DTM did not start the method \"" + text::ToUtf8(tag) + "\"", E_FAIL);
    m_methodRunning = true;
    size_t nextAnswer = 0;
    for (;;) {
        if (!PumpUntil([&] { return m_notifications.size() > seen; })) {
            VARIANT_BOOL cancelled = VARIANT_FALSE;
            m_methods->CancelMethod(CComBSTR(ProgId()), &cancelled);
            throw ConsoleError("the method \"" + text::ToUtf8(tag) + "\" did not end within " +
                                   std::to_string(m_timeout.count()) + " ms",
                               E_FAIL);
        }
        const Notification n = m_notifications[seen++];
        if (n.id == kMethodEnded)
            break;
        if (n.id != kMethodPage || result.cancelled)
            continue;
        pugi::xml_document page;
        if (!Load(page, n.data))
            continue;
        MethodPage shown;
        for (pugi::xpath_node caption : page.select_nodes("//FdtCaptionControl/@label"))
            shown.text.push_back(text::FromUtf8(caption.attribute().value()));
        if (!shown.text.empty())
            shown.caption = shown.text.front();
        for (pugi::xpath_node label : page.select_nodes("/MethodPage/ControlData//@label"))
            shown.text.push_back(text::FromUtf8(label.attribute().value()));
        std::vector<std::pair<std::wstring, std::wstring>> buttons; // tag, label
        for (pugi::xpath_node button : page.select_nodes("//FdtButtonControl")) {
            buttons.emplace_back(Attr(button.node(), "tag"), Attr(button.node(), "label"));
            shown.buttons.push_back(buttons.back().first);
        }
        if (cancelAfterPages >= 0 && static_cast<int>(result.pages.size()) >= cancelAfterPages) {
            VARIANT_BOOL cancelled = VARIANT_FALSE;
            Note(L"CancelMethod");
            Check(m_methods->CancelMethod(CComBSTR(ProgId()), &cancelled),
                  "IMethodInteraction::CancelMethod");
            result.cancelled = true;
            Shown(result, shown);
            continue;
        }
        std::optional<std::wstring> given;
        if (nextAnswer < answers.size())
            given = answers[nextAnswer];
        const bool hasOk =
            std::any_of(buttons.begin(), buttons.end(), [](const auto& b) { return b.first == L"ok"; });
        // A page without an ok button (a delay) waits for nobody unless told.
        if (!given && !hasOk) {
            Shown(result, shown);
            continue;
        }
        pugi::xml_attribute clicked = page.select_node("//@clicked").attribute();
        std::wstring button = hasOk ? L"ok" : (clicked ? text::FromUtf8(clicked.value()) : L"");
        if (given) {
            ++nextAnswer;
            const auto named = std::find_if(buttons.begin(), buttons.end(), [&](const auto& b) {
                return Lower(b.first) == Lower(*given) || Lower(b.second) == Lower(*given);
            });
            if (named != buttons.end()) {
                button = named->first;
            } else if (pugi::xml_attribute v = page.select_node("//Value/@value").attribute()) {
                v.set_value(text::ToUtf8(*given).c_str());
            }
        }
        if (!clicked)
            clicked = page.child("MethodPage").child("Response").append_attribute("clicked");
        clicked.set_value(text::ToUtf8(button).c_str());
        shown.clicked = button;
        Shown(result, shown);
        VARIANT_BOOL taken = VARIANT_FALSE;
        Note(L"SetMethodResponse");
        Check(m_methods->SetMethodResponse(CComBSTR(Serialise(page)), &taken),
              "IMethodInteraction::SetMethodResponse");
    }
    m_methodRunning = false;
    return result;
#endif
}

void CConsoleControl::Close(bool apply) {
    if (!m_services)
        throw ConsoleError("the user interface is not open", E_UNEXPECTED);
    // The frame may release this control and the DTM's pointers from inside the close request.
    CComPtr<CConsoleControl> self(this);
    CComPtr<IDTMBaseServices> services = m_services;
    VARIANT_BOOL done = VARIANT_FALSE;
    if (m_access && m_mode == Mode::Offline) {
        if (apply && m_modified)
            m_access->ManageEditSession(static_cast<LONG>(m_mode), 2, CComBSTR(L""), &done);
        else if (!apply)
            m_access->ManageEditSession(static_cast<LONG>(m_mode), 3, CComBSTR(L""), &done);
        m_modified = false;
    }
    Note(L"CloseRequest");
    services->CloseRequest(CComBSTR(m_invokeId));
    // The DTM hands the request on from the frame thread's message loop.
    if (!PumpUntil([this] { return m_services == nullptr; }))
        throw ConsoleError("the frame did not close the user interface within " +
                               std::to_string(m_timeout.count()) + " ms",
                           E_FAIL);
}

#ifdef FRAMECONSOLE_HAS_HOST
namespace {

// The console's failures as the frame's commands take them: a failing HRESULT with the text.
template <class Work> HRESULT Answer(std::wstring& text, Work&& work) {
    try {
        return work();
    } catch (const ConsoleError& e) {
        text = text::FromUtf8(e.what());
        return FAILED(e.Result()) ? e.Result() : E_FAIL;
    } catch (const std::exception& e) {
        text = text::FromUtf8(e.what());
        return E_FAIL;
    }
}

std::wstring Joined(const std::vector<std::wstring>& lines) {
    std::wstring all;
    for (const std::wstring& line : lines)
        if (!line.empty())
            all += (all.empty() ? L"" : L"\n") + line;
    return all;
}

} // namespace

void CConsoleControl::Configure(const frameservices::UiHostSettings& settings) {
    m_host = settings;
    m_timeout = settings.timeout;
    m_interrupt = settings.interrupt;
    m_sink = [this](const Notification& n) {
        if (n.id == kUploadProgress && m_host.progress)
            m_host.progress(L"Upload", std::wcstol(n.data.c_str(), nullptr, 10), true);
        else if (n.id == kUploadEnded && m_host.progress)
            m_host.progress(L"Upload", 100, false);
    };
}

HRESULT CConsoleControl::GetMenus(std::vector<frameservices::UiMenu>& menus, std::wstring& text) {
    return Answer(text, [&] {
        menus.clear();
        for (const MenuEntry& menu : Menus())
            menus.push_back({std::to_wstring(menu.viewId), std::wstring(menu.depth * 2, L' ') + menu.label});
        return S_OK;
    });
}

HRESULT CConsoleControl::GetParameters(const std::wstring& menuId,
                                       std::vector<frameservices::UiParameter>& parameters,
                                       std::wstring& text) {
    return Answer(text, [&] {
        parameters.clear();
        unsigned long viewId = 0;
        bool known = false;
        for (const MenuEntry& menu : Menus())
            if (std::to_wstring(menu.viewId) == menuId || Lower(menu.label) == Lower(menuId)) {
                viewId = menu.viewId;
                known = true;
                break;
            }
        if (!known) {
            text = L"no menu \"" + menuId + L"\"";
            return E_INVALIDARG;
        }
        std::vector<ParameterValue> values = MenuParameters(viewId);
        if (m_mode == Mode::Online && !values.empty()) {
            std::vector<LONG> ids;
            for (const ParameterValue& v : values)
                ids.push_back(v.id);
            const std::vector<ParameterValue> read = Read(ids);
            for (size_t i = 0; i < values.size(); ++i) {
                values[i].value = read[i].value;
                values[i].available = read[i].available;
            }
        }
        for (const ParameterValue& v : values)
            parameters.push_back(
                {std::to_wstring(v.id), v.label, v.available ? v.value : L"(not available)", v.unit});
        return S_OK;
    });
}

HRESULT CConsoleControl::SetValue(const std::wstring& parameter, const std::wstring& value,
                                  std::wstring& text) {
    return Answer(text, [&] {
        const std::optional<ParameterValue> found = FindParameter(parameter);
        if (!found) {
            text = L"no parameter \"" + parameter + L"\"";
            return E_INVALIDARG;
        }
        const std::wstring refused = Set(found->id, value);
        if (!refused.empty()) {
            text = refused;
            return E_FAIL;
        }
        const std::wstring shown = ViewValue(found->id).value;
        text = found->label + L" = " + (m_mode == Mode::Online ? shown : value);
        return m_mode == Mode::Offline && shown == found->value ? S_FALSE : S_OK;
    });
}

HRESULT CConsoleControl::RunMethod(const std::wstring& name, const std::vector<std::wstring>& answers,
                                   std::wstring& text) {
    return Answer(text, [&] {
        const std::optional<MethodButton> button = FindMethod(name);
        if (!button) {
            text = L"no method \"" + name + L"\"";
            return E_INVALIDARG;
        }
        // The DTM's method buttons carry no label; the caption of the method's first page names it.
        std::wstring label = button->label;
        const auto name = [&] { return label.empty() ? button->tag : label; };
        int pages = 0;
        m_pageSink = [&](const MethodPage& page) {
            if (label.empty())
                label = page.caption;
            if (m_host.progress)
                m_host.progress(name(), std::min(99, 10 * ++pages), true);
            if (m_host.show)
                m_host.show(Joined(page.text) + (page.clicked.empty() ? L"" : L" [" + page.clicked + L"]"));
        };
        struct Reset {
            std::function<void(const MethodPage&)>& sink;
            ~Reset() { sink = nullptr; }
        } reset{m_pageSink};
        const MethodResult result = RunMethod(button->tag, answers);
        if (m_host.progress)
            m_host.progress(name(), 100, false);
        text = name() + (result.cancelled ? L": cancelled" : L": done");
        return S_OK;
    });
}

HRESULT CConsoleControl::Upload(std::wstring& text) {
    return Answer(text, [&] {
        if (m_mode != Mode::Online) {
            text = L"the offline user interface uploads nothing";
            return E_UNEXPECTED;
        }
        Access();
        // The DTM found the device checked and the data set consistent already.
        if (!m_checkStarted)
            return S_OK;
        const std::wstring result = WaitForConsistency();
        text = result == L"success" ? L"" : result;
        return result == L"success" ? S_OK : E_FAIL;
    });
}
#endif

} // namespace frameconsole
