// CBuiltInAbortException: raised by the HART method built-ins when a response code or the device
// status matches one of their abort masks; the method runner ends the method as aborted.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CBuiltInAbortException {
public:
    CBuiltInAbortException(const std::wstring& text, LONG code) : m_code(code), m_text(text) {}
    virtual ~CBuiltInAbortException() = default;

    LONG m_code;
    std::wstring m_text;
    LONG m_reserved = 0;
};
