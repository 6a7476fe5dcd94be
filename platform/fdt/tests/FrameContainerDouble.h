// The frame application's container as the DTM's tests need it: every frame interface a DTM asks
// of its container, each one missable, each answer scriptable, each call recorded with its
// arguments and the thread it ran on. The double lives on a frame thread of its own
// (CFrameContainerThread), so calls from the DTM's workers arrive there through the proxies.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/tests/ApartmentThread.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/fdt/FdtFrameServices.h"

#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CFrameContainerDouble : public CComObjectBase<CFrameContainerDouble, IFdtContainer, IDtmEvents,
                                                    IDtmEvents2, IDtmAuditTrailEvents, IDtmScanEvents,
                                                    IFdtExplorer, IFdtTopology, IFdtActiveX, IFdtDialog> {
public:
    // One call as the frame saw it; a null text argument is recorded as "<null>".
    struct Call {
        std::wstring method;
        std::vector<std::wstring> args;
        DWORD thread = 0;
    };
    // What a method answers: its HRESULT, its VARIANT_BOOL or text out value. A hold event makes
    // the method wait for it first (on the frame thread, like a frame showing a dialog).
    struct Answer {
        HRESULT hr = S_OK;
        VARIANT_BOOL flag = VARIANT_TRUE;
        std::wstring text{};
        HANDLE hold = nullptr;
    };

    // Set up before the DTM first asks for the interface: proxies keep what they were given.
    void Miss(REFIID iid) { FailQuery(iid, E_NOINTERFACE); }
    void FailQuery(REFIID iid, HRESULT hr) {
        std::lock_guard guard(m_lock);
        m_queryFailures.emplace_back(iid, hr);
    }
    void Script(const std::wstring& method, Answer answer) {
        std::lock_guard guard(m_lock);
        m_answers[method] = answer;
    }
    // The DTM object that IFdtTopology::GetDtmForSystemTag hands out for a system tag; an unknown
    // tag answers E_INVALIDARG (unless scripted otherwise).
    void AddDtm(const std::wstring& systemTag, IUnknown* dtm) {
        std::lock_guard guard(m_lock);
        m_dtms[systemTag] = dtm;
    }

    // The event is set after each call of the method has been recorded.
    void SignalOn(const std::wstring& method, HANDLE event) {
        std::lock_guard guard(m_lock);
        m_signals[method] = event;
    }

    std::vector<Call> Calls() {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    // "Method arg1 arg2 ...", one line per call.
    std::vector<std::wstring> Lines() {
        std::vector<std::wstring> lines;
        for (const Call& call : Calls()) {
            std::wstring line = call.method;
            for (const std::wstring& arg : call.args)
                line += L" " + arg;
            lines.push_back(line);
        }
        return lines;
    }
    void Clear() {
        std::lock_guard guard(m_lock);
        m_calls.clear();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        {
            std::lock_guard guard(m_lock);
            for (const auto& [iid, hr] : m_queryFailures)
                if (iid == riid) {
                    if (ppv)
                        *ppv = nullptr;
                    return hr;
                }
        }
        return CComObjectBase::QueryInterface(riid, ppv);
    }

    // IFdtContainer
    HRESULT GetXMLSchemaPath(BSTR tag, BSTR* path) override { return Text(L"GetXMLSchemaPath", {tag}, path); }
    HRESULT SaveRequest(BSTR tag, VARIANT_BOOL* accepted) override {
        return Flag(L"SaveRequest", {tag}, accepted);
    }
    HRESULT LockDataSet(BSTR tag, VARIANT_BOOL* locked) override {
        return Flag(L"LockDataSet", {tag}, locked);
    }
    HRESULT UnlockDataSet(BSTR tag, VARIANT_BOOL* unlocked) override {
        return Flag(L"UnlockDataSet", {tag}, unlocked);
    }
    // IDtmEvents
    HRESULT OnParameterChanged(BSTR tag, BSTR parameters) override {
        return Plain(L"OnParameterChanged", {tag, parameters});
    }
    HRESULT OnErrorMessage(BSTR tag, BSTR message) override {
        return Plain(L"OnErrorMessage", {tag, message});
    }
    HRESULT OnProgress(BSTR tag, BSTR title, SHORT percent, VARIANT_BOOL show) override {
        return Record(L"OnProgress", {Arg(tag), Arg(title), std::to_wstring(percent), Arg(show)}).hr;
    }
    HRESULT OnUploadFinished(BSTR id, VARIANT_BOOL ok) override {
        return Record(L"OnUploadFinished", {Arg(id), Arg(ok)}).hr;
    }
    HRESULT OnDownloadFinished(BSTR id, VARIANT_BOOL ok) override {
        return Record(L"OnDownloadFinished", {Arg(id), Arg(ok)}).hr;
    }
    HRESULT OnApplicationClosed(BSTR id) override { return Plain(L"OnApplicationClosed", {id}); }
    HRESULT OnFunctionChanged(BSTR tag) override { return Plain(L"OnFunctionChanged", {tag}); }
    HRESULT OnPrint(BSTR tag, BSTR functionCall) override { return Plain(L"OnPrint", {tag, functionCall}); }
    HRESULT OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override {
        return Record(L"OnOnlineStateChanged", {Arg(tag), Arg(online)}).hr;
    }
    HRESULT OnPreparedToRelease(BSTR tag) override { return Plain(L"OnPreparedToRelease", {tag}); }
    HRESULT OnPreparedToReleaseCommunication(BSTR tag) override {
        return Plain(L"OnPreparedToReleaseCommunication", {tag});
    }
    HRESULT OnInvokedFunctionFinished(BSTR id, VARIANT_BOOL ok) override {
        return Record(L"OnInvokedFunctionFinished", {Arg(id), Arg(ok)}).hr;
    }
    HRESULT OnScanResponse(BSTR id, BSTR response) override {
        return Plain(L"OnScanResponse", {id, response});
    }
    // IDtmScanEvents
    HRESULT OnScanResult(BSTR id, BSTR response) override { return Plain(L"OnScanResult", {id, response}); }
    // IDtmEvents2
    HRESULT OnStateChanged(BSTR tag, BSTR transition) override {
        return Plain(L"OnStateChanged", {tag, transition});
    }
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR tag, VARIANT_BOOL* result) override {
        return Flag(L"OnStartTransaction", {tag}, result);
    }
    HRESULT OnAuditTrailEvent(BSTR tag, BSTR event) override {
        return Plain(L"OnAuditTrailEvent", {tag, event});
    }
    HRESULT OnEndTransaction(BSTR tag, VARIANT_BOOL* result) override {
        return Flag(L"OnEndTransaction", {tag}, result);
    }
    // IFdtExplorer
    HRESULT ExplorerMethod1(BSTR a, BSTR b) override { return Plain(L"ExplorerMethod1", {a, b}); }
    HRESULT ExplorerMethod2(BSTR a, BSTR b) override { return Plain(L"ExplorerMethod2", {a, b}); }
    HRESULT ExplorerMethod3(BSTR a, BSTR b) override { return Plain(L"ExplorerMethod3", {a, b}); }
    HRESULT ExplorerMethod4(BSTR a, BSTR b) override { return Plain(L"ExplorerMethod4", {a, b}); }
    // IFdtTopology
    HRESULT GetChildNodes(BSTR tag, BSTR path, BSTR* nodes) override {
        return Text(L"GetChildNodes", {tag, path}, nodes);
    }
    HRESULT GetDtmForSystemTag(BSTR tag, IUnknown** dtm) override {
        CComPtr<IUnknown> found;
        bool scripted = false;
        {
            std::lock_guard guard(m_lock);
            auto it = m_dtms.find(Arg(tag));
            if (it != m_dtms.end())
                found = it->second;
            scripted = m_answers.count(L"GetDtmForSystemTag") != 0;
        }
        Answer answer = Record(L"GetDtmForSystemTag", {Arg(tag)});
        *dtm = nullptr;
        if (!scripted && !found)
            return E_INVALIDARG;
        if (SUCCEEDED(answer.hr) && found)
            *dtm = found.Detach();
        return answer.hr;
    }
    HRESULT ReleaseDtmForSystemTag(BSTR tag, VARIANT_BOOL* released) override {
        return Flag(L"ReleaseDtmForSystemTag", {tag}, released);
    }
    HRESULT CreateChild(BSTR child, BSTR path, BSTR* tag) override {
        return Text(L"CreateChild", {child, path}, tag);
    }
    HRESULT DeleteChild(BSTR tag, BSTR path, VARIANT_BOOL* deleted) override {
        return Flag(L"DeleteChild", {tag, path}, deleted);
    }
    // IFdtActiveX
    HRESULT OpenActiveXControlRequest(BSTR tag, BSTR functionCall, VARIANT_BOOL* result) override {
        return Flag(L"OpenActiveXControlRequest", {tag, functionCall}, result);
    }
    HRESULT CloseActiveXControlRequest(BSTR id, VARIANT_BOOL* result) override {
        return Flag(L"CloseActiveXControlRequest", {id}, result);
    }
    // IFdtDialog
    HRESULT UserDialog(BSTR tag, BSTR message, BSTR* answer) override {
        return Text(L"UserDialog", {tag, message}, answer);
    }

private:
    static std::wstring Arg(BSTR text) { return text ? std::wstring(text) : std::wstring(L"<null>"); }
    static std::wstring Arg(VARIANT_BOOL flag) {
        return flag == VARIANT_TRUE    ? L"VARIANT_TRUE"
               : flag == VARIANT_FALSE ? L"VARIANT_FALSE"
                                       : std::to_wstring(flag);
    }

    Answer Record(const std::wstring& method, std::vector<std::wstring> args) {
        Answer answer;
        HANDLE signal = nullptr;
        {
            std::lock_guard guard(m_lock);
            m_calls.push_back({method, std::move(args), GetCurrentThreadId()});
            auto it = m_answers.find(method);
            if (it != m_answers.end())
                answer = it->second;
            auto signalled = m_signals.find(method);
            if (signalled != m_signals.end())
                signal = signalled->second;
        }
        if (signal)
            SetEvent(signal);
        if (answer.hold)
            WaitForSingleObject(answer.hold, CApartmentThread::kTimeoutMs);
        return answer;
    }
    HRESULT Plain(const std::wstring& method, std::initializer_list<BSTR> args) {
        return Record(method, Args(args)).hr;
    }
    HRESULT Flag(const std::wstring& method, std::initializer_list<BSTR> args, VARIANT_BOOL* out) {
        Answer answer = Record(method, Args(args));
        *out = answer.flag;
        return answer.hr;
    }
    HRESULT Text(const std::wstring& method, std::initializer_list<BSTR> args, BSTR* out) {
        Answer answer = Record(method, Args(args));
        *out = SysAllocString(answer.text.c_str());
        return answer.hr;
    }
    static std::vector<std::wstring> Args(std::initializer_list<BSTR> args) {
        std::vector<std::wstring> texts;
        for (BSTR arg : args)
            texts.push_back(Arg(arg));
        return texts;
    }

    std::mutex m_lock;
    std::vector<Call> m_calls;
    std::map<std::wstring, Answer> m_answers;
    std::map<std::wstring, HANDLE> m_signals;
    std::vector<std::pair<IID, HRESULT>> m_queryFailures;
    std::map<std::wstring, CComPtr<IUnknown>> m_dtms;
};

// The frame application's apartment thread with its container double. Container() is the raw
// pointer, for work run on this thread (the frame hands it to the DTM there); Double() is for the
// test's scripting and reading from any thread.
class CFrameContainerThread : public CApartmentThread {
public:
    CFrameContainerThread() {
        Run([this] { m_container = MakeComObject<CFrameContainerDouble>(); });
    }
    ~CFrameContainerThread() override {
        Run([this] { m_container.Release(); });
    }

    CFrameContainerDouble& Double() { return *m_container; }
    IFdtContainer* Container() { return m_container; }

private:
    CComPtr<CFrameContainerDouble> m_container;
};
