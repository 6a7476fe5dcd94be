// The ViewData document of a list of controls written directly from its ControlData texts, as
// loading them below a ViewData element and saving the document would write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace writtenxml {

// True when the text is one element, optionally followed by the line break a saved document
// ends with, exactly as the document writes it: double-quoted attributes, references only where
// the writer puts them, no text, no namespaces and no value a translation could change.
bool IsWrittenElement(std::wstring_view text);

// The ViewData document with the parts as its children in order (an empty part adds nothing);
// nothing when a part is not in written form, and the document has to write it.
std::optional<std::wstring> ViewData(const std::vector<std::wstring>& parts, bool preEdit);

} // namespace writtenxml
