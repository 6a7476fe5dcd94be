// A DTM's FDT HART request documents as the parent channel takes them: validated against both
// schema flavours and taken apart, and the unvalidated Abort document. What the channels keep of
// earlier texts must answer as a fresh validation does.
#include "frame/channel/HartCommunicationXml.h"
#include "frame/channel/ValidatedRequests.h"
#include "frame/schemas/SchemaFolder.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    static CComPtr<IXMLDOMSchemaCollection> fdt12 =
        frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt12);
    static CComPtr<IXMLDOMSchemaCollection> fdt121 =
        frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121);
    (void)initialised;
    const std::wstring text = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto same = [](const std::optional<channel::HartRequest>& a,
                         const std::optional<channel::HartRequest>& b) {
        return a.has_value() == b.has_value() &&
               (!a || (a->kind == b->kind && a->reference == b->reference &&
                       a->shortAddress == b->shortAddress && a->command == b->command && a->data == b->data));
    };
    using frameschemas::Flavour;
    if (!same(channel::ParseRequest(fdt12, text),
              channel::CValidatedRequests::For(Flavour::Fdt12).Parse(text)) ||
        !same(channel::ParseRequest(fdt121, text),
              channel::CValidatedRequests::For(Flavour::Fdt121).Parse(text)))
        std::abort();
    channel::ParseAbort(text);
    return 0;
}
