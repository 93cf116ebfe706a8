#include "demo_source.h"

#include <algorithm>

#include "demo_signal.h"
#include "interruption.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {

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
    demo::DrawBars(picture.data[0], picture.linesize[0], picture.data[1], picture.linesize[1], picture.data[2],
                   picture.linesize[2], kWidth, kHeight, index);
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
                const int16_t value = demo::ToneSample(sampleIndex + i, kSampleRate);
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
