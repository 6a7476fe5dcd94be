// The FDT communication error document: written for an abort from the parent, looked for in answers.
#pragma once

#include "platform/base/Types.h"
#include "platform/xml/XmlDom.h"

#include <string>

// An FDT root (in rootNamespace, or none) with one CommunicationError of the FDT data types: the
// error's name ("" outside 1 to 11), the tag, and errorCode and descriptor only when given. No XML
// declaration. DOM failures leave as _com_error. Any thread.
std::wstring BuildCommunicationErrorDocument(LONG communicationError, const std::wstring& tag,
                                             const std::wstring& errorCode, const std::wstring& descriptor,
                                             const std::wstring& rootNamespace);

// The one rule by which an answer of the parent counts as failed, for the provider and the HART
// access alike: an fdt:CommunicationError element anywhere, or a non-empty communicationError
// attribute (of any prefix) on any element. Text that is not XML throws CBaseException 526.
bool ContainsCommunicationError(const std::wstring& document);
// The same rule on a document already loaded, with the prefix fdt bound to the FDT data types.
bool ContainsCommunicationError(IXMLDOMDocument2* loaded);
