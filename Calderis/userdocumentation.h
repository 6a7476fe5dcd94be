// The user-documentation document: an FDT function id and a documentation text wrapped in a
// "UserDocumentation" element.
#pragma once

#include "platform/base/Types.h"

#include <string>

class CUserDocumentation {
public:
    void SetDocumentation(LONG functionId, const std::wstring& text);
    // The bare template until SetDocumentation; parser failures leave as _com_error.
    std::wstring GetXML() const;

private:
    LONG m_functionId = 0;
    std::wstring m_text;
    bool m_set = false;
};
