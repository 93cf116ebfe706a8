// What the IMA ADPCM quality checks share, in the tests and the benchmark:
// test signals, the signal-to-noise ratio, and whole streams encoded and
// decoded with this suite's codec.
#pragma once

#include <cstdint>
#include <vector>

#include "ima_adpcm.h"

namespace quellory::rgbmovie::testing {

// Interleaved 16-bit PCM, deterministic. A logarithmic sweep plus noise at
// `level` of full scale.
std::vector<int16_t> SweepWithNoise(int sampleRate, int channels, double seconds, double level);
// Two quiet tones (440 and 660 Hz, about -40 dB) under a slow tremolo:
// where the two decoder arithmetics drift apart.
std::vector<int16_t> QuietTonesWithTremolo(int sampleRate, int channels, double seconds);
// Piano-like notes, every half second a new one, whose harmonics decay.
std::vector<int16_t> DecayingNotes(int sampleRate, int channels, double seconds);

// Signal-to-noise ratio of `decoded` against `reference` in dB over the
// common length.
double SnrDb(const std::vector<int16_t>& reference, const std::vector<int16_t>& decoded);

// Whole blocks of `pcm` (a tail shorter than a block is left out).
std::vector<uint8_t> EncodeImaStream(const std::vector<int16_t>& pcm, int channels, int blockAlign,
                                     ima::CodeSearch search,
                                     ima::TrellisSearch::Lanes lanes = ima::TrellisSearch::Lanes::kFastest);
std::vector<int16_t> DecodeImaStream(const std::vector<uint8_t>& blocks, int channels, int blockAlign,
                                     ima::Arithmetic arithmetic);

}  // namespace quellory::rgbmovie::testing
