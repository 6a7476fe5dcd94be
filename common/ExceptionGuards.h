// The two catch conventions of the framework. A guarded body is one try block closed by a macro:
//
//     try { ... } DTM_CATCH_AND_CONVERT(L"CThing::Do")   // every failure leaves as CBaseException
//     try { ... } DTM_CATCH_AND_LOG(L"")                 // every failure is logged, then execution goes on
//
// Six kinds are told apart, in this order: CBaseException, _com_error, a thrown wide text,
// std::exception, IBaseExceptionAdapter, anything else.
#pragma once

#include "common/BaseException.h"

#include <string>

// Must be called inside a handler. The caught failure as a CBaseException whose trail begins with
// the location of function (code 549 for a COM error, 512 with the text as description for a thrown
// text, 550 for a standard exception, the adapter's code for an adapter, 516 for anything else).
CBaseException ConvertCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line);
// Must be called inside a handler; throws ConvertCaughtException.
[[noreturn]] void ThrowCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line);
// Must be called inside a handler. Writes the caught failure to the process-wide logger at level 1.
void LogCaughtException(const std::wstring& function, const wchar_t* sourceFile, int line,
                        const std::wstring& category = std::wstring());

#define DTM_CATCH_AND_CONVERT(function)                                                                      \
    catch (...) {                                                                                            \
        ::ThrowCaughtException(function, DTM_SOURCE_FILE, __LINE__);                                         \
    }

#define DTM_CATCH_AND_LOG(function)                                                                          \
    catch (...) {                                                                                            \
        ::LogCaughtException(function, DTM_SOURCE_FILE, __LINE__);                                           \
    }
