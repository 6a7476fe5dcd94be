// A DTM double with the private interfaces of the user controls: two menus of three parameters, a
// data-set lock, reads and the identity check answered from a worker thread through the
// interface table, as the DTM's notification thread does. Calls are recorded in order.
#pragma once

#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/FdtFrameServices.h"
#include "platform/fdt/MethodInteraction.h"
#include "platform/fdt/UserControlInterfaces.h"
#include "platform/win32/Message.h"
#include "platform/win32/Sync.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace frameconsole::testing {

struct DoubleParameter {
    std::wstring label, unit;
    double value, min, max;
};

class CDtmDouble : public CComObjectBase<CDtmDouble, IDtm, IDtmActiveXInformation, IDTMBaseServices,
                                         IParameterAccess, IMethodInteraction> {
public:
    using Notices = std::vector<std::pair<LONG, std::wstring>>;

    CDtmDouble() : m_drained(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        m_parameters = {{101, {L"Lower range value", L"bar", 0, -10, 10}},
                        {102, {L"Upper range value", L"bar", 10, -10, 100}},
                        {103, {L"Damping", L"s", 0.5, 0, 60}}};
        m_device = m_parameters;
    }
    ~CDtmDouble() override {
        for (std::thread& t : m_workers)
            t.join();
        CloseHandle(m_drained);
    }

    // Pumps the calling apartment until every notification sent so far has been delivered.
    bool Drain() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_pending > 0) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (MsgWaitForMultipleObjects(1, &m_drained, FALSE, 1000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
            }
        }
        return true;
    }
    // Sends the notifications in order to the registered control from a thread of its own.
    void Send(Notices notices) {
        if (!m_cookie)
            return;
        ++m_pending;
        m_workers.emplace_back([this, cookie = m_cookie, notices = std::move(notices)] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            {
                CComPtr<IUpdateUI> ui;
                com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, __uuidof(IUpdateUI),
                                                                       reinterpret_cast<void**>(&ui));
                for (const auto& [id, text] : notices)
                    if (ui)
                        ui->UpdateUI(id, CComVariant(text));
            }
            CoUninitialize();
            --m_pending;
            SetEvent(m_drained);
        });
    }

    // IDtm: only what a user control's host needs.
    HRESULT Environment(BSTR, IFdtContainer* container, VARIANT_BOOL* r) override {
        m_container = container;
        return Yes(r);
    }
    HRESULT InitNew(BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT Config(BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT ReleaseCommunication(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrepareToDelete(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT GetFunctions(BSTR, BSTR* f) override { return Text(L"<FDT/>", f); }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* r) override { return Yes(r); }

    // IDtmActiveXInformation
    HRESULT GetActiveXGuid(BSTR, BSTR* id) override { return Text(L"", id); }
    HRESULT GetActiveXProgId(BSTR, BSTR* progId) override {
        Note(L"GetActiveXProgId");
        return Text(m_progId, progId);
    }

    // IDTMBaseServices
    // The frame's part: it closes the control from inside the request.
    HRESULT CloseRequest(BSTR invokeId) override {
        Note(L"CloseRequest " + Str(invokeId));
        if (m_frameCloses)
            m_frameCloses(Str(invokeId));
        return S_OK;
    }
    HRESULT GetText(BSTR key, BSTR* text) override { return Text(L"##" + Str(key), text); }
    HRESULT LockDataSet(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT UnlockDataSet(VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT GetVersionInfo(BSTR* v) override { return Text(L"", v); }
    HRESULT GetDTMInfo(BSTR* info) override {
        return Text(L"<DTMInfo state='" + m_state +
                        L"' dataSetState='allDataLoaded' tag='PT-1' name='Double' "
                        L"userLevel='planningEngineer' />",
                    info);
    }
    HRESULT GetItem(BSTR name, VARIANT* value) override {
        Note(L"GetItem " + Str(name));
        if (Str(name) == L"IsIdentityCheckNeeded" || Str(name) == L"IsConsistencyUploadNeeded") {
            value->vt = VT_BOOL;
            value->boolVal = m_checkNeeded ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT RegisterActiveXControl(BSTR key, BSTR invokeId, IUnknown* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override {
        Note(L"RegisterActiveXControl " + Str(key) + L" " + Str(invokeId) + (lock ? L" lock" : L" nolock"));
        CComPtr<IUpdateUI> ui;
        control->QueryInterface(__uuidof(IUpdateUI), reinterpret_cast<void**>(&ui));
        com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(ui, __uuidof(IUpdateUI), &m_cookie);
        m_cookies[Str(invokeId)] = m_cookie;
        *result = m_grantLock ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlock, VARIANT_BOOL* result) override {
        Note(L"UnregisterActiveXControl " + Str(invokeId) + (unlock ? L" unlock" : L" nounlock"));
        Drain();
        if (const auto it = m_cookies.find(Str(invokeId)); it != m_cookies.end()) {
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(it->second);
            if (m_cookie == it->second)
                m_cookie = 0;
            m_cookies.erase(it);
        }
        return Yes(result);
    }

    // IParameterAccess
    HRESULT GetLayoutDescription(BSTR progId, LONG store, BSTR* layout) override {
        Note(L"GetLayoutDescription " + Str(progId) + L" " + std::to_wstring(store));
        return Text(
            L"<UILayoutDescription><NavigationArea><Entry label='Device' assignedApplicationViewId='1' "
            L"tag='RootItem'><Entry label='Range' assignedApplicationViewId='2' tag='range'/></Entry>"
            L"</NavigationArea><ApplicationArea/></UILayoutDescription>",
            layout);
    }
    HRESULT GetMenuViewData(BSTR, LONG, LONG, BSTR* data) override { return Text(L"", data); }
    HRESULT GetViewData(LONG store, BSTR request, BSTR* data) override {
        Note(L"GetViewData " + std::to_wstring(store) + L" " + Str(request));
        std::wstring text = L"<ViewData>";
        for (const auto& [id, p] : Store(store))
            if (Str(request).find(L"tag=\"" + std::to_wstring(id) + L"\"") != std::wstring::npos)
                text += L"<ControlData tag='" + std::to_wstring(id) + L"' parameterID='" +
                        std::to_wstring(id) + L"' label='" + p.label + L"' unit='" + p.unit + L"' value='" +
                        Number(p.value) + L"'/>";
        return Text(text + L"</ViewData>", data);
    }
    HRESULT GetParameterDescription(LONG store, LONG id, LONG* type, BSTR* data) override {
        *type = 0;
        const DoubleParameter& p = Store(store).at(id);
        return Text(L"<ControlData tag='" + std::to_wstring(id) + L"' label='" + p.label + L"' value='" +
                        Number(p.value) + L"'/>",
                    data);
    }
    HRESULT SetEngineeringValue(LONG store, LONG id, BSTR value, BSTR* result) override {
        Note(L"SetEngineeringValue " + std::to_wstring(store) + L" " + std::to_wstring(id) + L" " +
             Str(value));
        DoubleParameter& p = (store == 1 ? m_edited : m_online)[id];
        const DoubleParameter& limits = m_parameters.at(id);
        p = limits;
        const double v = std::wcstod(Str(value).c_str(), nullptr);
        if (v < limits.min || v > limits.max)
            return Text(L"Value out of range [" + Number(limits.min) + L", " + Number(limits.max) + L"]",
                        result);
        p.value = v;
        return Text(L"", result);
    }
    HRESULT ExecutePreEditAction(LONG mode, BSTR progId, LONG id, VARIANT_BOOL, VARIANT_BOOL* r) override {
        Note(L"ExecutePreEditAction " + std::to_wstring(mode) + L" " + Str(progId) + L" " +
             std::to_wstring(id));
        m_online[id] = m_device.at(id);
        Send({{100, std::to_wstring(id)}});
        return Yes(r);
    }
    HRESULT ExecutePostEditAction(LONG mode, BSTR progId, LONG id, VARIANT_BOOL, VARIANT_BOOL* r) override {
        Note(L"ExecutePostEditAction " + std::to_wstring(mode) + L" " + Str(progId) + L" " +
             std::to_wstring(id));
        m_device[id] = m_online.at(id);
        return Yes(r);
    }
    HRESULT CancelPreEditAction(BSTR, VARIANT_BOOL, VARIANT_BOOL* r) override {
        Note(L"CancelPreEditAction");
        return Yes(r);
    }
    HRESULT CancelPostEditAction(BSTR, VARIANT_BOOL, VARIANT_BOOL* r) override { return Yes(r); }
    HRESULT ManageEditSession(LONG mode, LONG action, BSTR key, VARIANT_BOOL* r) override {
        Note(L"ManageEditSession " + std::to_wstring(mode) + L" " + std::to_wstring(action) +
             (Str(key).empty() ? L"" : L" " + Str(key)));
        if (mode == 1 && action == 2)
            for (const auto& [id, p] : m_edited)
                m_parameters[id] = p;
        if (mode == 1 && action >= 2)
            m_edited.clear();
        if (mode == 2 && action == 0)
            Send(m_consistency);
        return Yes(r);
    }
    HRESULT GetFunctionId(BSTR, LONG*) override { return S_OK; }
    HRESULT GetMenuLayoutDescription(BSTR progId, LONG store, LONG menu, BSTR* layout) override {
        Note(L"GetMenuLayoutDescription " + Str(progId) + L" " + std::to_wstring(store) + L" " +
             std::to_wstring(menu));
        std::wstring controls = menu == 1
                                    ? L"<FdtCaptionControl label='Device'/><FdtNumericControl tag='103' "
                                      L"label='Damping'/>"
                                    : L"<FdtNumericControl tag='101' label='Lower range value'/>"
                                      L"<FdtNumericControl tag='102' label='Upper range value'/>"
                                      // As the DTM writes a method button: without a label.
                                      L"<FdtButtonControl tag='zero_trim' actionId='20018'/>";
        return Text(L"<UILayoutDescription><NavigationArea/><ApplicationArea><GenericView viewId='" +
                        std::to_wstring(menu) + L"'>" + controls +
                        L"</GenericView></ApplicationArea>"
                        L"</UILayoutDescription>",
                    layout);
    }

    // IMethodInteraction: the method's pages one after the other, each sent when the last was answered.
    HRESULT ExecuteMethod(BSTR caller, BSTR name, VARIANT_BOOL* started) override {
        Note(L"ExecuteMethod " + Str(caller) + L" " + Str(name));
        m_page = 0;
        SendPage();
        return Yes(started);
    }
    HRESULT CancelMethod(BSTR caller, VARIANT_BOOL* cancelled) override {
        Note(L"CancelMethod " + Str(caller));
        Send({{5001, L""}});
        return Yes(cancelled);
    }
    HRESULT SetMethodResponse(BSTR response, VARIANT_BOOL* taken) override {
        m_responses.push_back(Str(response));
        ++m_page;
        SendPage();
        return Yes(taken);
    }
    void SendPage() {
        if (m_page < m_pages.size())
            Send({{5000, m_pages[m_page]}});
        else
            Send({{5001, L""}});
    }

    std::vector<std::wstring> Calls() const { return m_calls; }
    bool Called(const std::wstring& call) const {
        for (const std::wstring& c : m_calls)
            if (c == call)
                return true;
        return false;
    }
    std::map<LONG, DoubleParameter>& Store(LONG store) {
        return store == 1 ? (m_edited.empty() ? m_parameters : m_edited) : m_online;
    }

    std::wstring m_progId;
    std::wstring m_state = L"Configured";
    bool m_grantLock = true;
    bool m_checkNeeded = true;
    Notices m_consistency = {{150, L""}, {151, L"1"}, {141, L""}, {140, L"50"}, {142, L"success"}};
    std::map<LONG, DoubleParameter> m_parameters, m_edited, m_online, m_device;
    std::vector<std::wstring> m_pages, m_responses;
    size_t m_page = 0;
    CComPtr<IFdtContainer> m_container;
    std::function<void(const std::wstring& invokeId)> m_frameCloses;

private:
    static std::wstring Str(BSTR s) { return s ? std::wstring(s) : std::wstring(); }
    static std::wstring Number(double v) {
        std::wstring t = std::to_wstring(v);
        t.erase(t.find_last_not_of(L'0') + 1);
        if (!t.empty() && t.back() == L'.')
            t.pop_back();
        return t;
    }
    static HRESULT Yes(VARIANT_BOOL* r) {
        if (r)
            *r = VARIANT_TRUE;
        return S_OK;
    }
    static HRESULT Text(const std::wstring& value, BSTR* out) {
        *out = SysAllocString(value.c_str());
        return S_OK;
    }
    void Note(std::wstring call) { m_calls.push_back(std::move(call)); }

    std::vector<std::wstring> m_calls;
    std::vector<std::thread> m_workers;
    std::atomic<int> m_pending{0};
    HANDLE m_drained;
    DWORD m_cookie = 0; // of the control registered last: the one notified
    std::map<std::wstring, DWORD> m_cookies;
};

} // namespace frameconsole::testing
