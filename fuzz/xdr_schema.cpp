// XDR schemas and the validation of instances: the bytes before the first NUL are a schema, known
// as "x-schema:Fuzz.xml"; the bytes after it, when there are any, an instance checked against it.
#include "fuzz/FuzzSupport.h"
#include "platform/xml/XdrSchema.h"
#include "platform/xml/XdrValidator.h"

#include <pugixml.hpp>

#include <map>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::Bytes(data, size);
    const size_t split = input.find('\0');
    std::wstring error;
    std::shared_ptr<const xml::xdr::Schema> schema =
        xml::xdr::LoadSchemaFromText(input.substr(0, split), &error, "Fuzz.xml");
    fuzz::Require(schema || !error.empty());
    if (!schema || split == std::string_view::npos)
        return 0;
    const std::string_view instance = input.substr(split + 1);
    pugi::xml_document document;
    if (!document.load_buffer(instance.data(), instance.size()))
        return 0;
    const std::map<std::wstring, std::shared_ptr<const xml::xdr::Schema>> schemas{
        {L"x-schema:Fuzz.xml", schema}};
    xml::xdr::Validate(document, schemas);
    return 0;
}
