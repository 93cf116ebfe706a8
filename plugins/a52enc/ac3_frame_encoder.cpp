#include "ac3_frame_encoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace a52enc {

namespace {

// The output buffer belongs to the encoder state, never to libavcodec.
void KeepOutput(void*, uint8_t*) {}

}  // namespace

Ac3FrameEncoder::~Ac3FrameEncoder() { Release(); }

bool Ac3FrameEncoder::Open(int32_t sampleRate, int32_t channels, int32_t bitRate,
                           uint8_t* output, std::size_t outputCapacity) {
    Release();
    const AVCodec* codec = avcodec_find_encoder_by_name("ac3_fixed");
    if (!codec || !output) return false;
    context_ = avcodec_alloc_context3(codec);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!context_ || !frame_ || !packet_) {
        Release();
        return false;
    }

    // The library takes planar 32-bit samples only; its default layout for
    // the channel count is the order of the interleaved input.
    context_->sample_fmt = AV_SAMPLE_FMT_S32P;
    context_->sample_rate = sampleRate;
    context_->bit_rate = bitRate;
    context_->time_base = AVRational{1, sampleRate > 0 ? sampleRate : 1};
    av_channel_layout_default(&context_->ch_layout, channels);
    output_ = output;
    outputCapacity_ = outputCapacity;
    // With DR1 the library writes each sync frame straight into our output
    // buffer, so a frame is copied once: from there to the caller.
    if (codec->capabilities & AV_CODEC_CAP_DR1) {
        context_->opaque = this;
        context_->get_encode_buffer = ProvideOutput;
    }
    if (avcodec_open2(context_, codec, nullptr) < 0 ||
        context_->frame_size != kSamplesPerFrame) {
        Release();
        return false;
    }

    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    frame_->nb_samples = kSamplesPerFrame;
    if (av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout) < 0 ||
        av_frame_get_buffer(frame_, 0) < 0) {
        Release();
        return false;
    }
    nextPts_ = 0;
    return true;
}

void Ac3FrameEncoder::Release() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    output_ = nullptr;
    outputCapacity_ = 0;
}

int Ac3FrameEncoder::channels() const { return context_ ? context_->ch_layout.nb_channels : 0; }

int64_t Ac3FrameEncoder::bitRate() const { return context_ ? context_->bit_rate : 0; }

int Ac3FrameEncoder::ProvideOutput(AVCodecContext* context, AVPacket* packet, int) {
    auto* self = static_cast<Ac3FrameEncoder*>(context->opaque);
    if (packet->size < 0 ||
        std::size_t(packet->size) + AV_INPUT_BUFFER_PADDING_SIZE > self->outputCapacity_)
        return AVERROR(ENOMEM);
    packet->buf = av_buffer_create(self->output_, self->outputCapacity_, KeepOutput, nullptr, 0);
    if (!packet->buf) return AVERROR(ENOMEM);
    packet->data = packet->buf->data;
    return 0;
}

int Ac3FrameEncoder::EncodeFrame(const int16_t* interleaved) {
    if (!context_ || av_frame_make_writable(frame_) < 0) return 0;

    const int channelCount = context_->ch_layout.nb_channels;
    for (int c = 0; c < channelCount; ++c) {
        auto* plane = reinterpret_cast<int32_t*>(frame_->extended_data[c]);
        const int16_t* sample = interleaved + c;
        for (int i = 0; i < kSamplesPerFrame; ++i, sample += channelCount)
            plane[i] = int32_t(*sample) * 65536;  // 16-bit PCM in the top half
    }
    frame_->pts = nextPts_;
    nextPts_ += kSamplesPerFrame;

    // The encoder gives exactly one packet for each frame it accepts.
    if (avcodec_send_frame(context_, frame_) < 0) return 0;
    if (avcodec_receive_packet(context_, packet_) < 0) return 0;
    int length = packet_->size;
    if (packet_->data != output_) {
        if (std::size_t(length) <= outputCapacity_) std::memcpy(output_, packet_->data, length);
        else length = 0;
    }
    av_packet_unref(packet_);
    return length;
}

}  // namespace a52enc
