#include "interruption.h"

#include <windows.h>

#include <csignal>

namespace quellory::convhost {
namespace {

// The system runs this on a thread of its own for each console event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    // All three end the conversion as Ctrl-C does on Linux; a second one
    // goes on to the default handler, which ends the program at once.
    if (RecordInterruption(SIGINT) != 0) return FALSE;
    // The process ends as soon as a close handler returns: this one waits
    // (the system allows a few seconds) while the conversion closes its
    // file and the program exits.
    if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
    return TRUE;
}

}  // namespace

void CatchInterruptions() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

// Windows has no file size limit signal: a write past a limit just fails.
void IgnoreFileSizeLimitSignal() {}

}  // namespace quellory::convhost
