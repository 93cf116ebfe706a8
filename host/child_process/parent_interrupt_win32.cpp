#include <windows.h>

#include "parent_interrupt.h"

namespace quellory {
namespace {

DWORD WINAPI WaitForClosedInput(void* interrupt) {
    char byte;
    DWORD got = 0;
    // Nothing is ever written: the read ends when the parent closes its end.
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) && got > 0) {
    }
    reinterpret_cast<void (*)()>(interrupt)();
    return 0;
}

}  // namespace

void CallOnParentInterrupt(void (*interrupt)()) {
    // A console or a file as standard input is no parent's pipe.
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE || GetFileType(input) != FILE_TYPE_PIPE) return;
    HANDLE thread = CreateThread(nullptr, 0, WaitForClosedInput, reinterpret_cast<void*>(interrupt), 0, nullptr);
    if (thread) CloseHandle(thread);
}

}  // namespace quellory
