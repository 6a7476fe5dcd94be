// Doubles of a DTM and of its console control for the frame's tests: every call recorded, the
// release events sent from a worker thread through the interface table as a DTM sends them.
#pragma once

#include "frame/services/UserInterfaceHost.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/com/Memory.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/win32/Registry.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace frametest {

inline constexpr CLSID kDoubleClsid = DTM_GUID("{5D2A7E10-3C44-4B8E-9E51-0A6C2B7F4D11}");
inline constexpr CLSID kNoDtmClsid = DTM_GUID("{5D2A7E10-3C44-4B8E-9E51-0A6C2B7F4D12}");

inline const wchar_t* const kInformation =
    L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<DtmInfo><DtmDeviceTypes>"
    L"<fdt:DtmDeviceType><fdt:VersionInformation name='PT 100'/></fdt:DtmDeviceType>"
    L"<fdt:DtmDeviceType><fdt:VersionInformation name='PT 200'/></fdt:DtmDeviceType>"
    L"</DtmDeviceTypes></DtmInfo></FDT>";

// What a frame sees of a DTM: every call recorded; the release events come from a worker thread
// through the interface table, as a DTM sends them.
class CDtmDouble : public CComObjectBase<CDtmDouble, IDtm, IDtm2, IPersistStreamInit, IDtmInformation,
                                         IDtmParameter, IDtmActiveXInformation> {
public:
    static inline std::vector<std::wstring> calls;
    static inline std::vector<std::uint8_t> loaded;
    static inline std::map<std::wstring, bool> refuse;     // by call name
    static inline std::map<std::wstring, int> refuseTimes; // by call name: the next n calls
    static inline bool signalRelease = true;
    // The data set changes at the release, and the DTM asks the frame to save it.
    static inline bool saveAtRelease = false;
    static inline std::wstring consoleProgId = L"Missing.Console";
    static inline std::wstring parameters =
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='PT-1'/></FDT>";

    ~CDtmDouble() override {
        if (m_worker.joinable())
            m_worker.join();
    }
    HRESULT Environment(BSTR tag, IFdtContainer* container, VARIANT_BOOL* r) override {
        m_container = container;
        return Answer(L"Environment(" + std::wstring(tag) + L")", r);
    }
    HRESULT Environment2(BSTR tag, IFdtContainer* container, BSTR version, VARIANT_BOOL* r) override {
        m_container = container;
        return Answer(L"Environment2(" + std::wstring(tag) + L", " + version + L")", r);
    }
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* r) override {
        return Answer(L"InitNew(" + std::wstring(deviceType) + L")", r);
    }
    HRESULT Config(BSTR user, VARIANT_BOOL* r) override {
        if (refuse[L"Config"] && m_container) {
            CComPtr<IDtmEvents> events;
            m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
            events->OnErrorMessage(nullptr, CComBSTR(L"Permission not granted"));
        }
        return Answer(L"Config(" + std::wstring(user) + L")", r);
    }
    HRESULT SetCommunication(IFdtCommunication*, VARIANT_BOOL* r) override {
        return Answer(L"SetCommunication", r);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override {
        if (saveAtRelease && m_container) {
            Change("9", "9");
            VARIANT_BOOL accepted = VARIANT_FALSE;
            m_container->SaveRequest(nullptr, &accepted);
            calls.push_back(accepted ? L"SaveRequest accepted" : L"SaveRequest refused");
        }
        if (signalRelease)
            SignalFromWorker(&IDtmEvents::OnPreparedToRelease);
        return Answer(L"PrepareToRelease", r);
    }
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* r) override {
        const HRESULT hr = Answer(L"PrepareToReleaseCommunication", r);
        if (*r)
            SignalFromWorker(&IDtmEvents::OnPreparedToReleaseCommunication);
        return hr;
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* r) override { return Answer(L"ReleaseCommunication", r); }
    HRESULT PrepareToDelete(VARIANT_BOOL* r) override { return Answer(L"PrepareToDelete", r); }
    HRESULT SetLanguage(LONG, VARIANT_BOOL* r) override { return Answer(L"SetLanguage", r); }
    HRESULT GetFunctions(BSTR, BSTR* f) override {
        *f = SysAllocString(
            L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
            L"<StandardFunctions><StandardFunction functionId='2'><appId:ApplicationId "
            L"applicationId='fdtOfflineParameterize'/></StandardFunction><StandardFunction functionId='3'>"
            L"<Status enabled='0'/><appId:ApplicationId applicationId='fdtOnlineParameterize'/>"
            L"</StandardFunction></StandardFunctions></FDT>");
        return S_OK;
    }
    HRESULT InvokeFunctionRequest(BSTR, BSTR, VARIANT_BOOL* r) override { return Answer(L"Invoke", r); }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL, VARIANT_BOOL* r) override { return Answer(L"Private", r); }
    HRESULT SetSystemGuiLabel(BSTR, VARIANT_BOOL* r) override { return Answer(L"Label", r); }
    HRESULT GetClassID(CLSID* id) override {
        *id = kDoubleClsid;
        return S_OK;
    }
    HRESULT IsDirty() override { return m_dirty ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override {
        calls.push_back(L"Load");
        loaded.clear();
        std::uint8_t byte = 0;
        ULONG read = 0;
        while (SUCCEEDED(stream->Read(&byte, 1, &read)) && read == 1)
            loaded.push_back(byte);
        m_bytes = loaded;
        values.clear();
        std::string text(loaded.begin(), loaded.end());
        for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            if (const auto equals = text.find('=', at); equals < end)
                values[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clear) override {
        calls.push_back(clear ? L"Save(clear)" : L"Save");
        if (clear)
            m_dirty = false;
        ULONG written = 0;
        return stream->Write(m_bytes.data(), static_cast<ULONG>(m_bytes.size()), &written);
    }
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override {
        calls.push_back(L"IPersistStreamInit::InitNew");
        m_bytes = {1, 2, 3};
        return S_OK;
    }
    HRESULT GetInformation(BSTR* information) override {
        *information = SysAllocString(kInformation);
        return S_OK;
    }
    HRESULT GetParameters(BSTR, BSTR* document) override {
        *document = SysAllocString(parameters.c_str());
        return S_OK;
    }
    HRESULT SetParameters(BSTR, BSTR document, VARIANT_BOOL* r) override {
        m_dirty = true;
        return Answer(L"SetParameters(" + std::wstring(document) + L")", r);
    }
    HRESULT GetActiveXGuid(BSTR, BSTR* id) override {
        *id = SysAllocString(L"");
        return S_OK;
    }
    HRESULT GetActiveXProgId(BSTR, BSTR* progId) override {
        *progId = SysAllocString(consoleProgId.c_str());
        return S_OK;
    }
    // The data set as the user interface changes it: "id=value" lines.
    // A committed change: the data set changes and the DTM asks the frame to save it.
    void Commit(const std::string& id, const std::string& value) {
        Change(id, value);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        if (m_container)
            m_container->SaveRequest(nullptr, &accepted);
    }
    void Change(const std::string& id, const std::string& value) {
        values[id] = value;
        std::string text;
        for (const auto& [k, v] : values)
            text += k + "=" + v + "\n";
        m_bytes.assign(text.begin(), text.end());
        m_dirty = true;
    }
    std::map<std::string, std::string> values;

    void* QueryInterfaceExtra(REFIID riid) {
        if (riid == __uuidof(IPersist))
            return static_cast<IPersist*>(static_cast<IPersistStreamInit*>(this));
        return riid == __uuidof(IDispatch) ? static_cast<IDispatch*>(static_cast<IDtm*>(this)) : nullptr;
    }

private:
    HRESULT Answer(std::wstring call, VARIANT_BOOL* r) {
        const std::wstring name = call.substr(0, call.find(L'('));
        calls.push_back(std::move(call));
        const bool refused = refuse[name] || refuseTimes[name]-- > 0;
        if (refused && name == L"PrepareToReleaseCommunication" && m_container) {
            CComPtr<IDtmEvents> events;
            m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
            events->OnErrorMessage(nullptr, CComBSTR(L"The method cannot be cancelled now"));
        }
        *r = refused ? VARIANT_FALSE : VARIANT_TRUE;
        return S_OK;
    }
    void SignalFromWorker(HRESULT (IDtmEvents::*event)(BSTR)) {
        CComPtr<IDtmEvents> events;
        m_container->QueryInterface(__uuidof(IDtmEvents), reinterpret_cast<void**>(&events));
        DWORD cookie = 0;
        com::GetGlobalInterfaceTable()->RegisterInterfaceInGlobal(events, __uuidof(IDtmEvents), &cookie);
        if (m_worker.joinable())
            m_worker.join();
        m_worker = std::thread([cookie, event] {
            CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            CComPtr<IDtmEvents> proxy;
            com::GetGlobalInterfaceTable()->GetInterfaceFromGlobal(cookie, __uuidof(IDtmEvents),
                                                                   reinterpret_cast<void**>(&proxy));
            if (proxy)
                ((*proxy).*event)(nullptr);
            proxy = nullptr;
            com::GetGlobalInterfaceTable()->RevokeInterfaceFromGlobal(cookie);
            CoUninitialize();
        });
    }

    CComPtr<IFdtContainer> m_container;
    std::vector<std::uint8_t> m_bytes;
    bool m_dirty = false;
    std::thread m_worker;
};

// The console control as the frame sees it: Init's arguments and its release.
// The console control as the frame sees it: Init's arguments and its release; a data set of
// "id=value" pairs edited in the DTM double, parameter "5" ranging from 0 to 100, the device's
// values apart.
class CControlDouble : public CComObjectBase<CControlDouble, IDtmActiveXControl, IUserInterfaceHost> {
public:
    static inline std::vector<std::wstring> calls;
    static inline std::map<std::string, std::string> device;
    static inline bool foreignDevice = false;

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* r) override {
        calls.push_back(L"Init(" + std::wstring(invokeId) + L", " + functionCall +
                        (dtm ? L", dtm)" : L", null)"));
        m_dtm = static_cast<CDtmDouble*>(dtm);
        m_online = std::wstring(functionCall).find(L"functionId=\"3\"") != std::wstring::npos;
        *r = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* r) override {
        calls.push_back(L"PrepareToRelease");
        *r = VARIANT_TRUE;
        return S_OK;
    }
    void Configure(const frameservices::UiHostSettings&) override {}
    HRESULT GetMenus(std::vector<frameservices::UiMenu>& menus, std::wstring&) override {
        menus = {{L"100", L"Device"}};
        return S_OK;
    }
    HRESULT GetParameters(const std::wstring& menu, std::vector<frameservices::UiParameter>& rows,
                          std::wstring& text) override {
        if (menu != L"100") {
            text = L"no menu " + menu;
            return E_INVALIDARG;
        }
        for (const auto& [id, value] : m_online ? device : m_dtm->values)
            rows.push_back(
                {text::FromUtf8(id), L"Label " + text::FromUtf8(id), text::FromUtf8(value), L"kPa"});
        return S_OK;
    }
    HRESULT SetValue(const std::wstring& parameter, const std::wstring& value, std::wstring& text) override {
        calls.push_back(L"SetValue(" + parameter + L", " + value + L")");
        if (parameter == L"5" && (value.empty() || std::stod(value) > 100)) {
            text = L"The value is out of range (0 .. 100)";
            return E_INVALIDARG;
        }
        if (m_online)
            device[text::ToUtf8(parameter)] = text::ToUtf8(value);
        else
            m_dtm->Commit(text::ToUtf8(parameter), text::ToUtf8(value));
        text = m_online ? L"written to the device" : L"committed";
        return S_OK;
    }
    HRESULT RunMethod(const std::wstring& name, const std::vector<std::wstring>& answers,
                      std::wstring& text) override {
        std::wstring call = L"RunMethod(" + name;
        for (const std::wstring& answer : answers)
            call += L", " + answer;
        calls.push_back(call + L")");
        text = name + L" ended";
        return S_OK;
    }
    HRESULT Upload(std::wstring& text) override {
        calls.push_back(L"Upload");
        if (foreignDevice) {
            text = L"The connected device is not supported; the communication was stopped";
            return E_FAIL;
        }
        text = L"upload success";
        return S_OK;
    }

private:
    CComPtr<CDtmDouble> m_dtm;
    bool m_online = false;
};

inline void AddCategory(REFCLSID clsid) {
    LPOLESTR text = nullptr;
    StringFromCLSID(clsid, &text);
    const std::wstring key =
        L"CLSID\\" + std::wstring(text) + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}";
    CoTaskMemFree(text);
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

} // namespace frametest
