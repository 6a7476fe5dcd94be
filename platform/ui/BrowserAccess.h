// Which files a browser page may read: an address made a local file, resolved and checked against
// the allowed folders before a byte is read. Internal to platform_ui.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The file an address names: an absolute path in Windows form or a "file:" URL (its fragment and
// query left out); nothing for other schemes and relative paths.
std::optional<std::filesystem::path> LocalFileOf(std::wstring_view address);

// The address of `target` as the page at `page` names it: itself when absolute or with a scheme,
// else beside the page, in the page's form.
std::wstring ResolveAddress(std::wstring_view page, std::wstring_view target);

class CBrowserAccess {
public:
    // Up to this much of a file is read; a longer page shows what was read.
    static constexpr std::uintmax_t kMaxFileBytes = 4 << 20;

    // The content of the file the address names, when it lies inside the allowed folders. The
    // first file read without a process-wide root makes its folder this browser's root.
    std::optional<std::string> Read(std::wstring_view address);

private:
    std::optional<std::filesystem::path> m_ownRoot;
};

// The process-wide root, canonical (empty when the folder named does not exist); none when unset.
std::optional<std::filesystem::path> BrowserRoot();

} // namespace ui
