// The frame's FDT schema folders (one per FDT flavour) and validated loading against them.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace frameschemas {

enum class Flavour { Fdt12, Fdt121 };

// The folder of the flavour's schemas in the build tree, native form, with a trailing separator.
std::string SchemaFolder(Flavour flavour);

// A schema cache holding every schema file of the folder under "x-schema:<file name>".
// Null when a file does not load; reason then names it.
CComPtr<IXMLDOMSchemaCollection> LoadSchemaCache(Flavour flavour, std::wstring* reason = nullptr);

// Parses text and validates it against the cache (no external entities, no file reads).
// Null on failure; reason then holds the parser's or validator's reason.
CComPtr<IXMLDOMDocument2> LoadValidated(IXMLDOMSchemaCollection* cache, const std::wstring& text,
                                        std::wstring* reason = nullptr);

} // namespace frameschemas
