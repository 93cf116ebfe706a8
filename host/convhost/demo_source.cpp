#include "demo_source.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "interruption.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

struct Yuv {
    uint8_t y, u, v;
};

// BT.601 limited range, as standard-definition video carries it.
constexpr Yuv ToYuv(int r, int g, int b) {
    double y = 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255;
    double u = 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255;
    double v = 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255;
    return {uint8_t(y + 0.5), uint8_t(u + 0.5), uint8_t(v + 0.5)};
}

// 75 % bars: white, yellow, cyan, green, magenta, red, blue, black.
constexpr Yuv kBars[8] = {ToYuv(191, 191, 191), ToYuv(191, 191, 0), ToYuv(0, 191, 191), ToYuv(0, 191, 0),
                          ToYuv(191, 0, 191),   ToYuv(191, 0, 0),   ToYuv(0, 0, 191),   ToYuv(0, 0, 0)};
constexpr int kPixelsPerFrame = 4;

const Yuv& BarAt(int x, int64_t index) {
    int width = DemoSource::kWidth;
    int shifted = int(((x - index * kPixelsPerFrame) % width + width) % width);
    return kBars[shifted * 8 / width];
}

}  // namespace

SourceInfo DemoSource::Info() const {
    SourceInfo info;
    info.hasVideo = info.hasAudio = true;
    info.width = kWidth;
    info.height = kHeight;
    info.frameRate = av_q2d(kFrameRate);
    info.sampleRate = kSampleRate;
    info.channels = kChannels;
    info.duration = kSeconds;
    return info;
}

void DemoSource::DrawBars(AVFrame& picture, int64_t index) {
    for (int x = 0; x < kWidth; ++x) picture.data[0][x] = BarAt(x, index).y;
    for (int x = 0; x < kWidth / 2; ++x) {
        picture.data[1][x] = BarAt(2 * x, index).u;
        picture.data[2][x] = BarAt(2 * x, index).v;
    }
    for (int row = 1; row < kHeight; ++row)
        std::memcpy(picture.data[0] + row * picture.linesize[0], picture.data[0], kWidth);
    for (int plane = 1; plane < 3; ++plane)
        for (int row = 1; row < kHeight / 2; ++row)
            std::memcpy(picture.data[plane] + row * picture.linesize[plane], picture.data[plane], kWidth / 2);
}

std::string DemoSource::Run(FrameSink& sink, bool wantAudio, bool wantVideo) {
    FramePtr picture = AllocFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->colorspace = AVCOL_SPC_SMPTE170M;
    if (av_frame_get_buffer(picture.get(), 0) < 0) throw std::bad_alloc();

    FramePtr sound = AllocFrame();
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = kSampleRate;
    av_channel_layout_default(&sound->ch_layout, kChannels);
    sound->nb_samples = kAudioFrameSamples;
    if (av_frame_get_buffer(sound.get(), 0) < 0) throw std::bad_alloc();

    const double frameSeconds = 1 / av_q2d(kFrameRate);
    const int64_t totalSamples = int64_t(kSeconds * kSampleRate);
    int64_t frameIndex = 0, sampleIndex = 0;
    bool videoLeft = wantVideo, audioLeft = wantAudio;
    while (videoLeft || audioLeft) {
        StopIfInterrupted();
        double videoTime = double(frameIndex) * frameSeconds;
        double audioTime = double(sampleIndex) / kSampleRate;
        if (videoLeft && (!audioLeft || videoTime <= audioTime)) {
            if (av_frame_make_writable(picture.get()) < 0) throw std::bad_alloc();
            DrawBars(*picture, frameIndex);
            picture->pts = frameIndex;
            sink.OnVideoFrame(*picture, videoTime, frameSeconds);
            sink.OnProgress(videoTime);
            videoLeft = double(++frameIndex) * frameSeconds < kSeconds;
        } else {
            if (av_frame_make_writable(sound.get()) < 0) throw std::bad_alloc();
            int count = int(std::min<int64_t>(kAudioFrameSamples, totalSamples - sampleIndex));
            sound->nb_samples = count;
            auto* samples = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int i = 0; i < count; ++i) {
                double phase = 2 * std::numbers::pi * kToneHz * double(sampleIndex + i) / kSampleRate;
                int16_t value = int16_t(std::lround(16384 * std::sin(phase)));  // -6 dBFS
                for (int c = 0; c < kChannels; ++c) samples[i * kChannels + c] = value;
            }
            sound->pts = sampleIndex;
            sink.OnAudioFrame(*sound, audioTime);
            sink.OnProgress(audioTime);
            sampleIndex += count;
            audioLeft = sampleIndex < totalSamples;
        }
    }
    return {};
}

}  // namespace quellory::convhost
