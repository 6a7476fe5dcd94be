// The shared icon set of this module, as the tests reach it through GetProcAddress.
#include "userinterface/sharedicons.h"

namespace {

int CountIcons() {
    int count = 0;
    for (int id = CSharedIcons::kFirstIconId; id <= CSharedIcons::kLastIconId; ++id)
        count += CSharedIcons::GetIcon(id) != nullptr;
    return count;
}

} // namespace

// Loads and answers how many of the icons exist.
extern "C" __attribute__((visibility("default"))) int IconProbeLoad() {
    CSharedIcons::LoadIcons();
    return CountIcons();
}

extern "C" __attribute__((visibility("default"))) int IconProbeUnload() {
    CSharedIcons::UnloadIcons();
    return CountIcons();
}
