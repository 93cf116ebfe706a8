#include "interruption.h"

#include <atomic>
#include <csignal>

#include "errors.h"

namespace quellory::convhost {
namespace {

std::atomic<int> caught{0};

}  // namespace

int RecordInterruption(int signal) { return caught.exchange(signal); }

int CaughtSignal() { return caught.load(); }

void StopIfInterrupted() {
    if (int signal = caught.load(); signal != 0)
        throw ConversionError(signal == SIGINT ? "interrupted" : "terminated");
}

}  // namespace quellory::convhost
