// convhost --still SECONDS INPUT OUT.bmp: the frame a conversion to .avi
// writes at that time. The same negotiation, picture chain and RGB565
// conversion make it, so the BMP holds the very pixels of the AVI's frame.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "bmp_file.h"
#include "commands.h"
#include "conversion.h"
#include "errors.h"
#include "media_input.h"
#include "plugin_catalog.h"
#include "rgb565_frame.h"

namespace quellory::convhost {
namespace {

// Thrown by the sink once the wanted frame is in hand: nothing later is decoded.
struct FrameFound {};

// Takes the frames the picture chain makes until the one wanted; past the
// end the last one, as the AVI repeats it.
class StillSink : public FrameSink {
public:
    StillSink(const PicturePlan& plan, int64_t wanted)
        : wanted_(wanted), feed_(plan, [this](std::span<const uint8_t> frame) { Take(frame); }) {}

    void OnVideoFrame(const AVFrame& frame, double seconds, double duration) override {
        feed_.Push(frame, seconds, duration);
        if (found_) throw FrameFound{};
    }
    // The sound is decoded as in the conversion (its time stamps place the
    // pictures' on the one time line) but not used.
    void OnAudioFrame(const AVFrame&, double) override {}

    // The wanted frame, else the last; empty when the chain made none.
    const std::vector<uint8_t>& Finish() {
        if (!found_) feed_.Flush();
        if (!found_) picture_.assign(last_.begin(), last_.end());
        return picture_;
    }
    bool Found() const { return found_; }
    int64_t FrameNumber() const { return found_ ? wanted_ : made_ - 1; }

private:
    void Take(std::span<const uint8_t> frame) {
        if (found_) return;
        // The span stays valid until the chain makes its next frame.
        last_ = frame;
        if (made_++ == wanted_) {
            picture_.assign(frame.begin(), frame.end());
            found_ = true;
        }
    }

    const int64_t wanted_;
    int64_t made_ = 0;
    bool found_ = false;
    std::span<const uint8_t> last_;
    std::vector<uint8_t> picture_;
    VideoFeed feed_;
};

// The AVI's frame N lasts from N / rate to (N + 1) / rate.
int64_t FrameAt(double seconds, double rate) {
    // A millionth of a frame forgives the rounding of a time typed in decimal.
    return int64_t(std::floor(std::min(seconds * rate, 1e15) + 1e-6));
}

}  // namespace

int RunStill(const Options& options) {
    PluginCatalog catalog = LoadCatalog(options);
    FormatChoice choice = options.format ? catalog.FormatByCode(*options.format)
                                         : catalog.FormatByExtension(std::filesystem::path("still.avi"));
    CheckOptionsApply(options, choice);

    // The input is read as the conversion reads it, sound included.
    MediaInput input(options.input, {options.audioTrack, options.videoTrack});
    OpenDecodersFor(input, options, choice);
    CheckOutputPath(options.output, &options.input, options.overwrite);
    if (!input.Info().hasVideo)
        throw ConversionError("the input '" + options.input.string() + "' has no video that convhost can decode");
    ConversionPlan plan = Negotiate(PluginName(*choice.plugin), choice.plugin->encoders(), *choice.format,
                                    input.Info(), RequestFrom(options));
    if (!plan.video || plan.video->encoder->fourcc != kRgb565Encoder)
        throw UsageError("--still shows the RGB565 picture of an AVI, which the file format " + FormatLabel(choice) +
                         " does not write");

    const VideoParams& video = plan.params.video;
    StillSink sink(PicturePlanFor(plan, PictureOptionsFrom(options), input.Info().progressive),
                   FrameAt(options.stillSeconds, video.frameRate));
    std::string damage;
    try {
        damage = input.Run(sink, plan.audio.has_value(), true);
    } catch (const FrameFound&) {
    }
    const std::vector<uint8_t>& picture = sink.Finish();
    if (picture.empty()) throw ConversionError(damage.empty() ? "the input's video yielded no pictures" : damage);
    // A damaged input still has the pictures before the damage, as the AVI does.
    if (!damage.empty() && !sink.Found()) std::cerr << "convhost: warning: " << damage << "\n";

    const std::size_t bytes = std::size_t(rgbmovie::DibRowBytes(video.width)) * std::size_t(video.height);
    std::vector<uint8_t> scratch(bytes), dib(bytes);
    rgbmovie::ConvertPictureToDib(picture.data(), video.width, video.height, scratch.data(), dib.data());
    WriteRgb565Bmp(options.output, video.width, video.height, dib);
    if (!options.quiet)
        std::cout << "convhost: wrote '" << options.output.string() << "': frame " << sink.FrameNumber()
                  << " of the .avi at " << video.frameRate << " fps, " << video.width << "x" << video.height << "\n";
    return kExitSuccess;
}

}  // namespace quellory::convhost
