// Icon files as LoadImageW reads them, for the sizes asked for: a decoded image holds exactly its
// pixels and, when it has one, a mask of the same size.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int wanted : {0, 16, 32}) {
        ui::detail::CImage image;
        if (ui::detail::DecodeIcon(data, size, wanted, image) != 0)
            continue;
        size_t pixels = size_t(image.width) * size_t(image.height);
        fuzz::Require(image.width > 0 && image.height > 0 && image.pixels.size() == pixels);
        fuzz::Require(image.mask.empty() || image.mask.size() == pixels);
    }
    return 0;
}
