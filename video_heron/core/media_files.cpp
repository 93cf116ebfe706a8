#include "media_files.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

#include "utf16.h"

namespace quellory::heron {

const std::vector<std::string_view>& MediaFileExtensions() {
    static const std::vector<std::string_view> kExtensions{
        "3gp", "ac3", "asf",  "avi", "divx", "dv",  "flac", "flv", "m2ts", "m2v", "m4a",
        "m4v", "mka", "mkv",  "mov", "mp3",  "mp4", "mpeg", "mpg", "mts",  "ogg", "ogv",
        "opus", "ts", "vob",  "wav", "webm", "wma", "wmv",  "y4m", "mxf"};
    return kExtensions;
}

bool IsMediaFileName(const std::filesystem::path& name) {
    const auto& kExtensions = MediaFileExtensions();
    std::string extension = PathToUtf8(name.extension());
    if (extension.size() < 2) return false;
    extension.erase(0, 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

std::vector<std::filesystem::path> ExpandDropped(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> files;
    for (const auto& path : paths) {
        std::error_code error;
        if (!std::filesystem::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::filesystem::path> inFolder;
        for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            if (it->is_regular_file(error) && IsMediaFileName(it->path().filename())) inFolder.push_back(it->path());
        std::sort(inFolder.begin(), inFolder.end());
        files.insert(files.end(), inFolder.begin(), inFolder.end());
    }
    return files;
}

}  // namespace quellory::heron
