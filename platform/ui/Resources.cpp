#include "platform/ui/Resources.h"

#include "platform/ui/ResourceContainer.h"
#include "platform/win32/Error.h"
#include "platform/win32/Module.h"

#include <map>
#include <mutex>

using namespace ui::detail;

namespace {

// The containers compiled into the loaded modules. lock guards the map.
struct CModuleResources {
    std::mutex lock;
    std::map<HINSTANCE, std::pair<const uint8_t*, size_t>> byModule;
};

CModuleResources& Registered() {
    static CModuleResources* resources = new CModuleResources;
    return *resources;
}

} // namespace

namespace ui {

void RegisterModuleResources(HINSTANCE module, const uint8_t* container, size_t size) {
    std::lock_guard<std::mutex> g(Registered().lock);
    Registered().byModule[module] = {container, size};
}

void UnregisterModuleResources(HINSTANCE module) {
    std::lock_guard<std::mutex> g(Registered().lock);
    Registered().byModule.erase(module);
}

bool FindModuleResource(HINSTANCE module, WORD type, int id, std::vector<uint8_t>* bytes) {
    std::vector<CResourceEntry> entries;
    bool found = false;
    if (auto data = win32::DataModuleBytes(module)) {
        found = FindResourceContainer(data->data(), data->size(), entries);
    } else {
        std::lock_guard<std::mutex> g(Registered().lock);
        auto it = Registered().byModule.find(module);
        found = it != Registered().byModule.end() &&
                ParseResourceContainer(it->second.first, it->second.second, entries);
    }
    if (!found) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    for (const auto& e : entries) {
        if (e.type == type && e.id == uint32_t(id)) {
            if (bytes)
                bytes->assign(e.data, e.data + e.length);
            return true;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return false;
}

} // namespace ui

int LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
    std::vector<uint8_t> bytes;
    if (!lpBuffer || cchBufferMax <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    lpBuffer[0] = L'\0';
    if (!ui::FindModuleResource(hInstance, RT_STRING, int(uID), &bytes)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // UTF-16LE in the container.
    size_t n = std::min(bytes.size() / 2, size_t(cchBufferMax - 1));
    for (size_t i = 0; i < n; ++i)
        lpBuffer[i] = wchar_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    lpBuffer[n] = L'\0';
    return int(n);
}
