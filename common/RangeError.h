// A value outside the range of a 24-bit field, raised by the byte buffers.
#pragma once

#include <string>

// Deliberately outside the std::exception family: the guards report it as an unknown failure
// (code 516), while it still carries its text for a debugger. A value: no thread affinity.
class CRangeError {
public:
    explicit CRangeError(std::wstring text) : m_text(std::move(text)) {}
    const std::wstring& GetText() const { return m_text; }

private:
    std::wstring m_text;
};
