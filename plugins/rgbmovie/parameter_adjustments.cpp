#include "parameter_adjustments.h"

namespace quellory::rgbmovie {

int32_t AdjustImaAudioParams(AudioParams* audio) {
    if (!audio) return 0;
    audio->fourcc = FourCC("APCM");
    audio->bitsPerSample = 16;
    audio->bitRate = 22050;
    audio->hostField10 = 0;
    audio->hostField14 = 22050;
    const int32_t rate = audio->sampleRate;
    if (rate != 8000 && rate != 11025 && rate != 22050 && rate != 44100) audio->sampleRate = 22050;
    if (audio->channels != 1 && audio->channels != 2) audio->channels = 2;
    return 1;
}

int32_t AdjustRgb565VideoParams(VideoParams* video) {
    if (!video) return 0;
    video->fourcc = FourCC("565 ");
    // A rate that is not a number fails this test and stays.
    if (video->frameRate >= 15.0) video->frameRate = 15.0;
    video->hostField1C = 0;
    return 1;
}

}  // namespace quellory::rgbmovie
