#include "platform/com/ErrorInfo.h"

#include <mutex>
#include <string>

namespace {
// The object CreateErrorInfo makes. Written once by its creator, then read from any thread.
class CErrorInfo : public CComObjectBase<CErrorInfo, IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* pGUID) override {
        if (!pGUID)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *pGUID = m_guid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* out) override { return text(m_source, out); }
    HRESULT GetDescription(BSTR* out) override { return text(m_description, out); }
    HRESULT GetHelpFile(BSTR* out) override { return text(m_helpFile, out); }
    HRESULT GetHelpContext(DWORD* out) override {
        if (!out)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *out = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID rguid) override {
        std::lock_guard lock(m_mutex);
        m_guid = rguid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR s) override { return set(m_source, s); }
    HRESULT SetDescription(LPOLESTR s) override { return set(m_description, s); }
    HRESULT SetHelpFile(LPOLESTR s) override { return set(m_helpFile, s); }
    HRESULT SetHelpContext(DWORD context) override {
        std::lock_guard lock(m_mutex);
        m_helpContext = context;
        return S_OK;
    }

private:
    HRESULT text(const std::wstring& value, BSTR* out) {
        if (!out)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        *out = com::AllocBstr(value);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT set(std::wstring& member, LPOLESTR s) {
        std::lock_guard lock(m_mutex);
        member = s ? s : L"";
        return S_OK;
    }

    std::mutex m_mutex;
    GUID m_guid = GUID_NULL;
    std::wstring m_source;
    std::wstring m_description;
    std::wstring m_helpFile;
    DWORD m_helpContext = 0;
};

CComPtr<IErrorInfo>& threadSlot() {
    thread_local CComPtr<IErrorInfo> slot;
    return slot;
}
} // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo) {
    if (!pperrinfo)
        return E_INVALIDARG;
    CComPtr<CErrorInfo> info = CErrorInfo::Create();
    *pperrinfo = static_cast<ICreateErrorInfo*>(info.Detach());
    return S_OK;
}

HRESULT SetErrorInfo(DWORD dwReserved, IErrorInfo* perrinfo) {
    if (dwReserved != 0)
        return E_INVALIDARG;
    // Released after the slot holds the new one: the old object's destructor may set error info.
    CComPtr<IErrorInfo> old = std::move(threadSlot());
    threadSlot() = perrinfo;
    return S_OK;
}

HRESULT GetErrorInfo(DWORD dwReserved, IErrorInfo** pperrinfo) {
    if (dwReserved != 0)
        return E_INVALIDARG;
    if (!pperrinfo)
        return E_INVALIDARG;
    *pperrinfo = threadSlot().Detach();
    return *pperrinfo ? S_OK : S_FALSE;
}
