#include <windows.h>

#include <cstdint>
#include <memory>

#include "progress_channel.h"

namespace quellory {

ProgressReporter ReportProgressTo(long long channel) {
    // The value of the pipe handle the parent had this process inherit. A
    // value that names no pipe (it could be a file's, later the output's)
    // gets no reports; a copy is kept, so the value may be reused freely.
    HANDLE given = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(channel));
    HANDLE pipe = nullptr;
    if (channel <= 0 || GetFileType(given) != FILE_TYPE_PIPE ||
        !DuplicateHandle(GetCurrentProcess(), given, GetCurrentProcess(), &pipe, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return [](double, double) {};
    auto owned = std::shared_ptr<void>(pipe, CloseHandle);
    return [owned](double done, double total) {
        std::string line = ProgressReport(done, total);
        DWORD written = 0;
        // A parent that has gone away makes the write fail; nothing more.
        WriteFile(owned.get(), line.data(), DWORD(line.size()), &written, nullptr);
    };
}

}  // namespace quellory
