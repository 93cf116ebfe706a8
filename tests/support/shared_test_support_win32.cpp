// The Windows bodies: the scratch folder and its environment. Windows test
// programs run no outside programs, so RunProgram and the ffprobe readers
// have no body here (the Linux side reads the Windows files).
#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "shared_test_support.h"

namespace quellory::testing {

ScratchFolder::ScratchFolder(const std::string& prefix) {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0; path_.empty(); ++attempt) {
        if (attempt == 1000) throw std::runtime_error("no scratch folder under " + base.string());
        const std::filesystem::path candidate =
            base / (prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount()) +
                    "-" + std::to_string(attempt));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) path_ = candidate;
    }
    if (const wchar_t* log = _wgetenv(L"TRACEKIT_LOG")) previousLog_ = std::filesystem::path(log).string();
    _wputenv_s(L"TRACEKIT_LOG", (path_ / "trace.log").c_str());
}

ScratchFolder::~ScratchFolder() {
    _wputenv_s(L"TRACEKIT_LOG", previousLog_ ? std::filesystem::path(*previousLog_).c_str() : L"");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace quellory::testing
