#include "platform/ui/BrowserAccess.h"

#include "platform/ui/Browser.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <mutex>

namespace ui {
namespace {

std::mutex g_rootLock;
std::optional<std::filesystem::path> g_root;

bool HasScheme(std::wstring_view address) {
    size_t colon = address.find(L':');
    if (colon == std::wstring_view::npos || colon < 2) // "C:" is a drive
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::iswalpha(address[i]) && !(i > 0 && (std::iswdigit(address[i]) || address[i] == L'+' ||
                                                      address[i] == L'-' || address[i] == L'.')))
            return false;
    return true;
}

bool IsFileUrl(std::wstring_view address) {
    return address.size() >= 5 && std::towlower(address[0]) == L'f' && std::towlower(address[1]) == L'i' &&
           std::towlower(address[2]) == L'l' && std::towlower(address[3]) == L'e' && address[4] == L':';
}

// %XX as UTF-8 bytes; a bad escape stays as it is.
std::string PercentDecoded(std::wstring_view text) {
    std::string utf8 = win32::NativePath(text);
    std::string out;
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size() && hex(utf8[i + 1]) >= 0 && hex(utf8[i + 2]) >= 0) {
            out += char(hex(utf8[i + 1]) * 16 + hex(utf8[i + 2]));
            i += 2;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

bool Inside(const std::filesystem::path& file, const std::filesystem::path& root) {
    if (root.empty())
        return false;
    auto f = file.begin();
    for (const auto& part : root) {
        if (part.empty()) // a trailing separator
            continue;
        if (f == file.end() || *f != part)
            return false;
        ++f;
    }
    return true;
}

std::optional<std::filesystem::path> Canonical(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (error)
        return std::nullopt;
    return canonical;
}

} // namespace

void SetBrowserRoot(const std::wstring& folder) {
    std::optional<std::filesystem::path> root;
    if (!folder.empty()) // a root that does not exist allows nothing
        root = Canonical(win32::NativePath(folder)).value_or(std::filesystem::path());
    std::lock_guard guard(g_rootLock);
    g_root = root;
}

std::optional<std::filesystem::path> BrowserRoot() {
    std::lock_guard guard(g_rootLock);
    return g_root;
}

std::optional<std::filesystem::path> LocalFileOf(std::wstring_view address) {
    address = address.substr(0, address.find_first_of(L"#?"));
    std::string native;
    if (IsFileUrl(address)) {
        std::wstring_view rest = address.substr(5);
        if (rest.substr(0, 2) == L"//") {
            rest.remove_prefix(2);
            size_t slash = rest.find(L'/');
            std::wstring_view host = rest.substr(0, slash);
            if (!host.empty() && host != L"localhost")
                return std::nullopt; // another machine
            rest = slash == std::wstring_view::npos ? std::wstring_view() : rest.substr(slash);
        }
        native = PercentDecoded(rest);
    } else if (!HasScheme(address)) {
        native = win32::NativePath(address);
    }
    if (native.empty() || native[0] != '/')
        return std::nullopt;
    return std::filesystem::path(native);
}

std::wstring ResolveAddress(std::wstring_view page, std::wstring_view target) {
    if (target.empty())
        return std::wstring(page);
    if (HasScheme(target) || target[0] == L'\\' || target[0] == L'/')
        return std::wstring(target);
    if (target[0] == L'#')
        return std::wstring(page.substr(0, page.find(L'#'))) + std::wstring(target);
    bool url = IsFileUrl(page);
    std::wstring_view base = page.substr(0, page.find_first_of(L"#?"));
    size_t cut = base.find_last_of(url ? L"/" : L"\\/");
    std::wstring folder(cut == std::wstring_view::npos ? std::wstring_view() : base.substr(0, cut + 1));
    std::wstring relative(target);
    if (!url)
        for (auto& c : relative)
            if (c == L'/')
                c = L'\\';
    return folder + relative;
}

std::optional<std::string> CBrowserAccess::Read(std::wstring_view address) {
    auto file = LocalFileOf(address);
    if (!file)
        return std::nullopt;
    auto canonical = Canonical(*file);
    if (!canonical || !std::filesystem::is_regular_file(*canonical))
        return std::nullopt;
    std::optional<std::filesystem::path> root = BrowserRoot();
    if (!root) {
        if (!m_ownRoot)
            m_ownRoot = canonical->parent_path();
        root = m_ownRoot;
    }
    if (!Inside(*canonical, *root))
        return std::nullopt;
    std::ifstream in(*canonical, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::error_code error;
    std::string content(size_t(std::min(std::filesystem::file_size(*canonical, error), kMaxFileBytes)), '\0');
    in.read(content.data(), std::streamsize(content.size()));
    content.resize(size_t(in.gcount()));
    return content;
}

} // namespace ui
