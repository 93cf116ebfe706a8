// The passthru plugin's file format through its slots; the input layout is
// described in slot_driver.h.
#include "slot_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    quellory::fuzz::DriveFormatSlots(data, size);
    return 0;
}
