#include "platform/win32/Path.h"

#include "platform/base/Text.h"

namespace win32 {

std::string NativePath(std::wstring_view windowsPath) {
    std::wstring p(windowsPath);
    for (auto& c : p)
        if (c == L'\\')
            c = L'/';
    return text::ToUtf8(p);
}

std::wstring SystemPath(std::string_view nativePath) {
    return text::FromUtf8(nativePath);
}

std::wstring WindowsPath(std::string_view nativePath) {
    std::wstring p = text::FromUtf8(nativePath);
    for (auto& c : p)
        if (c == L'/')
            c = L'\\';
    return p;
}

bool IsAbsolutePath(std::wstring_view path) {
    if (!path.empty() && (path[0] == L'/' || path[0] == L'\\'))
        return true;
    return path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

} // namespace win32
