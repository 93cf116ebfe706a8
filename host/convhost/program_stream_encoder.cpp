#include "program_stream_encoder.h"

#include <cstring>
#include <exception>

#include "errors.h"
#include "ffmpeg_ptr.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace quellory::convhost {
namespace {

constexpr int kIoBufferBytes = 64 * 1024;

void Check(int result, const char* what) {
    if (result < 0) throw ConversionError(std::string("cannot make the program stream: ") + what + ": " +
                                          AvErrorText(result));
}

struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb) {
            av_freep(&context->pb->buffer);
            avio_context_free(&context->pb);
        }
        avformat_free_context(context);
    }
};

class ProgramStreamSink : public FrameSink {
public:
    ProgramStreamSink(const SourceInfo& info, const ByteWriter& write) : write_(write) {
        AVFormatContext* raw = nullptr;
        Check(avformat_alloc_output_context2(&raw, nullptr, "vob", nullptr), "vob muxer");
        muxer_.reset(raw);
        auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
        if (!buffer) throw std::bad_alloc();
        muxer_->pb = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, &ProgramStreamSink::WritePacket, nullptr);
        if (!muxer_->pb) {
            av_free(buffer);
            throw std::bad_alloc();
        }

        video_ = OpenEncoder(AV_CODEC_ID_MPEG2VIDEO, [&](AVCodecContext& c) {
            c.width = info.width;
            c.height = info.height;
            c.pix_fmt = AV_PIX_FMT_YUV420P;
            c.time_base = av_inv_q(av_d2q(info.frameRate, 100000));
            c.framerate = av_inv_q(c.time_base);
            // Within DVD-Video's limits: at most 9.8 Mbit/s, a 224 KiB
            // decoder buffer, a key frame every half second.
            c.bit_rate = 6000000;
            c.rc_max_rate = 8000000;
            c.rc_buffer_size = 224 * 1024 * 8;
            c.gop_size = 15;
            c.max_b_frames = 2;
        });
        audio_ = OpenEncoder(AV_CODEC_ID_MP2, [&](AVCodecContext& c) {
            c.sample_fmt = AV_SAMPLE_FMT_S16;
            c.sample_rate = info.sampleRate;
            av_channel_layout_default(&c.ch_layout, info.channels);
            c.bit_rate = 224000;
            c.time_base = {1, info.sampleRate};
        });
        for (Encoder* e : {&video_, &audio_}) {
            e->stream = avformat_new_stream(muxer_.get(), nullptr);
            if (!e->stream) throw std::bad_alloc();
            Check(avcodec_parameters_from_context(e->stream->codecpar, e->context.get()), "stream parameters");
            e->stream->time_base = e->context->time_base;
        }
        Check(avformat_write_header(muxer_.get(), nullptr), "header");
        packet_.reset(av_packet_alloc());
        staged_ = AllocFrame();
        staged_->format = AV_SAMPLE_FMT_S16;
        staged_->sample_rate = info.sampleRate;
        av_channel_layout_default(&staged_->ch_layout, info.channels);
        staged_->nb_samples = audio_.context->frame_size;
        Check(av_frame_get_buffer(staged_.get(), 0), "audio frame");
    }

    void OnVideoFrame(const AVFrame& frame, double, double) override {
        FramePtr copy = AllocFrame();
        Check(av_frame_ref(copy.get(), &frame), "video frame");
        copy->pts = videoPts_++;
        Send(video_, copy.get());
    }

    void OnAudioFrame(const AVFrame& frame, double) override {
        // The MP2 encoder takes whole frames of its own size.
        const int frameBytes = audio_.context->ch_layout.nb_channels * 2;
        const uint8_t* in = frame.data[0];
        int left = frame.nb_samples;
        while (left > 0) {
            int take = std::min(left, staged_->nb_samples - stagedCount_);
            std::memcpy(staged_->data[0] + stagedCount_ * frameBytes, in, std::size_t(take) * frameBytes);
            stagedCount_ += take;
            in += take * frameBytes;
            left -= take;
            if (stagedCount_ == staged_->nb_samples) SendAudio();
        }
    }

    void Finish() {
        if (stagedCount_ > 0) {
            const int frameBytes = audio_.context->ch_layout.nb_channels * 2;
            std::memset(staged_->data[0] + stagedCount_ * frameBytes, 0,
                        std::size_t(staged_->nb_samples - stagedCount_) * frameBytes);
            stagedCount_ = staged_->nb_samples;
            SendAudio();
        }
        Send(video_, nullptr);
        Send(audio_, nullptr);
        int written = av_write_trailer(muxer_.get());
        avio_flush(muxer_->pb);
        if (writeFailure_) std::rethrow_exception(writeFailure_);
        Check(written, "trailer");
    }

private:
    struct Encoder {
        CodecContextPtr context;
        AVStream* stream = nullptr;
    };

    template <class Setup>
    Encoder OpenEncoder(AVCodecID id, Setup&& setup) {
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec) throw ConversionError(std::string("no ") + avcodec_get_name(id) + " encoder in libavcodec");
        Encoder encoder;
        encoder.context.reset(avcodec_alloc_context3(codec));
        if (!encoder.context) throw std::bad_alloc();
        setup(*encoder.context);
        if (muxer_->oformat->flags & AVFMT_GLOBALHEADER) encoder.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        Check(avcodec_open2(encoder.context.get(), codec, nullptr), avcodec_get_name(id));
        return encoder;
    }

    void SendAudio() {
        Check(av_frame_make_writable(staged_.get()), "audio frame");
        staged_->pts = audioPts_;
        audioPts_ += staged_->nb_samples;
        Send(audio_, staged_.get());
        stagedCount_ = 0;
    }

    void Send(Encoder& encoder, AVFrame* frame) {
        Check(avcodec_send_frame(encoder.context.get(), frame), "encoding");
        for (;;) {
            int result = avcodec_receive_packet(encoder.context.get(), packet_.get());
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return;
            Check(result, "encoding");
            av_packet_rescale_ts(packet_.get(), encoder.context->time_base, encoder.stream->time_base);
            packet_->stream_index = encoder.stream->index;
            int written = av_interleaved_write_frame(muxer_.get(), packet_.get());
            if (writeFailure_) std::rethrow_exception(writeFailure_);
            Check(written, "muxing");
        }
    }

    static int WritePacket(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<ProgramStreamSink*>(opaque);
        // An exception must not cross libavformat; it is carried out by hand.
        try {
            self->write_({data, std::size_t(size)});
        } catch (...) {
            if (!self->writeFailure_) self->writeFailure_ = std::current_exception();
            return AVERROR(EIO);
        }
        return size;
    }

    const ByteWriter& write_;
    std::unique_ptr<AVFormatContext, OutputContextDeleter> muxer_;
    Encoder video_, audio_;
    PacketPtr packet_;
    FramePtr staged_;
    int stagedCount_ = 0;
    int64_t videoPts_ = 0, audioPts_ = 0;
    std::exception_ptr writeFailure_;
};

}  // namespace

void EncodeProgramStream(FrameSource& source, const ByteWriter& write) {
    ProgramStreamSink sink(source.Info(), write);
    std::string damage = source.Run(sink, true, true);
    sink.Finish();
    if (!damage.empty()) throw ConversionError(damage);
}

}  // namespace quellory::convhost
