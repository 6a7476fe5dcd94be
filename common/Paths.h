// File tests and path joining on Windows-form paths ("\" separators; "/" is accepted too).
#pragma once

#include "platform/base/Types.h"

#include <string>

// True when the path names an existing file or folder. Never throws.
bool FileExists(const std::wstring& path);
// folder + "\" + file; no second separator when the folder ends with one, ".\" for an empty folder.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& file);
// first + "/" + second, no second "/" when first ends with one.
std::wstring JoinUrlPath(const std::wstring& first, const std::wstring& second);
// The absolute folder of the module's file, with its trailing separator; "" when it cannot be
// found. The environment variable DTM_MODULE_DIR (a native path) stands for the folder of every
// module, so that tests can give a DTM the files of a fixture. Never throws.
std::wstring GetModuleDirectory(HMODULE module);
