#include "common/ExceptionGuards.h"

#include "common/Services.h"
#include "platform/base/Text.h"
#include "platform/com/ComUtil.h"

#include <exception>

CBaseException ConvertCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line) {
    const std::wstring location = FormatLocation(function, sourceFile ? sourceFile : L"", line);
    try {
        throw;
    } catch (const CBaseException& e) {
        return CBaseException(location, e);
    } catch (const _com_error& e) {
        return CBaseException(location, e);
    } catch (const wchar_t* text) {
        return CBaseException(location, std::wstring(text ? text : L""), std::wstring());
    } catch (const std::exception& e) {
        return CBaseException(location, e);
    } catch (const IBaseExceptionAdapter& e) {
        return CBaseException(location, e);
    } catch (...) {
        return CBaseException(location, ERR_UNKNOWN_ERROR, std::wstring());
    }
}

void ThrowCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line) {
    throw ConvertCaughtException(function, sourceFile, line);
}

void LogCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line,
                        const std::wstring& category) {
    // Logging must not let a failure of its own escape a guard that promises to swallow.
    try {
        const std::wstring location = FormatLocation(function, sourceFile ? sourceFile : L"", line);
        CLogger& logger = GetLogger();
        try {
            throw;
        } catch (const CBaseException& e) {
            logger.Log(LOG_LEVEL_ERROR, category, e.GetLocation(), e.GetDescription(), e.GetMessage());
        } catch (const _com_error& e) {
            logger.Log(LOG_LEVEL_ERROR, category, location, L"COM exception", FormatComError(e));
        } catch (const wchar_t* text) {
            logger.Log(LOG_LEVEL_ERROR, category, location, text ? text : L"", L"");
        } catch (const std::exception& e) {
            logger.Log(LOG_LEVEL_ERROR, category, location, L"C++ Exception", text::FromAnsi(e.what()));
        } catch (const IBaseExceptionAdapter& e) {
            logger.Log(LOG_LEVEL_ERROR, category, e.GetLocation(),
                       L"IBaseExceptionAdapter Exception, ErrorCode=" + std::to_wstring(e.GetErrorCode()),
                       e.GetDescription());
        } catch (...) {
            logger.Log(LOG_LEVEL_ERROR, category, location, L"Unhandled Exception", L"");
        }
    } catch (...) {
        // The logger itself failed: there is nowhere left to report to.
    }
}
