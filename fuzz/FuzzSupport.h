// Small helpers shared by the fuzz targets.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace fuzz {

inline std::string_view Bytes(const uint8_t* data, size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// A broken promise of the code under test: crash, so that the fuzzer keeps the input.
inline void Require(bool condition) {
    if (!condition)
        std::abort();
}

// A memory stream holding the bytes, positioned at their start.
inline CComPtr<IStream> StreamOf(const uint8_t* data, size_t size) {
    CComPtr<IStream> stream;
    Require(SUCCEEDED(CreateMemoryStream(&stream)));
    ULONG written = 0;
    if (size > 0)
        stream->Write(data, static_cast<ULONG>(size), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Points the registry store at an empty folder of this process, so that no class registered on the
// machine is ever created from fuzz input.
inline bool IsolateRegistry() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dtm-fuzz-registry-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return setenv("DTM_REGISTRY_DIR", folder.c_str(), 1) == 0;
}

} // namespace fuzz
