#include "program_folder.h"

#include "program_folder_system.h"

namespace quellory::navigator {
namespace {

std::string& Folder() {
    static std::string folder = system::ExecutableFolder();
    return folder;
}

}  // namespace

const std::string& ProgramFolder() {
    return Folder();
}

void SetProgramFolder(std::string folder) {
    system::EndWithSeparator(folder);
    Folder() = std::move(folder);
}

}  // namespace quellory::navigator
