// Resource containers as LoadLibraryExW's data files give them: whatever the bytes, every entry
// found lies inside them.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ResourceContainer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ui::detail::CResourceEntry> entries;
    if (!ui::detail::FindResourceContainer(data, size, entries))
        return 0;
    for (const auto& e : entries)
        fuzz::Require(e.data >= data && e.length <= size && e.data + e.length <= data + size);
    return 0;
}
