#include "program_folder_system.h"

#include <filesystem>
#include <system_error>

namespace quellory::navigator::system {

std::string ExecutableFolder() {
    std::error_code error;
    // /proc/self/exe names the real file, so a link to the program (such as
    // bin/quellory-navigator) still finds the files beside the program.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    std::string folder = exe.parent_path().string();
    EndWithSeparator(folder);
    return folder;
}

void EndWithSeparator(std::string& folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
}

}  // namespace quellory::navigator::system
