#include <windows.h>

#include <cstdint>

#include "progress_channel.h"

namespace quellory {

ProgressReporter ReportProgressTo(long long channel) {
    // The value of the pipe handle the parent had this process inherit.
    HANDLE pipe = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(channel));
    return [pipe](double done, double total) {
        std::string line = ProgressReport(done, total);
        DWORD written = 0;
        // A parent that has gone away makes the write fail; nothing more.
        WriteFile(pipe, line.data(), DWORD(line.size()), &written, nullptr);
    };
}

}  // namespace quellory
