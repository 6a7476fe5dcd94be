#include "common/GIT.h"

#include "common/AutoLock.h"
#include "common/BaseException.h"
#include "platform/com/Activation.h"
#include "platform/com/ComUtil.h"

namespace {

HRESULT CreateStandardTable(IGlobalInterfaceTable** table) {
    *table = nullptr;
    CComPtr<IUnknown> unknown;
    HRESULT hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown));
    if (FAILED(hr))
        return hr;
    hr = OleRun(unknown);
    if (FAILED(hr))
        return hr;
    return unknown->QueryInterface(IID_IGlobalInterfaceTable, reinterpret_cast<void**>(table));
}

} // namespace

CGIT::CGIT() : CGIT(&CreateStandardTable) {}

CGIT::CGIT(TableFactory factory) : m_factory(factory) {
    IGlobalInterfaceTable* table = nullptr;
    if (m_factory && SUCCEEDED(m_factory(&table)))
        m_pGIT = table;
}

CGIT::~CGIT() {
    if (IGlobalInterfaceTable* table = m_pGIT.exchange(nullptr))
        table->Release();
}

CGIT& CGIT::GetInstance() {
    static CGIT instance;
    return instance;
}

IGlobalInterfaceTable* CGIT::Table() {
    if (IGlobalInterfaceTable* table = m_pGIT.load())
        return table;
    CAutoLock guard(m_createLock);
    if (IGlobalInterfaceTable* table = m_pGIT.load())
        return table;
    IGlobalInterfaceTable* table = nullptr;
    if (m_factory && SUCCEEDED(m_factory(&table)) && table)
        m_pGIT = table;
    return m_pGIT.load();
}

DWORD CGIT::RegisterInterface(IUnknown* unknown, REFIID riid) {
    IGlobalInterfaceTable* table = Table();
    if (!table)
        _com_issue_error(E_POINTER);
    DWORD cookie = 0;
    if (FAILED(table->RegisterInterfaceInGlobal(unknown, riid, &cookie)))
        throw CBaseException(DTM_LOCATION(L"CGIT::RegisterInterface"), ERR_GIT_REGISTRATION_FAILED, L"");
    return cookie;
}

IUnknown* CGIT::GetInterface(DWORD cookie, REFIID riid) {
    if (cookie == 0)
        return nullptr;
    IGlobalInterfaceTable* table = Table();
    if (!table)
        _com_issue_error(E_POINTER);
    void* result = nullptr;
    if (FAILED(table->GetInterfaceFromGlobal(cookie, riid, &result)))
        return nullptr;
    return static_cast<IUnknown*>(result);
}

IUnknown* CGIT::FindInterface(DWORD cookie, REFIID riid) noexcept {
    if (cookie == 0)
        return nullptr;
    IGlobalInterfaceTable* table = Table();
    void* result = nullptr;
    if (!table || FAILED(table->GetInterfaceFromGlobal(cookie, riid, &result)))
        return nullptr;
    return static_cast<IUnknown*>(result);
}

void CGIT::RevokeInterface(DWORD cookie) {
    if (cookie == 0)
        return;
    if (IGlobalInterfaceTable* table = m_pGIT.load())
        table->RevokeInterfaceFromGlobal(cookie);
}

CGIT& GetGIT() {
    return CGIT::GetInstance();
}
