#include "audio_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "errors.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace quellory::convhost {

std::string LayoutText(const AVChannelLayout& layout) {
    AVChannelLayout known{};
    // Only a native layout has a name every filter option parses.
    if (layout.order != AV_CHANNEL_ORDER_NATIVE || av_channel_layout_check(&layout) == 0)
        av_channel_layout_default(&known, layout.nb_channels);
    else if (av_channel_layout_copy(&known, &layout) < 0)
        throw std::bad_alloc();
    char text[128] = {};
    int result = av_channel_layout_describe(&known, text, sizeof text);
    av_channel_layout_uninit(&known);
    if (result < 0) throw ConversionError("cannot name a layout of " + std::to_string(layout.nb_channels) + " channels");
    return text;
}

AudioFeed::AudioFeed(int sampleRate, int channels, Writer writer)
    : sampleRate_(sampleRate), channels_(channels), writer_(std::move(writer)),
      block_(std::size_t(kBlockFrames) * channels * 2) {
    AVChannelLayout out{};
    av_channel_layout_default(&out, channels);
    outputLayout_ = LayoutText(out);
    av_channel_layout_uninit(&out);
}

AudioFeed::~AudioFeed() { av_channel_layout_uninit(&sourceLayout_); }

bool AudioFeed::SameSource(const AVFrame& audio) const {
    return audio.sample_rate == sourceRate_ && audio.format == sourceFormat_ &&
           av_channel_layout_compare(&audio.ch_layout, &sourceLayout_) == 0;
}

void AudioFeed::Build(const AVFrame& audio) {
    std::string args = "sample_rate=" + std::to_string(audio.sample_rate) +
                       ":sample_fmt=" + (av_get_sample_fmt_name(AVSampleFormat(audio.format)) ?: "none") +
                       ":channel_layout=" + LayoutText(audio.ch_layout) +
                       ":time_base=1/" + std::to_string(audio.sample_rate);
    // async=1 fills gaps with silence and trims overlaps once the sound is
    // further than min_hard_comp from its time stamps; first_pts puts the
    // first sample where the output stands (0, or after a new chain the
    // sound produced so far), so a late start gets silence in front.
    std::string filters = "aresample=osr=" + std::to_string(sampleRate_) + ":ochl=" + outputLayout_ +
                          ":osf=s16:async=1:min_hard_comp=" + std::to_string(kMaxDriftSeconds) +
                          ":first_pts=" + std::to_string(produced_) +
                          ",aformat=sample_fmts=s16:sample_rates=" + std::to_string(sampleRate_) +
                          ":channel_layouts=" + outputLayout_;
    // aresample has no slices: a thread pool would only cost its start.
    graph_ = std::make_unique<FilterGraph>(AVMEDIA_TYPE_AUDIO, args, filters, 1);
    sourceRate_ = audio.sample_rate;
    sourceFormat_ = audio.format;
    av_channel_layout_uninit(&sourceLayout_);
    if (av_channel_layout_copy(&sourceLayout_, &audio.ch_layout) < 0) throw std::bad_alloc();
}

void AudioFeed::Push(const AVFrame& audio, double seconds) {
    if (graph_ && !SameSource(audio)) Close();
    if (!graph_) Build(audio);
    AVFrame* frame = pushed_.get();
    if (av_frame_ref(frame, &audio) < 0) throw std::bad_alloc();
    frame->pts = std::llround(seconds * audio.sample_rate);
    endPts_ = frame->pts + audio.nb_samples;
    graph_->Push(frame);
    Drain();
}

void AudioFeed::Drain() {
    graph_->Pull([this](AVFrame& frame) { Append(frame.data[0], frame.nb_samples); });
}

void AudioFeed::Close() {
    graph_->Close(endPts_);
    Drain();
    graph_.reset();
}

void AudioFeed::Append(const uint8_t* pcm, int64_t frames) {
    const std::size_t frameBytes = std::size_t(channels_) * 2;
    while (frames > 0) {
        std::size_t take = std::min<std::size_t>(std::size_t(frames), (block_.size() - blockFill_) / frameBytes);
        if (pcm) {
            std::memcpy(block_.data() + blockFill_, pcm, take * frameBytes);
            pcm += take * frameBytes;
        } else {
            std::memset(block_.data() + blockFill_, 0, take * frameBytes);
        }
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

void AudioFeed::Flush() {
    if (graph_) Close();
}

void AudioFeed::Finish(int64_t totalFrames) {
    Flush();
    if (totalFrames > produced_) Append(nullptr, totalFrames - produced_);
    FlushBlock();
}

}  // namespace quellory::convhost
