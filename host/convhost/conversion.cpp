#include "conversion.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <optional>

#include "audio_feed.h"
#include "errors.h"
#include "file_removal.h"
#include "file_stream.h"
#include "interruption.h"
#include "plugin_library.h"
#include "plugin_output.h"
#include "serial_worker.h"
#include "video_pipeline.h"

namespace quellory::convhost {
namespace {

constexpr int64_t kAc3FrameSamples = 1536;
constexpr std::size_t kCopyBlockBytes = 1 << 20;

// What of the input has reached the output, counted as it arrives.
struct Received {
    int64_t pictures = 0;
    int64_t soundFrames = 0;  // sample frames
    uint64_t bytes = 0;       // of a copy
    bool Anything() const { return pictures > 0 || soundFrames > 0 || bytes > 0; }
};

// Runs `body`; a failure after the file exists closes it and says where
// the partial output is, or removes it when nothing of the input got in.
template <class Body>
void KeepingPartialOutput(PluginOutputFile& file, const std::function<void()>& closeEncoder, const Received& received,
                          Body&& body) {
    auto closed = [&](const std::string& what) {
        if (closeEncoder) closeEncoder();
        file.Close();
        const std::string name = file.path().string();
        if (received.Anything()) return ConversionError(what + "; partial output kept in '" + name + "'");
        DeleteOldFile(name);
        return ConversionError(what + "; '" + name + "' would hold nothing and was removed");
    };
    try {
        body();
    } catch (const ConversionError& failure) {
        throw closed(failure.what());
    } catch (const std::bad_alloc&) {
        throw closed("out of memory");
    }
}

// Why the output lacks a stream the plan gives it: nothing of that stream
// reached it. Empty when every stream got something.
std::string LackingStreams(const ConversionPlan& plan, const Received& received, const SourceInfo& source) {
    const std::string of = source.name.empty() ? "the source" : "'" + source.name + "'";
    auto none = [&](const std::string& what, const std::string& kind, const std::string& codec) {
        return "no " + what + " of " + of + " could be decoded (its " + kind + " stream" +
               (codec.empty() ? "" : ", " + codec) + ")";
    };
    const bool noPictures = plan.video && received.pictures == 0, noSound = plan.audio && received.soundFrames == 0;
    std::string reason;
    if (noPictures) reason = none("picture", "video", source.videoCodec);
    if (noSound) reason += (reason.empty() ? "" : "; ") + none("sound", "audio", source.audioCodec);
    // The stream that did decode makes a file on its own.
    if (noPictures && plan.audio && !noSound) reason += "; --no-video converts the sound alone";
    if (noSound && plan.video && !noPictures) reason += "; --no-audio converts the pictures alone";
    return reason;
}

// Sample frames the end of an encoded stream is padded to, so that the
// encoder's last, partial block is not dropped.
int64_t PaddingUnit(const PluginEncoderStream* encoder, const EncoderDescriptor& descriptor, int sampleRate,
                    int channels) {
    // An AC-3 frame holds 1536 sample frames whatever the channel count; the
    // encoder's GetOutput size is a fixed two-channel block, which for one or
    // three channels would pad a whole frame too many.
    if (descriptor.fourcc == kAc3Encoder) return kAc3FrameSamples;
    // The AVI plugin drops PCM that never filled an IMA ADPCM block. A block
    // has 256, 512 or 1024 bytes per channel (up to 11025, 22050, 44100 Hz):
    // a 4-byte header holding the first sample, then two samples a byte.
    if (descriptor.fourcc == kImaEncoder) {
        int perChannel = sampleRate <= 11025 ? 256 : sampleRate <= 22050 ? 512 : 1024;
        return (perChannel - 4) * 2 + 1;
    }
    if (encoder && encoder->BlockBytes() > 0 && encoder->BlockBytes() % (2 * channels) == 0)
        return encoder->BlockBytes() / (2 * channels);
    return 1;
}

class ConversionSink : public FrameSink {
public:
    ConversionSink(const ConversionPlan& plan, PluginOutputFile& file, PluginEncoderStream* encoder,
                   const PictureOptions& picture, bool progressive, ProgressLine& progress, Received& received)
        : plan_(plan), file_(file), encoder_(encoder), progress_(progress), received_(received) {
        const MediaParams& p = plan.params;
        if (plan.video) {
            video_.emplace(PicturePlanFor(plan, picture, progressive), [this](const VideoPipeline::Frame& frame) {
                writes_.Post([this, frame] { file_.WriteVideo(*frame); });
            });
        }
        // The sound's chain runs on a thread of its own; the writer writes
        // the blocks it made in their turn among the pictures' writes.
        if (plan.audio)
            audio_.emplace(p.audio.sampleRate, p.audio.channels, [this](std::span<const uint8_t> pcm) {
                made_.emplace_back(pcm.begin(), pcm.end());
            });
    }

