// A plugin's file format through its slots, for the plugins whose
// formats need nothing beyond the table (passthru, a52enc); the input
// layout is described in slot_driver.h.
#include "slot_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    quellory::fuzz::DriveFormatSlots(data, size);
    return 0;
}
