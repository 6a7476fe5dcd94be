// The 16 x 16 status and state icons every user control draws, numbered 1 to 37, from the
// framework's resource file "GantryResources.dll".
#pragma once

#include "platform/base/Types.h"

#include <map>
#include <string>

// One set per module that links the framework, shared by its user controls: the first LoadIcons
// loads it, the last matching UnloadIcons destroys it. Without the resource file every icon is null
// and nothing else fails; a file that failed to load is not tried again until the count is back to 0.
// User-interface thread; not locked.
class CSharedIcons {
public:
    static constexpr int kFirstIconId = 1;
    static constexpr int kLastIconId = 37;

    // Static operations only: no object can take the set down under its other users.
    CSharedIcons() = delete;

    static void LoadIcons();
    static void UnloadIcons();
    // Not the caller's; null when there is none.
    static HICON GetIcon(int id);
    // Takes the icon. Id 0: the largest id plus 1 (1 for an empty set). An id in use answers 0 and
    // takes nothing: the caller keeps its icon.
    static int AddIcon(HICON icon, int id);
    // -1 when the file is no 16 x 16 icon.
    static int AddIconFromFile(const std::wstring& path, int id);

private:
    // The file beside the module holding this code, else by bare name.
    static bool LoadResourceLibrary();
    static void DestroyAllIcons();
};

// View states to the positions of their icons in an image list and back. A missing entry reads 0,
// the same as a real mapping to 0.
class CIconMapping {
public:
    virtual ~CIconMapping() = default;

    // Overwrites; the old reverse entry stays.
    void AddMapping(int id, int index);
    int GetIndex(int id) const;
    int GetId(int index) const;
    void Clear();

private:
    std::map<int, int> m_idToIndex;
    std::map<int, int> m_indexToId;
};
