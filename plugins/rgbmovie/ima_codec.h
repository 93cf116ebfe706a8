// A tiny audio codec manager: a table of installed drivers that callers
// enumerate and query, and PCM -> IMA ADPCM conversion streams opened on a
// driver that convert whole blocks.
//
// The table is chosen at link time: ima_drivers.cpp installs this suite's
// encoder, no_ima_drivers.cpp (for tests) installs none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "media_formats.h"

namespace quellory::ima {

struct DriverDescription {
    const char* shortName;
    const char* longName;
    bool enabled;
};

// One entry of the table; its address identifies the driver.
using DriverId = const DriverDescription*;

// The installed drivers, defined by exactly one of the table files.
std::span<const DriverDescription> InstalledDrivers();

// Support flag reported for a driver that converts between formats.
inline constexpr uint32_t kSupportConverter = 0x1;

// Called once per enabled driver, in table order, until it returns zero.
using DriverEnumCallback = int (*)(DriverId driver, void* instance, uint32_t support);
void EnumerateDrivers(DriverEnumCallback callback, void* instance);

struct DriverDetails {
    std::string shortName;
    std::string longName;
};
// False for an identifier that is not in the table.
bool GetDriverDetails(DriverId driver, DriverDetails* details);

class Driver;
class ConversionStream;

// Null when the identifier is unknown or the driver is disabled.
Driver* OpenDriver(DriverId driver);
void CloseDriver(Driver* driver);

// Opens a conversion from 16-bit PCM to IMA ADPCM. Null when the driver
// refuses the pair: a block size that does not fit the block layout, or
// channels and rate that differ between the two formats.
ConversionStream* OpenConversion(Driver* driver, const rgbmovie::WaveFormatEx& source,
                                 const rgbmovie::ImaAdpcmWaveFormat& destination);
void CloseConversion(ConversionStream* stream);

// One conversion request and what it did.
struct ConversionHeader {
    const uint8_t* source = nullptr;
    uint32_t sourceLength = 0;
    uint32_t sourceLengthUsed = 0;
    uint8_t* destination = nullptr;
    uint32_t destinationLength = 0;
    uint32_t destinationLengthUsed = 0;
};

// Converts as many whole blocks from the start of the source as source and
// destination allow; reports the bytes consumed and produced.
bool ConvertBlocks(ConversionStream* stream, ConversionHeader* header);

}  // namespace quellory::ima
