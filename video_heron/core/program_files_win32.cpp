#include "program_files.h"

#include <windows.h>

#include <string>

namespace quellory::heron {

std::filesystem::path ProgramFolder() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, name.data(), DWORD(name.size()));
        if (length == 0) return {};
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

std::filesystem::path ConvhostProgram() { return ProgramFolder() / L"convhost.exe"; }

}  // namespace quellory::heron