    void OnVideoFrame(const AVFrame& frame, double seconds, double duration) override {
        if (!video_) return;
        video_->Push(frame, seconds, duration);
        ++received_.pictures;
    }
    void OnAudioFrame(const AVFrame& frame, double seconds) override {
        if (!audio_) return;
        received_.soundFrames += frame.nb_samples;
        FramePtr sound = AllocFrame();
        if (av_frame_ref(sound.get(), &frame) < 0) throw std::bad_alloc();
        Sound([this, seconds, sound = std::shared_ptr<AVFrame>(std::move(sound))] { audio_->Push(*sound, seconds); });
    }
    void OnProgress(double seconds) override { progress_.Update(seconds); }

    ConversionResult Finish() {
        ConversionResult result;
        // What the filters still hold comes out first, so both ends are known.
        if (video_) video_->Flush();
        if (audio_) Sound([this] { audio_->Flush(); });
        writes_.Wait();
        double end = std::max(video_ ? video_->EndSeconds() : 0.0, audio_ ? audio_->EndSeconds() : 0.0);
        if (video_) {
            // The frame count nearest the longer stream's length; the audio
            // is then brought to the length of the video.
            double rate = video_->frameRate();
            int64_t frames = std::max<int64_t>({video_->FramesWritten(), std::llround(end * rate), end > 0 ? 1 : 0});
            video_->Finish(frames);
            result.videoFrames = video_->FramesWritten();
        }
        if (audio_) {
            int64_t total = audio_->FramesProduced();
            if (video_)
                total = std::max<int64_t>(total, std::llround(double(result.videoFrames) / video_->frameRate() *
                                                     audio_->sampleRate()));
            if (total > 0) {
                int64_t unit =
                    PaddingUnit(encoder_, *plan_.audio->encoder, audio_->sampleRate(), audio_->channels());
                total = (total + unit - 1) / unit * unit;
            }
            Sound([this, total] { audio_->Finish(total); });
            writes_.Wait();
            if (encoder_) encoder_->CheckProducedOutput();
            result.audioFrames = audio_->FramesProduced();
        }
        writes_.Wait();
        return result;
    }

private:
    using Blocks = std::vector<std::vector<uint8_t>>;

    // Runs `step` of the sound's chain on the sound's thread and posts the
    // writing of the blocks it makes to the writer, in the order of the
    // calls, so the file does not depend on which thread is ahead.
    void Sound(std::function<void()> step) {
        auto blocks = std::make_shared<std::promise<Blocks>>();
        std::future<Blocks> made = blocks->get_future();
        sounds_.Post([this, step = std::move(step), blocks] {
            try {
                step();
            } catch (...) {
                blocks->set_exception(std::current_exception());
                throw;
            }
            Blocks out = std::move(made_);
            made_.clear();
            blocks->set_value(std::move(out));
        });
        writes_.Post([this, made = std::make_shared<std::future<Blocks>>(std::move(made))] {
            for (const auto& pcm : made->get()) file_.WriteAudio(encoder_ ? encoder_->Encode(pcm) : pcm);
        });
    }

