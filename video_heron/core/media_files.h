// Which files of a dropped folder join the queue.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace quellory::heron {

// The extensions of video and sound files the host reads, in lower case,
// without the dot.
const std::vector<std::string_view>& MediaFileExtensions();
// True for the extensions of video and sound files the host reads.
bool IsMediaFileName(const std::filesystem::path& name);

// Dropped paths made into files: a file as it is, a folder as the media
// files directly in it, in name order. Unreadable folders give nothing.
std::vector<std::filesystem::path> ExpandDropped(const std::vector<std::filesystem::path>& paths);

}  // namespace quellory::heron
