#include "userinterface/sharedicons.h"

#include "platform/ui/Image.h"
#include "platform/ui/SystemInfo.h"
#include "platform/win32/Module.h"
#include "userinterface/globalutilities.h"

namespace {

constexpr wchar_t kResourceFile[] = L"GantryResources.dll";
constexpr int kIconSize = 16;

struct IconSet {
    std::map<int, HICON> icons;
    HMODULE resourceLibrary = nullptr;
    int useCount = 0;
};

IconSet& Set() {
    static IconSet set;
    return set;
}

// Replaces what the id held; the set owns both.
void Store(int id, HICON icon) {
    HICON& slot = Set().icons[id];
    if (slot && slot != icon)
        DestroyIcon(slot);
    slot = icon;
}

} // namespace

void CSharedIcons::LoadIcons() {
    IconSet& set = Set();
    if (++set.useCount != 1 || !LoadResourceLibrary())
        return;
    for (int id = kFirstIconId; id <= kLastIconId; ++id)
        Store(id, static_cast<HICON>(LoadImageW(set.resourceLibrary, MAKEINTRESOURCEW(id), IMAGE_ICON,
                                                kIconSize, kIconSize, 0)));
}

void CSharedIcons::UnloadIcons() {
    IconSet& set = Set();
    // An unmatched call must not leave the count below 0, or the next user would load nothing.
    if (set.useCount > 0)
        --set.useCount;
    if (set.useCount > 0)
        return;
    DestroyAllIcons();
    if (set.resourceLibrary) {
        FreeLibrary(set.resourceLibrary);
        set.resourceLibrary = nullptr;
    }
}

bool CSharedIcons::LoadResourceLibrary() {
    IconSet& set = Set();
    if (!set.resourceLibrary) {
        const std::wstring folder = CGlobalUtilities::GetModuleDirectory(win32::ThisModule());
        if (!folder.empty())
            set.resourceLibrary =
                LoadLibraryExW((folder + kResourceFile).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!set.resourceLibrary)
            set.resourceLibrary = LoadLibraryExW(kResourceFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    return set.resourceLibrary != nullptr;
}

void CSharedIcons::DestroyAllIcons() {
    for (const auto& [id, icon] : Set().icons)
        if (icon)
            DestroyIcon(icon);
    Set().icons.clear();
}

HICON CSharedIcons::GetIcon(int id) {
    const auto found = Set().icons.find(id);
    return found == Set().icons.end() ? nullptr : found->second;
}

int CSharedIcons::AddIcon(HICON icon, int id) {
    auto& icons = Set().icons;
    if (id == 0)
        id = icons.empty() ? 1 : icons.rbegin()->first + 1;
    else if (icons.count(id))
        return 0;
    Store(id, icon);
    return id;
}

int CSharedIcons::AddIconFromFile(const std::wstring& path, int id) {
    auto icon = static_cast<HICON>(
        LoadImageW(nullptr, path.c_str(), IMAGE_ICON, kIconSize, kIconSize, LR_LOADFROMFILE));
    if (!icon)
        return -1;
    const int added = AddIcon(icon, id);
    if (added == 0)
        DestroyIcon(icon);
    return added;
}

void CIconMapping::AddMapping(int id, int index) {
    m_idToIndex[id] = index;
    m_indexToId[index] = id;
}

int CIconMapping::GetIndex(int id) const {
    const auto found = m_idToIndex.find(id);
    return found == m_idToIndex.end() ? 0 : found->second;
}

int CIconMapping::GetId(int index) const {
    const auto found = m_indexToId.find(index);
    return found == m_indexToId.end() ? 0 : found->second;
}

void CIconMapping::Clear() {
    m_idToIndex.clear();
    m_indexToId.clear();
}