    const ConversionPlan& plan_;
    PluginOutputFile& file_;
    PluginEncoderStream* encoder_;
    ProgressLine& progress_;
    Received& received_;
    std::optional<AudioFeed> audio_;  // used by the sound's jobs, so it outlives them
    Blocks made_;                     // the sound's thread's blocks of its current step
    // The plugin's slots, called in the order the streams hand on their
    // data, on a thread of their own: encoding overlaps with decoding.
    SerialWorker writes_;
    // Ended before the writer, whose jobs then see a broken promise, not a
    // wait for ever.
    SerialWorker sounds_;
    std::optional<VideoPipeline> video_;
};

}  // namespace

PicturePlan PicturePlanFor(const ConversionPlan& plan, const PictureOptions& picture, bool progressive) {
    const VideoParams& v = plan.params.video;
    return {{v.width, v.height}, plan.picture,  v.frameRate,  plan.rotation,
            picture.deinterlace, picture.chroma, progressive};
}

ConversionResult ConvertFrames(const ConversionPlan& plan, FrameSource& source, const std::filesystem::path& output,
                               const PictureOptions& picture, ProgressLine& progress) {
    PluginOutputFile file(plan.pluginName, *plan.format, output, plan.params);
    std::unique_ptr<PluginEncoderStream> encoder;
    ConversionResult result;
    Received received;
    auto closeEncoder = [&] {
        if (encoder) encoder->Close();
    };
    KeepingPartialOutput(file, closeEncoder, received, [&] {
        if (plan.audio && !plan.audio->direct)
            encoder = std::make_unique<PluginEncoderStream>(plan.pluginName, *plan.audio->encoder, plan.params);
        ConversionSink sink(plan, file, encoder.get(), picture, source.Info().progressive, progress, received);
        std::string damage = source.Run(sink, plan.audio.has_value(), plan.video.has_value());
        // A damaged source still gets a file whose streams end together.
        result = sink.Finish();
        // An output that lacks a stream it was to carry is no conversion,
        // however well the rest went.
        std::string lacking = LackingStreams(plan, received, source.Info());
        if (!lacking.empty()) throw ConversionError(lacking + (damage.empty() ? "" : "; " + damage));
        if (!damage.empty()) throw ConversionError(damage);
    });
    // The encoder's stream ends before the file it wrote into.
    closeEncoder();
    file.Close();
    progress.Finish();
    return result;
}

ConversionResult CopyBytes(const ConversionPlan& plan, const std::filesystem::path& output,
                           const ByteProducer& produce) {
    PluginOutputFile file(plan.pluginName, *plan.format, output, plan.params);
    ConversionResult result;
    Received received;
    KeepingPartialOutput(file, nullptr, received, [&] {
        produce([&](std::span<const uint8_t> block) {
            file.WriteVideo(block);
            received.bytes += block.size();
        });
    });
    file.Close();
    result.copiedBytes = received.bytes;
    return result;
}

ByteProducer FileBytes(const std::filesystem::path& input, ProgressLine& progress) {
    return [input, &progress](const std::function<void(std::span<const uint8_t>)>& write) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(OpenFileStream(input.u16string().c_str(), "rb"),
                                                            std::fclose);
        if (!in) throw ConversionError("cannot open '" + input.string() + "': " + std::strerror(errno));
        std::vector<uint8_t> block(kCopyBlockBytes);
        double done = 0;
        for (;;) {
            StopIfInterrupted();
            std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
            if (got > 0) write({block.data(), got});
            done += double(got);
            // The progress line counts bytes here; a "second" is a byte.
            progress.Update(done);
            if (got < block.size()) break;
        }
        if (std::ferror(in.get())) throw ConversionError("cannot read '" + input.string() + "': " + std::strerror(errno));
        progress.Finish();
    };
}

}  // namespace quellory::convhost
