// The stereo search in AVX2 (this file alone is built for it; the search
// picks it at run time).
#include <immintrin.h>

#include "ima_trellis_stereo_lanes.h"

namespace quellory::ima::trellis {

void SearchStereoAvx2(const StereoBlock& block) { StereoSearch<Avx2Lanes>::Run(block); }

}  // namespace quellory::ima::trellis
