// The stereo search with the AVX-512 (BW, VL) forms of the operations AVX2
// takes two or three instructions for: the 64-bit minimum of the ranking
// and the unsigned 16-bit compares, on the same 256-bit vectors. This file
// alone is built for AVX-512; the search picks it at run time.
//
// Built with QUELLORY_AVX512_EMULATED, the same lines compile against
// SIMDe's portable forms of the intrinsics instead, as
// SearchStereoAvx512Emulated: the tests run that on processors without
// AVX-512.
#ifdef QUELLORY_AVX512_EMULATED
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx512.h>
// SIMDe 0.7.4 lacks two of these intrinsics: made of the ones it has, as
// their definitions read.
#ifndef _mm256_min_epi64
#define _mm256_min_epi64(a, b) simde_mm256_blendv_epi8(a, b, simde_mm256_cmpgt_epi64(a, b))
#endif
#ifndef _mm256_cmpgt_epu16_mask
#define _mm256_cmpgt_epu16_mask(a, b) simde__mmask16(~simde_mm256_cmple_epu16_mask(a, b))
#endif
#define SearchStereoAvx512 SearchStereoAvx512Emulated
#else
#include <immintrin.h>
#endif

#include "ima_trellis_stereo_lanes.h"

namespace quellory::ima::trellis {
namespace {

struct Avx512Lanes : Avx2Lanes {
    static V GreaterUnsigned(V a, V b) { return _mm256_movm_epi16(_mm256_cmpgt_epu16_mask(a, b)); }
    static V NotAboveUnsigned(V a, V b) { return _mm256_movm_epi16(_mm256_cmple_epu16_mask(a, b)); }
    static V Min64(V a, V b) { return _mm256_min_epi64(a, b); }
};

}  // namespace

void SearchStereoAvx512(const StereoBlock& block) { StereoSearch<Avx512Lanes>::Run(block); }

}  // namespace quellory::ima::trellis
