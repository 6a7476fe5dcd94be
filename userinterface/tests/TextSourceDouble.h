// DTM doubles for the text lookups: the services interface and the framework's interface, each
// answering texts from its own table and counting the questions. A key missing from the table is
// answered as the DTM does, "##" and the key; a key mapped to nothing leaves the answer null and
// fails the call.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/UserControlInterfaces.h"

#include <map>
#include <optional>
#include <string>

namespace uitest {

using TextTable = std::map<std::wstring, std::optional<std::wstring>>;

inline HRESULT AnswerText(const TextTable& table, BSTR key, BSTR* text, int& asked) {
    if (!text)
        return E_POINTER;
    ++asked;
    const std::wstring name(com::BstrView(key));
    const auto found = table.find(name);
    if (found == table.end())
        return CComBSTR(L"##" + name).CopyTo(text);
    if (!found->second)
        return E_FAIL;
    return CComBSTR(*found->second).CopyTo(text);
}

class CDtmServicesDouble : public CComObjectBase<CDtmServicesDouble, IDTMBaseServices> {
public:
    HRESULT GetText(BSTR key, BSTR* text) override { return AnswerText(m_texts, key, text, m_asked); }
    HRESULT CloseRequest(BSTR) override { return E_NOTIMPL; }
    HRESULT LockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetVersionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetItem(BSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT RegisterActiveXControl(BSTR, BSTR, IUnknown*, VARIANT_BOOL, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }

    TextTable m_texts;
    int m_asked = 0;
};

class CFrameworkServicesDouble : public CComObjectBase<CFrameworkServicesDouble, IFrameworkDtmServices> {
public:
    HRESULT GetText(BSTR key, BSTR* text) override { return AnswerText(m_texts, key, text, m_asked); }
    HRESULT RegisterActiveXControl(BSTR, BSTR, IUnknown*, VARIANT_BOOL, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR*) override { return E_NOTIMPL; }

    TextTable m_texts;
    int m_asked = 0;
};

} // namespace uitest
