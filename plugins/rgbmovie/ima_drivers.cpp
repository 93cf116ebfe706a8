// The driver table of the shipped plugin: this suite's IMA ADPCM encoder.
#include "ima_codec.h"

namespace quellory::ima {

namespace {
constexpr DriverDescription kDrivers[] = {
    {"Quellory IMA", "Quellory IMA ADPCM encoder", true},
};
}  // namespace

std::span<const DriverDescription> InstalledDrivers() { return kDrivers; }

}  // namespace quellory::ima
