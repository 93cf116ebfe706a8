// An empty driver table, linked into tests that show what happens on a
// system without an IMA ADPCM codec.
#include "ima_codec.h"

namespace quellory::ima {

std::span<const DriverDescription> InstalledDrivers() { return {}; }

}  // namespace quellory::ima
