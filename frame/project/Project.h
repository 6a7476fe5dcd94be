// The frame's project: its DTM entries, read from and saved to one file of our versioned format
// (frame/README.md). A save never leaves a mix: the new file is written beside the old, synced to
// disk and renamed over it. Not thread-safe; the frame thread owns a project.
#pragma once

#include "platform/base/Guid.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frameproject {

constexpr int kFormatVersion = 1;
constexpr std::string_view kMagic = "fdtframe-project";

struct ProjectEntry {
    std::wstring systemTag;
    std::wstring progId;
    CLSID classId = GUID_NULL;
    std::vector<std::uint8_t> stream; // the DTM's data set as it saved it
    std::vector<std::wstring> auditTrail;
    friend bool operator==(const ProjectEntry&, const ProjectEntry&) = default;
};

// A refusal: what is wrong, naming the entry (by its system tag, else its number) where one is.
struct ProjectError {
    std::string message;
};

class CProject {
public:
    const std::vector<ProjectEntry>& Entries() const { return m_entries; }
    ProjectEntry* Find(std::wstring_view systemTag);
    // Refused (false) when the tag is empty or already taken.
    bool Add(ProjectEntry entry);
    bool Remove(std::wstring_view systemTag);

    std::string Serialize() const;
    // The whole text or nothing: on a refusal the project is left as it was.
    std::optional<ProjectError> Parse(std::string_view text);

private:
    std::vector<ProjectEntry> m_entries;
};

// The file operations a save uses; tests replace them to make each step fail.
struct FileOps {
    std::function<bool(int fd, const void* data, std::size_t size)> write;
    std::function<bool(int fd)> sync;
    std::function<bool(const std::string& from, const std::string& to)> rename;
    // Makes the renamed entry in the folder durable; until then a power loss may bring back the old file.
    std::function<bool(const std::string& folder)> syncFolder;
    static FileOps Posix();
};

// Reads the project file; a missing file is an error unless allowMissing (then an empty project).
std::optional<ProjectError> LoadProject(const std::string& path, CProject& project,
                                        bool allowMissing = false);
std::optional<ProjectError> SaveProject(const std::string& path, const CProject& project,
                                        const FileOps& ops = FileOps::Posix());

} // namespace frameproject
