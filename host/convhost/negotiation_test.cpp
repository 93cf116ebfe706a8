#include "negotiation.h"

#include <functional>
#include <gtest/gtest.h>

#include "errors.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace quellory::convhost {
namespace {

// Stand-ins for a plugin's tables: an AVI-like format with adjustments and
// two audio encoders, and an AC-3-like audio-only format.
int32_t QUELLORY_SLOT AdjustPcm(AudioParams* a) {
    if (!a) return 0;
    a->fourcc = FourCC("APCM");
    a->sampleRate = 22050;
    a->channels = 2;
    return 1;
}
int32_t QUELLORY_SLOT AdjustVideo(VideoParams* v) {
    if (!v) return 0;
    v->fourcc = FourCC("565 ");
    if (v->frameRate >= 15) v->frameRate = 15;
    return 1;
}
int32_t QUELLORY_SLOT Refuse(AudioParams*) { return 0; }
int32_t QUELLORY_SLOT Keep(AudioParams*) { return 1; }
int32_t QUELLORY_SLOT Open(Reserved, const MediaParams*) { return 100; }
int32_t QUELLORY_SLOT Encode(Reserved, const void*, int32_t, void*, Reserved, Reserved, Reserved) { return 0; }
void QUELLORY_SLOT CloseEncoder(Reserved) {}
FormatHandle QUELLORY_SLOT Create(const char16_t*, const MediaParams*) { return nullptr; }
int32_t QUELLORY_SLOT Write(FormatHandle, const void*, int32_t, Reserved) { return 0; }
void QUELLORY_SLOT Close(FormatHandle, Reserved, Reserved) {}

const EncoderDescriptor kEncoders[] = {
    {FourCC("APCM"), u"", u"", kAudioEncoder, nullptr, nullptr, nullptr, nullptr, nullptr, AdjustPcm, nullptr},
    {FourCC("NOPE"), u"", u"", kAudioEncoder, nullptr, nullptr, nullptr, nullptr, nullptr, Refuse, nullptr},
    {FourCC("565 "), u"", u"", kVideoEncoder, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, AdjustVideo},
    {FourCC("AC3 "), u"", u"", kAudioEncoder, Open, Encode, CloseEncoder, nullptr, nullptr, Keep, nullptr},
};
const EncoderRef kAviAudio[] = {{FourCC("APCM"), 1}, {FourCC("NOPE"), 1}, {}};
const EncoderRef kAviVideo[] = {{FourCC("565 "), 1}, {}};
const EncoderRef kAc3Audio[] = {{FourCC("AC3 "), 0}, {}};
const EncoderRef kMissingAudio[] = {{FourCC("GONE"), 1}, {}};

const FileFormatDescriptor kAvi{FourCC("ZAVI"), u".avi", u"", u"", kAviAudio, kAviVideo, Create, Write, Write, Close, 0};
const FileFormatDescriptor kAc3{FourCC("ac3 "), u".ac3", u"", u"", kAc3Audio, nullptr, Create, Write, nullptr, Close, 0};
const FileFormatDescriptor kBroken{FourCC("BRKN"), u".brk", u"", u"", kMissingAudio, nullptr, Create, Write, nullptr, Close, 0};

SourceInfo Movie() {
    SourceInfo s;
    s.hasVideo = s.hasAudio = true;
    s.width = 640;
    s.height = 480;
    s.frameRate = 30000.0 / 1001;
    s.sampleRate = 48000;
    s.channels = 6;
    return s;
}

using Tweak = std::function<void(NegotiationRequest&)>;

ConversionPlan Plan(const FileFormatDescriptor& format, const SourceInfo& source, const Tweak& tweak = nullptr) {
    NegotiationRequest request;
    if (tweak) tweak(request);
    return Negotiate("fake", kEncoders, format, source, request);
}

TEST(Negotiate, AdjustsBothHalvesThroughTheChosenEncoders) {
    ConversionPlan plan = Plan(kAvi, Movie(), [](NegotiationRequest& r) {
        r.size = FrameSize{320, 240};
        r.bitRate = 64000;
    });
    ASSERT_TRUE(plan.audio && plan.video);
    EXPECT_EQ(plan.audio->encoder->fourcc, FourCC("APCM"));
    EXPECT_TRUE(plan.audio->direct);
    const MediaParams& p = plan.params;
    EXPECT_EQ(p.video.fourcc, FourCC("565 "));
    EXPECT_EQ(p.video.width, 320);
    EXPECT_EQ(p.video.height, 240);
    EXPECT_EQ(p.video.frameRate, 15.0);
    EXPECT_EQ(p.audio.fourcc, FourCC("APCM"));
    EXPECT_EQ(p.audio.sampleRate, 22050);
    EXPECT_EQ(p.audio.channels, 2);
    EXPECT_EQ(p.audio.bitsPerSample, 16);
    EXPECT_EQ(p.suppressAudio, 0);
    EXPECT_EQ(p.suppressVideo, 0);
}

TEST(Negotiate, TheFrameShowsThePictureAsItIsMeantToBeSeen) {
    struct Case {
        double aspect;
        int rotation;
        Tweak tweak;
        FrameSize frame, picture;
    };
    const Case cases[] = {
        {1, 0, nullptr, {640, 480}, {640, 480}},
        {4.0 / 3, 0, nullptr, {853, 480}, {853, 480}},  // square pixels: the height kept
        {1, 90, nullptr, {480, 640}, {480, 640}},       // portrait
        {1, 90, [](NegotiationRequest& r) { r.fit = FrameSize{320, 240}; }, {320, 240}, {180, 240}},
        {1, 0, [](NegotiationRequest& r) { r.size = FrameSize{100, 100}; }, {100, 100}, {100, 100}},
    };
    for (const Case& c : cases) {
        SourceInfo source = Movie();
        source.sampleAspect = c.aspect;
        source.rotation = c.rotation;
        ConversionPlan plan = Plan(kAvi, source, c.tweak);
        EXPECT_EQ((FrameSize{plan.params.video.width, plan.params.video.height}), c.frame);
        EXPECT_EQ(plan.picture, c.picture);
        EXPECT_EQ(plan.rotation, c.rotation);
    }
}

TEST(Negotiate, Ac3CarriesEverySpeakerDiscretely) {
    struct Case {
        int channels;
        uint64_t mask;
        int count;
    };
    const Case cases[] = {
        {1, AV_CH_LAYOUT_MONO, 1},    {2, AV_CH_LAYOUT_STEREO, 2},   {3, AV_CH_LAYOUT_2POINT1, 3},
        {3, AV_CH_LAYOUT_SURROUND, 4}, {4, AV_CH_LAYOUT_QUAD, 5},     {4, AV_CH_LAYOUT_4POINT0, 4},
        {6, AV_CH_LAYOUT_5POINT1_BACK, 6}, {8, AV_CH_LAYOUT_7POINT1, 6}, {3, 0, 3}, {10, 0, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(Ac3ChannelCount(c.channels, c.mask), c.count) << c.channels << " " << c.mask;
    SourceInfo quad = Movie();
    quad.channels = 4;
    quad.channelMask = AV_CH_LAYOUT_QUAD;
    EXPECT_EQ(Plan(kAc3, quad).params.audio.channels, 5);
    // An asked-for count is taken as it is, in the default layout of its count.
    for (int count : {1, 2, 4, 6})
        EXPECT_EQ(Plan(kAc3, quad, [count](NegotiationRequest& r) { r.channels = count; }).params.audio.channels, count);
}

TEST(Negotiate, EstimatesTheOutputSize) {
    // 320x240 RGB565 at 15 fps and 22050 Hz stereo IMA ADPCM: ~2.3 MB a second.
    ConversionPlan avi = Plan(kAvi, Movie(), [](NegotiationRequest& r) { r.size = FrameSize{320, 240}; });
    EXPECT_NEAR(EstimateOutputBytes(avi, 10, 0), 10 * (15 * (320 * 240 * 2 + 24) + 22050.0), 1);
    ConversionPlan ac3 = Plan(kAc3, Movie());
    EXPECT_NEAR(EstimateOutputBytes(ac3, 10, 0), 10 * 192000 / 8.0, 1);
    EXPECT_EQ(EstimateOutputBytes(ac3, 0, 0), 0);
    // An hour of full-size AVI passes 4 GiB.
    EXPECT_GT(EstimateOutputBytes(Plan(kAvi, Movie()), 3600, 0), 4.0 * (uint64_t(1) << 30));
}

TEST(Negotiate, SuppressesWhatTheSourceLacksOrTheUserDeclines) {
    SourceInfo silent = Movie();
    silent.hasAudio = false;
    ConversionPlan plan = Plan(kAvi, silent);
    EXPECT_FALSE(plan.audio);
    EXPECT_EQ(plan.params.suppressAudio, 1);

    plan = Plan(kAvi, Movie(), [](NegotiationRequest& r) { r.noVideo = true; });
    EXPECT_FALSE(plan.video);
    EXPECT_EQ(plan.params.suppressVideo, 1);
    EXPECT_EQ(plan.params.suppressAudio, 0);
}

TEST(Negotiate, Ac3GetsAnA52RateAndTheBitRate) {
    SourceInfo source = Movie();
    source.sampleRate = 22050;
    ConversionPlan plan = Plan(kAc3, source, [](NegotiationRequest& r) { r.bitRate = 384000; });
    ASSERT_TRUE(plan.audio);
    EXPECT_FALSE(plan.audio->direct);
    EXPECT_FALSE(plan.video);
    EXPECT_EQ(plan.params.suppressVideo, 1);
    EXPECT_EQ(plan.params.audio.sampleRate, 32000);
    EXPECT_EQ(plan.params.audio.channels, 6);
    EXPECT_EQ(plan.params.audio.bitRate, 384000);
    source.sampleRate = 44100;
    EXPECT_EQ(Plan(kAc3, source).params.audio.sampleRate, 44100);
}

TEST(Negotiate, ChoosesTheNamedEncoder) {
    try {
        Plan(kAvi, Movie(), [](NegotiationRequest& r) { r.audioEncoder = "NOPE"; });
        ADD_FAILURE() << "a refusing adjustment was accepted";
    } catch (const ConversionError& error) {
        EXPECT_STREQ(error.what(), "plugin fake: AdjustAudioParams of 'NOPE' refused the audio parameters");
    }
}

TEST(Negotiate, ReportsWhatCannotWork) {
    SourceInfo silent = Movie();
    silent.hasAudio = false;
    SourceInfo silentFile = silent;
    silentFile.name = "talk.mp4";
    SourceInfo huge = Movie();
    huge.width = huge.height = 20000;
    struct Case {
        const FileFormatDescriptor* format;
        SourceInfo source;
        Tweak tweak;
        bool usage;
        const char* message;
    };
    const Case cases[] = {
        {&kAc3, silent, nullptr, false, "the input has no audio stream, which the file format 'ac3 ' (fake) needs"},
        {&kAc3, silentFile, nullptr, false, "the input 'talk.mp4' has no audio stream"},
        {&kAc3, Movie(), [](NegotiationRequest& r) { r.noAudio = true; }, true,
         "would get no stream: --no-audio leaves out the audio and it takes no video"},
        {&kAvi, silent, [](NegotiationRequest& r) { r.noVideo = true; }, true,
         "would get no stream: the input has no audio and --no-video leaves out the video"},
        {&kAvi, Movie(), [](NegotiationRequest& r) { r.audioEncoder = "MP3"; }, true, "has no audio encoder 'MP3'; it takes 'APCM' 'NOPE'"},
        {&kAc3, Movie(), [](NegotiationRequest& r) { r.videoEncoder = "565"; }, true, "takes no video, so --video-encoder does not apply"},
        {&kBroken, Movie(), nullptr, false, "names the encoder 'GONE', which its encoder table does not hold"},
        {&kAvi, Movie(), [](NegotiationRequest& r) { r.size = FrameSize{16384, 16384}; }, true,
         "--size: a picture of 16384x16384 pixels is too large to convert"},
        {&kAvi, huge, nullptr, false, "a picture of 20000x20000 pixels is too large to convert"},
        // The counts named are those the adjustments keep.
        {&kAvi, Movie(), [](NegotiationRequest& r) { r.channels = 1; }, true,
         "--channels 1: the audio encoder 'APCM' of the file format 'ZAVI' (fake) takes 2 channels"},
        {&kAc3, Movie(), [](NegotiationRequest& r) { r.channels = 7; }, true,
         "--channels 7: the audio encoder 'AC3 ' of the file format 'ac3 ' (fake) takes 1 to 6 channels"},
    };
    for (const Case& c : cases) {
        try {
            Plan(*c.format, c.source, c.tweak);
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_TRUE(c.usage) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        } catch (const ConversionError& error) {
            EXPECT_FALSE(c.usage) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace quellory::convhost
