// A DTM's FDT HART request documents as the parent channel takes them: validated against both
// schema flavours and taken apart, and the unvalidated Abort document. What the channels keep of
// earlier texts must answer as a fresh validation does.
#include "frame/channel/HartCommunicationXml.h"
#include "frame/channel/ValidatedRequests.h"
#include "frame/schemas/SchemaFolder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Text.h"
#include "platform/com/Apartment.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

std::wstring WithReference(std::wstring text, const std::wstring& reference) {
    for (std::size_t at = text.find(L"@@"); at != std::wstring::npos;
         at = text.find(L"@@", at + reference.size()))
        text.replace(at, 2, reference);
    return text;
}

bool Same(const std::optional<channel::HartRequest>& a, const std::optional<channel::HartRequest>& b) {
    return a.has_value() == b.has_value() &&
           (!a || (a->kind == b->kind && a->reference == b->reference && a->shortAddress == b->shortAddress &&
                   a->command == b->command && a->data == b->data));
}

void CheckMemo(frameschemas::Flavour flavour, IXMLDOMSchemaCollection* cache, const std::wstring& text) {
    for (const std::wstring reference :
         {L"6F9619FF-8B86-D011-B42D-00C04FC964FF", L"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"}) {
        const std::wstring held = WithReference(text, reference);
        fuzz::Require(
            Same(channel::CValidatedRequests::For(flavour).Parse(held), channel::ParseRequest(cache, held)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool initialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    static CComPtr<IXMLDOMSchemaCollection> fdt12 =
        frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt12);
    static CComPtr<IXMLDOMSchemaCollection> fdt121 =
        frameschemas::LoadSchemaCache(frameschemas::Flavour::Fdt121);
    (void)initialised;
    const std::wstring text = text::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    using frameschemas::Flavour;
    fuzz::Require(Same(channel::ParseRequest(fdt12, text),
                       channel::CValidatedRequests::For(Flavour::Fdt12).Parse(text)));
    fuzz::Require(Same(channel::ParseRequest(fdt121, text),
                       channel::CValidatedRequests::For(Flavour::Fdt121).Parse(text)));
    channel::ParseAbort(text);
    CheckMemo(Flavour::Fdt12, fdt12, text);
    CheckMemo(Flavour::Fdt121, fdt121, text);
    return 0;
}
