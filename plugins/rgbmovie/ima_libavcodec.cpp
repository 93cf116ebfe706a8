#include "ima_libavcodec.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

namespace quellory::rgbmovie::testing {

namespace {

AVCodecContext* OpenContext(const AVCodec* codec, int sampleRate, int channels, int blockAlign, int trellis) {
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!ctx) return nullptr;
    ctx->sample_rate = sampleRate;
    ctx->sample_fmt = AV_SAMPLE_FMT_S16P;
    av_channel_layout_default(&ctx->ch_layout, channels);
    ctx->block_align = blockAlign;
    ctx->trellis = trellis;
    ctx->bits_per_coded_sample = 4;
    if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
    return ctx;
}

}  // namespace

std::vector<uint8_t> EncodeWithLibavcodec(const std::vector<int16_t>& pcm, int sampleRate, int channels,
                                          int blockAlign, int trellis) {
    std::vector<uint8_t> blocks;
    AVCodecContext* ctx = OpenContext(avcodec_find_encoder(AV_CODEC_ID_ADPCM_IMA_WAV), sampleRate, channels,
                                      blockAlign, trellis);
    if (!ctx) return blocks;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->nb_samples = ctx->frame_size;
    frame->format = ctx->sample_fmt;
    av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
    av_frame_get_buffer(frame, 0);
    const std::size_t frames = pcm.size() / std::size_t(channels);
    const std::size_t size = std::size_t(ctx->frame_size);
    for (std::size_t at = 0; at + size <= frames; at += size) {
        av_frame_make_writable(frame);
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<int16_t*>(frame->data[c]);
            for (std::size_t i = 0; i < size; ++i) plane[i] = pcm[(at + i) * channels + c];
        }
        avcodec_send_frame(ctx, frame);
        while (avcodec_receive_packet(ctx, packet) == 0) {
            blocks.insert(blocks.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return blocks;
}

std::vector<int16_t> DecodeWithLibavcodec(const std::vector<uint8_t>& blocks, int sampleRate, int channels,
                                          int blockAlign) {
    std::vector<int16_t> pcm;
    AVCodecContext* ctx =
        OpenContext(avcodec_find_decoder(AV_CODEC_ID_ADPCM_IMA_WAV), sampleRate, channels, blockAlign, 0);
    if (!ctx) return pcm;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool refused = false;
    for (std::size_t at = 0; !refused && at + std::size_t(blockAlign) <= blocks.size(); at += blockAlign) {
        av_new_packet(packet, blockAlign);
        std::copy(&blocks[at], &blocks[at] + blockAlign, packet->data);
        refused = avcodec_send_packet(ctx, packet) < 0;
        av_packet_unref(packet);
        while (!refused && avcodec_receive_frame(ctx, frame) == 0) {
            const auto format = AVSampleFormat(frame->format);
            for (int i = 0; i < frame->nb_samples; ++i)
                for (int c = 0; c < channels; ++c)
                    pcm.push_back(av_sample_fmt_is_planar(format)
                                      ? reinterpret_cast<const int16_t*>(frame->extended_data[c])[i]
                                      : reinterpret_cast<const int16_t*>(frame->extended_data[0])[i * channels + c]);
            av_frame_unref(frame);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (refused) pcm.clear();
    return pcm;
}

}  // namespace quellory::rgbmovie::testing
