#include "common/DefaultErrorTexts.h"

#include "common/ErrorCode.h"

CDefaultErrorTextsImpl::CDefaultErrorTextsImpl() {
    static const wchar_t* const texts[] = {
        L"Not specified",
        L"Invalid index",
        L"Invalid conversion",
        L"Out of memory",
        L"Unknown error",
        L"Internal implementation error",
        L"Invalid state transition",
        L"Missing Resource",
        L"Language is not supported",
        L"Missing Registry Entry",
        L"Stream error",
        L"Invalid Key",
        L"Item was not found in the collection",
        L"Operation rejected by the state machine",
        L"Invalid XML format",
        L"FDT schema path is not available",
        L"Class is not initialized",
        L"DataSet is locked",
        L"Function not found",
        L"Not supported",
        L"Function does not support an ActiveX control",
        L"Function does not support documentation",
        L"Failed to create a COM object",
        L"The ActiveX ProgId is not valid",
        L"No protocols available",
        L"DTM has open view(s)",
        L"DTM is busy",
        L"DTM is not found in the topology",
        L"Requested interface is not supported",
        L"The parameter document was not accepted",
        L"Invalid Communication Pointer",
        L"Cannot create object",
        L"Failed to create thread",
        L"Missing attribute in XML",
        L"Invalid communication reference",
        L"InvokeId was modified",
        L"Interface cannot be registered to the global interface table",
        L"Catched COM wrapper exception",
        L"Catched standard C++ exception",
        L"Invalid function argument",
        L"Expected XML element not found",
        L"Type mismatch",
        L"Unknown type",
        L"Invalid communication data",
        L"Requested information is not available",
        L"Protocol is not supported",
        L"Invalid XPath",
        L"Tag contains an invalid character",
        L"Unknown Parameter",
        L"DataSet cannot be locked",
        L"DataSet cannot be unlocked",
        L"FDT communication error",
        L"DPV1 error code",
        L"Timeout",
        L"Connection aborted",
        L"Request denied",
        L"No response available",
        L"Channel parameters not accepted",
        L"No job found for request",
        L"Unsupported FDT version",
        L"Missing File",
        L"Schema version error",
        L"Protocol specific schema not found",
        L"Device type not supported",
        L"Channel scan operation failed",
        L"Channel is protected and cannot be modified",
        L"No connection is established",
        L"Unexpected response received",
        L"Insufficient COM marshaling",
        L"The file content is unexpected",
        L"The requested channel object was not found",
        L"Call to Frame Application returned an error or was not accepted",
        L"Unknown exported variable detected in parameters document",
        L"Permission not granted due to user level",
    };
    static_assert(sizeof(texts) / sizeof(texts[0]) == ERR_USER_LEVEL_PERMISSION - ERR_NOT_SPECIFIED + 1);
    USHORT code = ERR_NOT_SPECIFIED;
    for (const wchar_t* text : texts)
        AddText(code++, text);
}

void CDefaultErrorTextsImpl::AddText(USHORT code, const std::wstring& text) {
    m_texts[code] = text;
}

std::wstring CDefaultErrorTextsImpl::GetText(USHORT code) const {
    auto it = m_texts.find(code);
    return it != m_texts.end() ? it->second : std::wstring(L"_not_found_");
}
