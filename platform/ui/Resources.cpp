#include "platform/ui/Resources.h"

#include "platform/win32/Error.h"

bool ui::FindModuleResource(HINSTANCE, WORD, int, std::vector<uint8_t>*) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}
