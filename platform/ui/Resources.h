// Resources: bitmaps, icons, dialog templates and strings packed into a container of our own and
// compiled into a library, found through the module's handle; and resource-only libraries opened
// as data files (LoadLibraryExW with LOAD_LIBRARY_AS_DATAFILE).
#pragma once

#include "platform/base/Types.h"
#include "platform/win32/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

// Resource types (documented values).
constexpr WORD RT_CURSOR = 1;
constexpr WORD RT_BITMAP = 2;
constexpr WORD RT_ICON = 3;
constexpr WORD RT_DIALOG = 5;
constexpr WORD RT_STRING = 6;
constexpr WORD RT_GROUP_ICON = 14;

// The string resource id of the module into the buffer (at most cchBufferMax - 1 characters and a
// terminator); the length copied, 0 with ERROR_RESOURCE_NAME_NOT_FOUND when there is none.
int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax);
inline int LoadString(HINSTANCE i, UINT id, LPWSTR b, int n) {
    return LoadStringW(i, id, b, n);
}

namespace ui {

// For the code the packing tool generates: the module's container, from its load to its unload.
void RegisterModuleResources(HINSTANCE module, const uint8_t* container, size_t size);
void UnregisterModuleResources(HINSTANCE module);

// The bytes of a resource of the module (a module handle, or one LoadLibraryExW opened as data),
// or false with ERROR_RESOURCE_NAME_NOT_FOUND (ERROR_RESOURCE_DATA_NOT_FOUND for a module without
// resources).
bool FindModuleResource(HINSTANCE module, WORD type, int id, std::vector<uint8_t>* bytes);

} // namespace ui
