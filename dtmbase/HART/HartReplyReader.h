// CHartReplyReader: the usual answer of the parent channel read in one pass, without a DOM.
#pragma once

#include "DeviceModel/HARTStatus.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the DTM reads of an answer, each as the DOM queries of the extractor read it.
struct HartReply {
    // An fdt:CommunicationError element or a non-empty communicationError attribute anywhere.
    bool communicationError = false;
    // The one Status element with its deviceStatus and its one status child, all plain decimal
    // bytes; none when the answer has any other status form (or none at all).
    std::optional<CHARTStatus> status;
    // The first byteArray attribute in document order; empty when there is none.
    std::wstring byteArray;
};

// "0" to "255" written plainly, the form of a status byte taken without conversion.
std::optional<BYTE> PlainByte(std::wstring_view text);

// Reads a strict subset of well-formed XML: ASCII names, declared prefixes, attribute values
// without white space other than blanks, the five predefined entities, comments and CDATA, an XML
// declaration of version 1.0. Anything else (document types, processing instructions, character
// references, characters outside the Basic Multilingual Plane, deep nesting) is declined, and so
// is text that is not XML: the caller then parses the answer as before. Used on one thread at a
// time.
class CHartReplyReader {
public:
    std::optional<HartReply> Read(std::wstring_view answer);

private:
    struct Attribute {
        std::wstring_view name;
        std::wstring_view value; // as written, entities not yet replaced
    };

    bool Declaration();
    bool Misc();
    bool Comment();
    bool CData();
    bool Text();
    bool StartTag(bool& empty);
    bool EndTag();
    // Ends the status element's scope when the element just closed was it.
    void Closed();
    bool Name(std::wstring_view& name);
    bool Equals();
    bool Value(std::wstring_view& value);
    // Past one of the five predefined entity references; false for anything else.
    bool Reference();
    bool Space();
    bool Literal(std::wstring_view literal);
    const std::wstring_view* Uri(std::wstring_view prefix) const;
    void Note(std::wstring_view element, std::wstring_view uri);

    std::wstring_view m_text;
    size_t m_pos = 0;
    std::vector<std::wstring_view> m_open; // qualified names of the open elements
    std::vector<size_t> m_marks;           // scope size at each open element
    std::vector<std::pair<std::wstring_view, std::wstring_view>> m_scope; // prefix, namespace
    std::vector<Attribute> m_attributes;                                  // of the start tag being read
    HartReply m_reply;
    bool m_byteArraySeen = false;
    int m_statusCount = 0;
    size_t m_statusDepth = 0;
    bool m_statusOpen = false;
    int m_statusChildren = 0;
    std::optional<BYTE> m_deviceStatus;
    std::optional<LONG> m_kind;
    std::optional<BYTE> m_value;
};
