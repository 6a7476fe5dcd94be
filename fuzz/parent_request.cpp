// A DTM's FDT HART request documents as the parent channel takes them: validated against both
// schema flavours and taken apart, and the unvalidated Abort document.
#include "frame/channel/HartCommunicationXml.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    static CComPtr<IXMLDOMSchemaCollection> fdt12 = frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt12);
    static CComPtr<IXMLDOMSchemaCollection> fdt121 = frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121);
    (void)initialised;
    const std::wstring text = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    channel::ParseRequest(fdt12, text);
    channel::ParseRequest(fdt121, text);
    channel::ParseAbort(text);
    return 0;
}
