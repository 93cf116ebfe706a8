#include "program_files.h"

#include <system_error>

namespace quellory::heron {

std::filesystem::path ProgramFolder() {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path(error) : self.parent_path();
}

std::filesystem::path ConvhostProgram() { return ProgramFolder() / "convhost"; }

}  // namespace quellory::heron
