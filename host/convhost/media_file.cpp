#include "media_file.h"

#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "errors.h"
#include "interruption.h"
#include "picture_geometry.h"

namespace quellory::convhost {
namespace {

// Lets Ctrl-C and SIGTERM end a read that blocks (a pipe, a network input).
int InterruptRead(void*) { return CaughtSignal() != 0; }

[[noreturn]] void Fail(const std::string& what, const std::filesystem::path& path, int code) {
    throw ConversionError(what + " '" + path.string() + "': " + AvErrorText(code));
}

}  // namespace

InputContextPtr OpenMediaFile(const std::filesystem::path& path) {
    // libavformat would say "Is a directory" on Linux, "Permission denied" on Windows.
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        throw ConversionError("the input '" + path.string() + "' is a folder, not a media file");
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) throw std::bad_alloc();
    raw->interrupt_callback = {InterruptRead, nullptr};
    int result = avformat_open_input(&raw, InputUrl(path).c_str(), nullptr, nullptr);
    InputContextPtr input(raw);  // null after a failure, which frees the context
    StopIfInterrupted();
    if (result < 0) Fail("cannot open", path, result);
    result = avformat_find_stream_info(input.get(), nullptr);
    StopIfInterrupted();
    if (result < 0) Fail("cannot read the streams of", path, result);
    return input;
}

bool IsPicture(const AVStream& stream) { return !(stream.disposition & AV_DISPOSITION_ATTACHED_PIC); }

int DefaultStream(AVFormatContext& input, AVMediaType type) {
    int index = av_find_best_stream(&input, type, -1, -1, nullptr, 0);
    return index >= 0 && IsPicture(*input.streams[index]) ? index : -1;
}

std::vector<int> TrackStreams(const AVFormatContext& input, AVMediaType type) {
    std::vector<int> streams;
    for (unsigned i = 0; i < input.nb_streams; ++i) {
        const AVStream& s = *input.streams[i];
        if (s.codecpar->codec_type == type && IsPicture(s)) streams.push_back(int(i));
    }
    return streams;
}

int OpenStreamDecoder(const AVStream& s, int threads, CodecContextPtr& decoder) {
    const AVCodec* codec = avcodec_find_decoder(s.codecpar->codec_id);
    if (!codec) return AVERROR_DECODER_NOT_FOUND;
    decoder.reset(avcodec_alloc_context3(codec));
    if (!decoder) throw std::bad_alloc();
    int result = avcodec_parameters_to_context(decoder.get(), s.codecpar);
    if (result < 0) return result;
    decoder->pkt_timebase = s.time_base;
    decoder->thread_count = threads;
    return avcodec_open2(decoder.get(), codec, nullptr);
}

double SampleAspect(AVFormatContext& input, AVStream& stream) {
    AVRational aspect = av_guess_sample_aspect_ratio(&input, &stream, nullptr);
    return aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
}

int StreamRotation(const AVStream& stream) {
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t)) return 0;
    return RotationFromDisplayMatrix(reinterpret_cast<const int32_t*>(matrix));
}

std::optional<double> StreamFrameRate(AVFormatContext& input, AVStream& stream) {
    AVRational rate = av_guess_frame_rate(&input, &stream, nullptr);
    // Pictures more than a minute apart are no frame rate but a damaged
    // time base (25/8193). A slideshow of stills a few seconds apart keeps
    // its own rate.
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) * kLongestPictureSeconds <= 1) return std::nullopt;
    return av_q2d(rate);
}

}  // namespace quellory::convhost
