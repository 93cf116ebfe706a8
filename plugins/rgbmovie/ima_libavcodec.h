// libavcodec's adpcm_ima_wav encoder and decoder, driven through the
// library, as the peer the IMA ADPCM tests and the benchmark measure
// against. Encoding starts every stream at step index 0, as libavcodec
// does; `trellis` is its codec context option (0: nearest code).
#pragma once

#include <cstdint>
#include <vector>

namespace quellory::rgbmovie::testing {

// Whole blocks of `pcm` (interleaved); empty when the encoder does not open.
std::vector<uint8_t> EncodeWithLibavcodec(const std::vector<int16_t>& pcm, int sampleRate, int channels,
                                          int blockAlign, int trellis);
// Interleaved PCM of every block; empty when a block is refused.
std::vector<int16_t> DecodeWithLibavcodec(const std::vector<uint8_t>& blocks, int sampleRate, int channels,
                                          int blockAlign);

}  // namespace quellory::rgbmovie::testing
