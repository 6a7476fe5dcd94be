// BMP files as LoadImageW reads them: whatever the bytes, a decoded image holds exactly its pixels.
#include "fuzz/FuzzSupport.h"
#include "platform/ui/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ui::detail::CImage image;
    if (ui::detail::DecodeBmp(data, size, image) == 0)
        fuzz::Require(image.width > 0 && image.height > 0 &&
                      image.pixels.size() == size_t(image.width) * size_t(image.height));
    return 0;
}
