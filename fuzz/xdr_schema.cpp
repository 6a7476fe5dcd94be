// Compiles arbitrary text as an XDR schema; when it compiles, validates a small document with it.
#include "platform/xml/XdrSchema.h"
#include "platform/xml/XdrValidator.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::wstring error;
    auto schema =
        xml::xdr::LoadSchemaFromText(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!schema)
        return 0;
    pugi::xml_document doc;
    doc.load_string("<A xmlns='x-schema:Fuzz.xml' a='1'><B>2</B><B/><C x='y'>t</C></A>");
    xml::xdr::Validate(doc, {{L"x-schema:Fuzz.xml", schema}});
    return 0;
}
