// What the HART access reads of an answer, written out as text so that two ways of reading it
// compare whole: through the DOM queries alone, or as the extractor holds it. For tests and the
// fuzz target.
#pragma once

#include "dtmbase/HART/HARTXMLExtractor.h"
#include "dtmbase/communication/CommunicationErrorDocument.h"

#include "common/BaseException.h"
#include "platform/com/ComUtil.h"

#include <string>

namespace answerreading {

inline std::wstring Failure(const CBaseException& e) {
    return L"error " + std::to_wstring(e.GetErrorCode()) + L" at " + e.GetLocation() + L": " + e.GetMessage();
}

// The status (or its failure) and the bytes of the held answer.
inline std::wstring Held(CHartXMLExtractor& extractor) {
    std::wstring text;
    try {
        const HartResponseStatus status = extractor.GetStatus();
        text = L"status " + std::to_wstring(status.m_deviceStatus) + L"/" + std::to_wstring(status.m_kind) +
               L"/" + std::to_wstring(status.m_value);
    } catch (const CBaseException& e) {
        text = Failure(e);
    } catch (const _com_error& e) {
        text = L"COM error " + std::to_wstring(e.Error());
    }
    return text + L", bytes '" + extractor.GetByteArray() + L"'";
}

// One parse, then the communication error rule and the extractor's queries on the document.
inline std::wstring ThroughTheDom(const std::wstring& answer) {
    CHartXMLExtractor extractor;
    try {
        CComPtr<IXMLDOMDocument2> document = extractor.Parse(answer);
        if (ContainsCommunicationError(document))
            return L"communication error";
        extractor.Hold(std::move(document));
    } catch (const CBaseException& e) {
        return Failure(e);
    }
    return Held(extractor);
}

// As the HART access reads an answer.
inline std::wstring AsHeld(const std::wstring& answer) {
    CHartXMLExtractor extractor;
    try {
        if (!extractor.HoldUnlessFailed(answer))
            return L"communication error";
    } catch (const CBaseException& e) {
        return Failure(e);
    }
    return Held(extractor);
}

} // namespace answerreading
