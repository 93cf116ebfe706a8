#include "audio_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace quellory::convhost {

AudioFeed::AudioFeed(int sampleRate, int channels, Writer writer)
    : sampleRate_(sampleRate), channels_(channels), writer_(std::move(writer)),
      block_(std::size_t(kBlockFrames) * channels * 2) {}

void AudioFeed::Configure(const AVFrame& audio) {
    if (resampler_ && audio.sample_rate == inputRate_ && audio.format == inputFormat_ &&
        av_channel_layout_compare(&audio.ch_layout, &inputLayout_) == 0)
        return;
    if (resampler_) Append(nullptr, 0);  // drain what the old set-up still holds

    AVChannelLayout in{}, out{};
    if (audio.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&in, audio.ch_layout.nb_channels);
    else if (av_channel_layout_copy(&in, &audio.ch_layout) < 0)
        throw std::bad_alloc();
    av_channel_layout_default(&out, channels_);
    SwrContext* raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, sampleRate_, &in,
                                     AVSampleFormat(audio.format), audio.sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    resampler_.reset(raw);
    if (result >= 0) result = swr_init(resampler_.get());
    if (result < 0)
        throw ConversionError("cannot convert the audio to " + std::to_string(sampleRate_) + " Hz, " +
                              std::to_string(channels_) + " channels: " + AvErrorText(result));
    inputRate_ = audio.sample_rate;
    inputFormat_ = audio.format;
    av_channel_layout_uninit(&inputLayout_);
    av_channel_layout_copy(&inputLayout_, &audio.ch_layout);
}

void AudioFeed::Push(const AVFrame& audio, double seconds) {
    // Silence fills a late start and any gap in the time stamps, so the sound
    // stays in step with the pictures. Smaller differences after the start
    // are the rounding of the container's time stamps.
    int64_t delayed = resampler_ ? swr_get_delay(resampler_.get(), sampleRate_) : 0;
    int64_t missing = std::llround(seconds * sampleRate_) - produced_ - delayed;
    if (missing > (started_ ? std::llround(kGapSeconds * sampleRate_) : 0)) AppendSilence(missing);
    started_ = true;
    Configure(audio);
    Append(const_cast<const uint8_t**>(audio.extended_data), audio.nb_samples);
}

void AudioFeed::Append(const uint8_t** input, int inputFrames) {
    // Null input drains the resampler, as at the end of the stream.
    const std::size_t frameBytes = std::size_t(channels_) * 2;
    int room = swr_get_out_samples(resampler_.get(), inputFrames);
    if (room < 0) throw ConversionError("cannot resample the audio: " + AvErrorText(room));
    scratch_.resize(std::size_t(room) * frameBytes + frameBytes);
    uint8_t* out = scratch_.data();
    int got = swr_convert(resampler_.get(), &out, room + 1, input, inputFrames);
    if (got < 0) throw ConversionError("cannot resample the audio: " + AvErrorText(got));
    const uint8_t* from = scratch_.data();
    std::size_t left = std::size_t(got) * frameBytes;
    while (left > 0) {
        std::size_t take = std::min(left, block_.size() - blockFill_);
        std::memcpy(block_.data() + blockFill_, from, take);
        blockFill_ += take;
        from += take;
        left -= take;
        if (blockFill_ == block_.size()) FlushBlock();
    }
    produced_ += got;
}

void AudioFeed::AppendSilence(int64_t frames) {
    const std::size_t frameBytes = std::size_t(channels_) * 2;
    while (frames > 0) {
        std::size_t take = std::min<std::size_t>(frames, (block_.size() - blockFill_) / frameBytes);
        std::memset(block_.data() + blockFill_, 0, take * frameBytes);
        blockFill_ += take * frameBytes;
        produced_ += int64_t(take);
        frames -= int64_t(take);
        if (blockFill_ == block_.size()) FlushBlock();
    }
}

void AudioFeed::FlushBlock() {
    if (blockFill_ == 0) return;
    writer_({block_.data(), blockFill_});
    blockFill_ = 0;
}

void AudioFeed::Finish(int64_t totalFrames) {
    if (resampler_) Append(nullptr, 0);
    if (totalFrames > produced_) AppendSilence(totalFrames - produced_);
    FlushBlock();
    av_channel_layout_uninit(&inputLayout_);
}

}  // namespace quellory::convhost
