// The frame every COM entry point of the DTM runs in: the trace entry, the check that the base
// services still exist, the state check and one of the guards.
//
//     return CEntryPoint(GetTag(), BaseStatus(), L"CDTMBase::_Config", DTM_SOURCE_FILE, __LINE__)
//         .Boolean(result, kOperationConfig, [&] { ...; return true; });
//
// Objects that make their own checks (the channel) or none (the core's views and edit sessions)
// use the unchecked frame: no trace, no check, each failure logged under the entry's name.
#pragma once

#include "DeviceModel/DTMBaseInterfaces.h"
#include "common/ExceptionGuards.h"
#include "platform/base/Types.h"
#include "platform/com/Bstr.h"

#include <string>
#include <type_traits>
#include <utility>

class CEntryPoint {
public:
    // No state check for the entry points that make none.
    static constexpr LONG kNoStateCheck = -1;
    struct Unchecked {};
    static constexpr Unchecked kUnchecked{};

    // Writes the level-5 trace entry under name unless trace is false. status: the base services'
    // status, null once they are gone (every guarded body then fails with 528).
    CEntryPoint(std::wstring category, IDTMStatus* status, const wchar_t* name, const wchar_t* sourceFile,
                int line, bool trace = true);
    // The unchecked frame; name may be empty.
    CEntryPoint(Unchecked, std::wstring category, const wchar_t* name, const wchar_t* sourceFile, int line);

    // The logging form: each failure of the checks or of work is logged once at level 1 and
    // swallowed. True when work ran to its end.
    template <class Work> bool Logged(LONG operation, Work&& work) {
        try {
            Check(operation);
            std::forward<Work>(work)();
            return true;
        } catch (...) {
            LogCaughtException(m_checked ? std::wstring() : m_name, m_sourceFile, m_line, m_category);
        }
        return false;
    }

    // A method with one out argument in the logging form: E_POINTER for a null out, else out
    // preset to none and S_OK, whatever work (which fills out) did.
    template <class T, class Work>
    HRESULT Filled(T* out, std::type_identity_t<T> none, LONG operation, Work&& work) {
        if (!out)
            return E_POINTER;
        *out = none;
        Logged(operation, std::forward<Work>(work));
        return S_OK;
    }

    // A text method in the logging form: E_POINTER for a null out, else S_OK with work's text,
    // empty when work did not finish.
    template <class Work> HRESULT Text(BSTR* out, LONG operation, Work&& work) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        std::wstring text;
        Logged(operation, [&] { text = std::forward<Work>(work)(); });
        *out = com::AllocBstr(text);
        return S_OK;
    }

    // A text method whose answer goes out only once the whole call succeeded: E_POINTER for a
    // null out, failure with out untouched when work did not finish, else S_OK with work's text.
    template <class Work> HRESULT Produced(BSTR* out, HRESULT failure, LONG operation, Work&& work) {
        if (!out)
            return E_POINTER;
        BSTR answer = nullptr;
        if (!Logged(operation, [&] { answer = com::AllocBstr(std::forward<Work>(work)()); }))
            return failure;
        *out = answer;
        return S_OK;
    }

    // A VARIANT_BOOL method in the logging form: E_POINTER for a null result, else S_OK with
    // VARIANT_TRUE exactly when work ran and answered true.
    template <class Work> HRESULT Boolean(VARIANT_BOOL* result, LONG operation, Work&& work) {
        if (!result)
            return E_POINTER;
        *result = VARIANT_FALSE;
        bool agreed = false;
        Logged(operation, [&] { agreed = std::forward<Work>(work)(); });
        if (agreed)
            *result = VARIANT_TRUE;
        return S_OK;
    }

    // An HRESULT method in the logging form: work's answer, or failure when it did not finish.
    template <class Work> HRESULT Answer(HRESULT failure, LONG operation, Work&& work) {
        HRESULT hr = failure;
        Logged(operation, [&] { hr = std::forward<Work>(work)(); });
        return hr;
    }

    // The collecting form: S_OK, or the failure logged at level 1 and handed to the calling
    // thread's COM error object (no source) with its FACILITY_ITF result.
    template <class Work> HRESULT Collected(LONG operation, Work&& work) {
        const CBaseException failure = Converted(operation, std::forward<Work>(work));
        return failure.IsSet() ? Report(failure) : S_OK;
    }

    // The failure of the checks or of work converted under the name, unset when work ran to its end.
    template <class Work> CBaseException Converted(LONG operation, Work&& work) {
        CBaseException failure;
        try {
            Check(operation);
            std::forward<Work>(work)();
        } catch (...) {
            failure = ConvertCaughtException(m_name, m_sourceFile, m_line);
        }
        return failure;
    }

    // The collecting form's handling of a failure already converted.
    HRESULT Report(const CBaseException& failure) const;

    const std::wstring& Category() const { return m_category; }
    std::wstring Location() const;

private:
    void Check(LONG operation) const;

    std::wstring m_category;
    IDTMStatus* m_status;
    std::wstring m_name;
    const wchar_t* m_sourceFile;
    int m_line;
    bool m_checked = true;
};
