// What the FDT HART request documents of one flavour validated to, for every parent channel of
// the process: a DTM sends the same few documents over and over (a read of one parameter, a
// connect), and a new connection's documents are an earlier one's with the new reference.
#pragma once

#include "frame/channel/HartCommunicationXml.h"
#include "frame/schemas/SchemaFolder.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace channel {

// Safe from any thread.
class CRequestMemo {
public:
    static CRequestMemo& Of(frameschemas::Flavour flavour);

    // The request of the text as ParseRequest takes it apart against the cache (the flavour's
    // schemas; none without), validated only when neither the text nor one differing from it only
    // by a reference was before. references: the GUIDs the asking channel made for its
    // connections, asked for when the text is new.
    std::optional<HartRequest> Parsed(IXMLDOMSchemaCollection* cache, std::wstring_view text,
                                      const std::function<std::vector<std::wstring_view>()>& references);

private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    struct Cut {
        std::wstring shape;     // the text without the quoted reference, and where it was
        std::wstring reference; // what was cut out
    };
    struct Shape {
        std::optional<HartRequest> request; // its reference left empty when it was the cut value
        bool cutIsReference = false;
    };
    static std::optional<Cut> CutReference(std::wstring_view text,
                                           const std::vector<std::wstring_view>& references);

    std::mutex m_mutex; // guards the texts and the shapes
    std::unordered_map<std::wstring, std::optional<HartRequest>, TextHash, std::equal_to<>> m_texts;
    std::unordered_map<std::wstring, Shape> m_shapes;
};

} // namespace channel
