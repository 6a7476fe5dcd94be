// Paths stay in their Windows form wherever the system computes with them (".\XML\x.xml",
// "\" separators) and become native only at the file-system boundary.
#pragma once

#include <string>
#include <string_view>

namespace win32 {
// "\" becomes "/", the text becomes UTF-8. A drive prefix ("C:") is kept as it stands.
std::string NativePath(std::wstring_view windowsPath);
// The reverse for paths handed back to the system ("/" stays "/": both separators are accepted).
std::wstring SystemPath(std::string_view nativePath);
// The Windows form of a native path: the text as wide characters with "\" separators, the form the
// platform hands paths back in (module file names, current and temporary folders, full path names).
std::wstring WindowsPath(std::string_view nativePath);
// Absolute when it starts with "/" or "\", or has a drive ("C:\").
bool IsAbsolutePath(std::wstring_view path);
} // namespace win32
