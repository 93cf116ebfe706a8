// Drives the one file format of a plugin linked into the fuzz target
// through its slots, as a host would, from one fuzz input:
//
//   bytes 0-111  the MediaParams record, byte for byte (little-endian)
//   byte 112     bit 0: pass the audio half through the audio encoder's
//                       AdjustAudioParams first; bit 1: the video half
//                       through AdjustVideoParams; bit 2: Create gets a null
//                       record; bit 3: Create gets a null path
//   then, until the input ends, one write per record:
//     byte       bit 0: 0 WriteVideo, 1 WriteAudio; bit 1: a null data pointer;
//                bit 2: no write, but from here on the file may grow to
//                `count` bytes only, at least 64 KiB (a full disk; a count
//                of 0 or less lifts the limit)
//     4 bytes    the byte count, a little-endian int32; a count above 1 MiB
//                is taken modulo 1 MiB + 1
//     byte       L, the length of the fill pattern, then L bytes of it: the
//                buffer of `count` bytes repeats the pattern (zeros for L 0)
//
// The buffer handed to a write slot is exactly as long as its count (none
// for a count of 0 or less), so a slot that reads past it is caught. A slot
// the format does not have is skipped. Writes stop once 4 MiB have been
// handed over; Close always follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plugin_interface.h"

namespace quellory::fuzz {

struct SlotRunResult {
    bool created = false;
    std::string outputPath;  // the file Create was asked to make
};

// Creates a file as the format's Create slot does, with small RIFF parts.
using SmallPartsCreate = FormatHandle (*)(const char16_t* path, const MediaParams* params);

SlotRunResult DriveFormatSlots(const uint8_t* data, std::size_t size, SmallPartsCreate smallParts = nullptr);

}  // namespace quellory::fuzz
