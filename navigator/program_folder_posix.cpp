#include "program_folder.h"

#include <filesystem>
#include <system_error>

namespace quellory::navigator {
namespace {

std::string ExecutableFolder() {
    std::error_code error;
    // /proc/self/exe names the real file, so a link to the program (such as
    // bin/quellory-navigator) still finds the files beside the program.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    std::string folder = exe.parent_path().string();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

std::string& Folder() {
    static std::string folder = ExecutableFolder();
    return folder;
}

}  // namespace

const std::string& ProgramFolder() {
    return Folder();
}

void SetProgramFolder(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    Folder() = std::move(folder);
}

}  // namespace quellory::navigator
