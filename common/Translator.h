// Localizes a document: attribute values written as "{KEY}" become the language text of KEY.
#pragma once

#include "platform/xml/XmlDom.h"

// Stateless; runs on the thread of the document. Texts come from the process-wide language table.
class CTranslator {
public:
    virtual ~CTranslator() = default;

    // Rewrites every attribute of the node's whole document whose value begins with "{" and ends
    // with "}" (the key is not trimmed; "{}" is the empty key). A missing node: CBaseException 551.
    void TranslateAttributeValues(IXMLDOMNode* node);
};
