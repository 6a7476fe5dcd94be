// The DTM's one exception type, its location texts and the COM error report.
#pragma once

#include "common/ErrorCode.h"
#include "platform/base/Guid.h"
#include "platform/base/HResult.h"
#include "platform/base/Types.h"

#include <exception>
#include <string>

class _com_error;

// Exported for failures raised outside the DTM's own code; the guards catch it by this type.
class IBaseExceptionAdapter {
public:
    virtual ~IBaseExceptionAdapter() = default;
    virtual USHORT GetErrorCode() const = 0;
    virtual std::wstring GetLocation() const = 0;
    virtual std::wstring GetDescription() const = 0;
};

// A failure with its trail of locations ("outermost\n...\nthrow site"), a technical message, a user
// description (used only with code 512) and a code. Thrown by value, caught by reference; a
// default-constructed one is a placeholder that IsSet() tells apart. A value: no thread affinity.
class CBaseException {
public:
    CBaseException() = default;
    CBaseException(const std::wstring& location, USHORT code, const std::wstring& message);
    CBaseException(const std::wstring& location, const std::wstring& description,
                   const std::wstring& message);
    // Code 549 with the COM error's report as message.
    CBaseException(const std::wstring& location, const _com_error& error);
    // Code 550 with the exception's text as message.
    CBaseException(const std::wstring& location, const std::exception& error);
    // The other exception passing through this location.
    CBaseException(const std::wstring& location, const CBaseException& inner);
    // The adapter's code and description; the trail is this location and "\n".
    CBaseException(const std::wstring& location, const IBaseExceptionAdapter& adapter);
    CBaseException(const CBaseException&) = default;
    CBaseException& operator=(const CBaseException&) = default;
    virtual ~CBaseException() = default;

    // Code 512: the description as given. Other codes: the language text of GetErrorTextKey when
    // there is one, else the default text of the code ("_not_found_" for codes without one).
    virtual std::wstring GetDescription() const;
    // Adds the location to the trail and throws a copy.
    [[noreturn]] virtual void Rethrow(const std::wstring& location);

    bool IsSet() const { return m_set; }
    USHORT GetErrorCode() const { return m_errorCode; }
    const std::wstring& GetLocation() const { return m_location; }
    const std::wstring& GetMessage() const { return m_message; }
    std::wstring GetErrorTextKey() const;

    void AddLocation(const std::wstring& location);
    // Fills "%m" with the description, then "%d" with the message, then "%s" with the trail,
    // the first of each in turn.
    std::wstring Format(const std::wstring& pattern) const;
    // Hands the calling thread a COM error object (source: the class's ProgID, when it has one) and
    // returns 0x80040000 | code.
    HRESULT SetErrorInfo(REFCLSID classId, REFIID interfaceId) const;

private:
    std::wstring m_location;
    std::wstring m_message;
    std::wstring m_description;
    USHORT m_errorCode = ERR_NOT_SPECIFIED;
    bool m_set = false;
};

// "function (file:line)". The file is passed on as the build names it.
std::wstring FormatLocation(const std::wstring& function, const std::wstring& sourceFile, int line);

// "Report:\nDescription: ...\nError Message: ...\nSource: ...\n".
std::wstring FormatComError(const _com_error& error);

#define DTM_WIDEN_(text) L##text
#define DTM_WIDEN(text) DTM_WIDEN_(text)
// The source file of the expanding line, as wide text.
#define DTM_SOURCE_FILE DTM_WIDEN(__FILE__)
// The location text of the current line inside the named function.
#define DTM_LOCATION(function) ::FormatLocation(function, DTM_SOURCE_FILE, __LINE__)
