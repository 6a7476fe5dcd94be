// The frame's project file, read from disk: a refusal or a project that saves back to text
// which parses to the same entries.
#include "frame/project/Project.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    frameproject::CProject project;
    if (project.Parse(fuzz::Bytes(data, size)))
        return 0;
    const std::string text = project.Serialize();
    frameproject::CProject again;
    fuzz::Require(!again.Parse(text));
    fuzz::Require(again.Entries() == project.Entries());
    fuzz::Require(again.Serialize() == text);
    return 0;
}
