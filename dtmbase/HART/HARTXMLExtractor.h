// CHartXMLExtractor: reads the response bytes and the HART status out of an answer of the parent.
#pragma once

#include "DeviceModel/HARTStatus.h"
#include "common/NamespaceManager.h"
#include "dtmbase/HART/HartReplyReader.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>

// The status of one HART answer: device status, status kind (0 communication status, 1 command
// response) and its value.
using HartResponseStatus = CHARTStatus;

// Holds the last answer loaded; used on the thread that loaded it.
class CHartXMLExtractor {
public:
    CHartXMLExtractor();
    virtual ~CHartXMLExtractor() = default;

    // Replaces the held answer (no validation); on failure the previous one stays.
    void LoadXML(const std::wstring& answer);
    // Parses an answer with the extractor's prefixes, without holding it.
    CComPtr<IXMLDOMDocument2> Parse(const std::wstring& answer);
    // Holds a document Parse made.
    void Hold(CComPtr<IXMLDOMDocument2> document);
    // Holds the answer unless it carries a communication error (the rule of
    // ContainsCommunicationError), and says whether it did. The usual answer is read in one pass
    // and parsed only when a query needs more than that reading; any other is parsed here, its
    // parse failure leaving as the loader's CBaseException 526.
    bool HoldUnlessFailed(const std::wstring& answer);
    // 528 before the first load; 545 with the path as message when nothing matches and it must.
    CComPtr<IXMLDOMNode> GetNode(const std::wstring& path, bool mustExist);
    // The first byteArray anywhere; empty when there is none.
    std::wstring GetByteArray();
    // 545 for a missing device status, status element or value; a value outside 0 to 255 is a COM
    // conversion error. Nothing is returned unless all three were read.
    HartResponseStatus GetStatus();

private:
    // The held document, parsed now from the held answer when it was read without one.
    IXMLDOMDocument2* Document();
    BYTE ReadByte(const std::wstring& path);
    // The status of the usual answer (one Status element, its deviceStatus and one status child
    // with a value, all plain decimal bytes) in one pass; none for anything else.
    std::optional<HartResponseStatus> UsualStatus();

    CComPtr<IXMLDOMDocument2> m_document;
    CHartReplyReader m_reader;
    std::optional<HartReply> m_reply; // of m_answer, when held without a document
    std::wstring m_answer;
    CNamespaceManager m_namespaceManager;
};
