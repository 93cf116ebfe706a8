#include "interruption.h"

#include <atomic>
#include <csignal>

#include "errors.h"

namespace quellory::convhost {
namespace {

std::atomic<int> caught{0};

extern "C" void OnSignal(int signal) {
    if (caught.exchange(signal) != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

void CatchInterruptions() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int CaughtSignal() { return caught.load(); }

void IgnoreFileSizeLimitSignal() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

void StopIfInterrupted() {
    if (int signal = caught.load(); signal != 0)
        throw ConversionError(signal == SIGINT ? "interrupted" : "terminated");
}

}  // namespace quellory::convhost
