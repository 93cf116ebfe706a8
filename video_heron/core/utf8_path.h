// Paths cross every boundary of the window (arguments of `convhost`, the
// settings file, the toolkits) as UTF-8, on Windows too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quellory::heron {

inline std::string Utf8(const std::filesystem::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace quellory::heron
