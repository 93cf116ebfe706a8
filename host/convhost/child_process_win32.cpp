// The batch's child processes are not built for Windows yet: the batch form
// says so, and the single-file form is unaffected.
#include "child_process.h"

#include "errors.h"

namespace quellory::convhost {

struct ChildProcess::Pipes {};

bool ChildProcessesAvailable() { return false; }

ChildProcess::ChildProcess(const std::vector<std::string>&) {
    throw UsageError("the batch form (--to) is not available on this platform");
}

ChildProcess::~ChildProcess() = default;

void ChildProcess::Signal(int) {}

void ChildProcess::Take(bool) {}

void ChildProcess::Poll(const std::vector<ChildProcess*>&, int) {}

ProgressLine::Reporter ReportProgressTo(int) { return nullptr; }

}  // namespace quellory::convhost
