// How the frame areas fit a picture into their height.
#pragma once

#include "platform/base/Types.h"

// Scales size down to heightLimit, keeping its aspect (each side divided by the same ratio and
// truncated); false when it fits as it is or there is no limit.
inline bool FitToHeight(SIZE& size, int heightLimit) {
    if (heightLimit <= 0 || size.cy <= heightLimit)
        return false;
    const double ratio = static_cast<double>(size.cy) / heightLimit;
    size.cx = static_cast<int>(size.cx / ratio);
    size.cy = static_cast<int>(size.cy / ratio);
    return true;
}
