#include "dtmbase/EntryPoint.h"

#include "common/ErrorCode.h"
#include "common/Logger.h"
#include "common/Services.h"

CEntryPoint::CEntryPoint(std::wstring category, IDTMStatus* status, const wchar_t* name,
                         const wchar_t* sourceFile, int line, bool trace)
    : m_category(std::move(category)), m_status(status), m_name(com::WideText(name)),
      m_sourceFile(sourceFile ? sourceFile : L""), m_line(line) {
    if (trace)
        GetLogger().Log(LOG_LEVEL_LIBRARY_TRACE, m_category, Location(), L"", L"");
}

CEntryPoint::CEntryPoint(Unchecked, std::wstring category, const wchar_t* name, const wchar_t* sourceFile,
                         int line)
    : CEntryPoint(std::move(category), nullptr, name, sourceFile, line, false) {
    m_checked = false;
}

std::wstring CEntryPoint::Location() const {
    return FormatLocation(m_name, m_sourceFile, m_line);
}

void CEntryPoint::Check(LONG operation) const {
    if (!m_checked)
        return;
    // Controls the frame never closed may call after the asynchronous release.
    if (!m_status)
        throw CBaseException(Location(), ERR_CLASS_NOT_INITIALIZED, std::wstring());
    if (operation != kNoStateCheck)
        m_status->VerifyCondition(operation);
}

HRESULT CEntryPoint::Report(const CBaseException& failure) const {
    GetLogger().Log(LOG_LEVEL_ERROR, m_category, failure.GetLocation(), failure.GetDescription(),
                    failure.GetMessage());
    return failure.SetErrorInfo(GUID_NULL, GUID_NULL);
}
