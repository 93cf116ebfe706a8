// How the two encoders bring a host's requested parameters into the range
// the AVI writer handles.
#pragma once

#include <cstdint>

#include "plugin_interface.h"

namespace quellory::rgbmovie {

// "APCM": 16-bit PCM at 8000, 11025, 22050 or 44100 Hz (else 22050), mono
// or stereo (else stereo). 0 for a null record, else 1.
int32_t AdjustImaAudioParams(AudioParams* audio);

// "565 ": at most 15 frames per second. 0 for a null record, else 1.
int32_t AdjustRgb565VideoParams(VideoParams* video);

}  // namespace quellory::rgbmovie
