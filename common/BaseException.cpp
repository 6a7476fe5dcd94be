#include "common/BaseException.h"

#include "common/Services.h"
#include "common/StringUtilities.h"
#include "platform/base/Text.h"
#include "platform/com/Activation.h"
#include "platform/com/ComUtil.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Memory.h"

namespace {
std::wstring Text(const wchar_t* s) {
    return s ? std::wstring(s) : std::wstring();
}
} // namespace

CBaseException::CBaseException(const std::wstring& location, USHORT code, const std::wstring& message)
    : m_location(location), m_message(message), m_errorCode(code), m_set(true) {}

CBaseException::CBaseException(const std::wstring& location, const std::wstring& description,
                               const std::wstring& message)
    : m_location(location), m_message(message), m_description(description), m_set(true) {}

CBaseException::CBaseException(const std::wstring& location, const _com_error& error)
    : m_location(location), m_message(FormatComError(error)), m_errorCode(ERR_COM_EXCEPTION), m_set(true) {}

CBaseException::CBaseException(const std::wstring& location, const std::exception& error)
    : m_location(location), m_message(text::FromAnsi(error.what())), m_errorCode(ERR_STD_EXCEPTION),
      m_set(true) {}

CBaseException::CBaseException(const std::wstring& location, const CBaseException& inner)
    : CBaseException(inner) {
    AddLocation(location);
}

CBaseException::CBaseException(const std::wstring& location, const IBaseExceptionAdapter& adapter)
    : m_location(location + L"\n"), m_message(adapter.GetDescription()), m_errorCode(adapter.GetErrorCode()),
      m_set(true) {}

std::wstring CBaseException::GetDescription() const {
    if (m_errorCode == ERR_NOT_SPECIFIED)
        return m_description;
    CLanguageSupport& language = GetLanguageSupport();
    const std::wstring key = GetErrorTextKey();
    if (language.HasText(key))
        return language.GetText(key);
    return GetDefaultErrorTexts().GetText(m_errorCode);
}

void CBaseException::Rethrow(const std::wstring& location) {
    AddLocation(location);
    throw CBaseException(*this);
}

std::wstring CBaseException::GetErrorTextKey() const {
    return L"ERROR_TEXT_" + std::to_wstring(m_errorCode);
}

void CBaseException::AddLocation(const std::wstring& location) {
    m_location = location + L"\n" + m_location;
}

std::wstring CBaseException::Format(const std::wstring& pattern) const {
    std::wstring result = CStringUtilities::ReplaceFirst(pattern, L"%m", GetDescription());
    result = CStringUtilities::ReplaceFirst(result, L"%d", m_message);
    return CStringUtilities::ReplaceFirst(result, L"%s", m_location);
}

HRESULT CBaseException::SetErrorInfo(REFCLSID classId, REFIID interfaceId) const {
    const HRESULT result = ErrorCodeToHResult(m_errorCode);
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(::CreateErrorInfo(&create)) || !create)
        return result;
    create->SetGUID(interfaceId);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(::ProgIDFromCLSID(classId, &progId)) && progId) {
        create->SetSource(progId);
        ::CoTaskMemFree(progId);
    }
    std::wstring description = GetDescription();
    create->SetDescription(description.data());
    CComPtr<IErrorInfo> info;
    if (SUCCEEDED(create.QueryInterface(&info)) && info)
        ::SetErrorInfo(0, info);
    return result;
}

std::wstring FormatLocation(const std::wstring& function, const std::wstring& sourceFile, int line) {
    return function + L" (" + sourceFile + L":" + std::to_wstring(line) + L")";
}

std::wstring FormatComError(const _com_error& error) {
    std::wstring report = L"Report:\n";
    report += L"Description: " + Text(static_cast<const wchar_t*>(error.Description())) + L"\n";
    report += L"Error Message: " + Text(error.ErrorMessage()) + L"\n";
    report += L"Source: " + Text(static_cast<const wchar_t*>(error.Source())) + L"\n";
    return report;
}
