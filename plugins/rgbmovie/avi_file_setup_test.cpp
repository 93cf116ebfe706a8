#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "avi_writer_state.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

using testing::AdjustedParams;
using testing::FindChild;
using testing::ParseRiff;
using testing::ReadFileBytes;
using testing::ScratchFolder;

TEST(MapFrameRate, MapsNtscRatesWholeRatesAndTheRest) {
    struct Case {
        double fps;
        uint32_t scale, rate;
    } cases[] = {{29.97, 1001, 30000},  {29.9691, 1001, 30000}, {29.96875, 1000, 29968},
                 {23.976, 1001, 24000}, {59.94, 1001, 60000},   {25, 1, 25},
                 {25.0009, 1, 25},      {24.9995, 1000, 24999}, {12.5, 1000, 12500},
                 {2.01, 1000, 2009},    {15, 1, 15},            {0.5, 1000, 500},
                 {14.985, 1000, 14985}};
    for (const Case& c : cases) {
        const auto mapped = MapFrameRate(c.fps);
        ASSERT_TRUE(mapped) << c.fps;
        EXPECT_EQ(mapped->scale, c.scale) << c.fps;
        EXPECT_EQ(mapped->rate, c.rate) << c.fps;
    }
    for (double bad : {0.0, 0.001, -25.0, 5e6 + 0.5, std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(MapFrameRate(bad)) << bad;
}

TEST(BuildImaFormat, FillsTheTableRowOrLeavesZeros) {
    struct Case {
        uint16_t channels;
        uint32_t rate, avg;
        uint16_t align, samples;
    } cases[] = {{1, 8000, 4055, 256, 505},     {2, 8000, 8110, 512, 505},
                 {1, 11025, 5588, 256, 505},    {2, 11025, 11177, 512, 505},
                 {1, 22050, 11100, 512, 1017},  {2, 22050, 22201, 1024, 1017},
                 {1, 44100, 22125, 1024, 2041}, {2, 44100, 44251, 2048, 2041},
                 {2, 48000, 0, 0, 0},           {3, 22050, 0, 0, 0}};
    AviWriter writer;
    for (const Case& c : cases) {
        writer.pcmFormat.nChannels = c.channels;
        writer.pcmFormat.nSamplesPerSec = c.rate;
        BuildImaFormat(&writer);
        ASSERT_TRUE(writer.imaFormat);
        const auto bytes = writer.imaFormat->Serialize();
        EXPECT_EQ(LoadLe16(&bytes[0]), 0x11);
        EXPECT_EQ(LoadLe16(&bytes[2]), c.channels);
        EXPECT_EQ(LoadLe32(&bytes[4]), c.rate);
        EXPECT_EQ(LoadLe32(&bytes[8]), c.avg) << c.channels << "/" << c.rate;
        EXPECT_EQ(LoadLe16(&bytes[12]), c.align);
        EXPECT_EQ(LoadLe16(&bytes[14]), 4);
        EXPECT_EQ(LoadLe16(&bytes[16]), 2);
        EXPECT_EQ(LoadLe16(&bytes[18]), c.samples);
    }
}

// The enumeration callback goes on past a driver without details and stops
// at the first IMA driver, so a later one cannot replace it.
TEST(FindImaDriver, GoesOnWithoutDetailsAndStopsAtTheFirstIma) {
    AviWriter writer;
    const ima::DriverDescription unknown{"x", "IMA ADPCM", true};  // not in the table
    EXPECT_NE(FindImaDriver(&unknown, &writer, ima::kSupportConverter), 0);
    EXPECT_EQ(writer.acmDriverId, nullptr);
    const ima::DriverId installed = &ima::InstalledDrivers()[0];
    EXPECT_EQ(FindImaDriver(installed, &writer, ima::kSupportConverter), 0);
    EXPECT_EQ(writer.acmDriverId, installed);
}

std::u16string PathOf(const std::filesystem::path& path) { return path.u16string(); }

TEST(Create, AudioAndVideoStreamsGetTheirHeaders) {
    ScratchFolder dir;
    const MediaParams params = AdjustedParams(320, 240, 15.0, 8000, 1);
    AviWriter* writer = Create(PathOf(dir / "a.avi").c_str(), &params);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->videoStream && writer->audioStream && writer->acmStream);
    EXPECT_EQ(writer->pcmFormat.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(writer->pcmFormat.nBlockAlign, 2);
    EXPECT_EQ(writer->videoFormat.biSizeImage, 153600u);
    EXPECT_FALSE(writer->rgbFrame || writer->pcmStaging) << "buffers come with the first write";
    Close(writer);

    const auto bytes = ReadFileBytes(dir / "a.avi");
    const auto top = ParseRiff(bytes);
    const auto& hdrl = *FindChild(top[0], "hdrl");
    std::vector<const testing::RiffNode*> strls;
    for (const auto& child : hdrl.children)
        if (child.type == "strl") strls.push_back(&child);
    ASSERT_EQ(strls.size(), 2u);
    const uint64_t v = FindChild(*strls[0], "strh")->offset + 8;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[v]), 8), "vidsDIB ");
    EXPECT_EQ(LoadLe32(&bytes[v + 20]), 1u);   // scale
    EXPECT_EQ(LoadLe32(&bytes[v + 24]), 15u);  // rate
    EXPECT_EQ(LoadLe16(&bytes[v + 52]), 320);  // rcFrame right
    EXPECT_EQ(LoadLe16(&bytes[v + 54]), 240);  // rcFrame bottom
    const uint64_t a = FindChild(*strls[1], "strh")->offset + 8;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[a]), 8), std::string("auds\0\0\0\0", 8));
    EXPECT_EQ(LoadLe32(&bytes[a + 20]), 256u);   // scale = nBlockAlign
    EXPECT_EQ(LoadLe32(&bytes[a + 24]), 4055u);  // rate = nAvgBytesPerSec
    EXPECT_EQ(LoadLe32(&bytes[a + 44]), 256u);   // sample size
    const auto* strf = FindChild(*strls[1], "strf");
    ASSERT_EQ(strf->size, 20u);
    EXPECT_EQ(LoadLe16(&bytes[strf->offset + 8 + 18]), 505);
}

TEST(Create, SuppressFlagsAndOtherAudioCodes) {
    ScratchFolder dir;
    const auto path = PathOf(dir / "s.avi");
    MediaParams params = AdjustedParams(64, 48, 15.0, 22050, 2);
    params.suppressVideo = 1;
    AviWriter* writer = Create(path.c_str(), &params);
    ASSERT_NE(writer, nullptr);
    EXPECT_FALSE(writer->videoStream);
    EXPECT_TRUE(writer->audioStream);
    EXPECT_EQ(writer->videoFormat.biWidth, 64) << "the video format is filled all the same";
    EXPECT_EQ(writer->videoFormat.biSizeImage, 64u * 48u * 2u);
    Close(writer);

    params = AdjustedParams(64, 48, 15.0, 22050, 2);
    params.audio.fourcc = FourCC("AC3 ");
    writer = Create(path.c_str(), &params);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(writer->videoStream);
    EXPECT_FALSE(writer->audioStream);
    Close(writer);

    params.suppressVideo = params.suppressAudio = 1;
    params.video.width = params.video.height = 0;  // unused without video
    writer = Create(path.c_str(), &params);
    ASSERT_NE(writer, nullptr);
    Close(writer);
    const auto top = ParseRiff(ReadFileBytes(dir / "s.avi"));
    EXPECT_TRUE(FindChild(top[0], "movi"));
    Close(nullptr);
}

TEST(Create, RefusesWhatTheFileCannotHoldAndKeepsTheOldFile) {
    ScratchFolder dir;
    const auto target = dir / "keep.avi";
    testing::WriteFileBytes(target, "old", 3);
    const auto path = PathOf(target);
    struct Case {
        int width, height;
        double fps;
        int rate, channels;
    } cases[] = {{0, 240, 15, 22050, 2},     {320, -1, 15, 22050, 2},
                 {46341, 46341, 15, 22050, 2}, {320, 240, std::nan(""), 22050, 2},
                 {320, 240, 0.0005, 22050, 2}};
    for (const Case& c : cases) {
        const MediaParams params = AdjustedParams(c.width, c.height, c.fps, c.rate, c.channels);
        EXPECT_EQ(Create(path.c_str(), &params), nullptr) << c.width << "x" << c.height;
        EXPECT_TRUE(std::filesystem::exists(target));
    }
    const MediaParams params = AdjustedParams(320, 240, 15, 22050, 2);
    EXPECT_EQ(Create(nullptr, &params), nullptr);
    EXPECT_EQ(Create(path.c_str(), nullptr), nullptr);

    // A pair outside the IMA table: the codec refuses the zero block size.
    MediaParams odd = params;
    odd.audio.sampleRate = 48000;
    EXPECT_EQ(Create(path.c_str(), &odd), nullptr);
    EXPECT_FALSE(std::filesystem::exists(target) && std::filesystem::file_size(target) == 3)
        << "the old file went before the set-up failed";

    EXPECT_EQ(Create(PathOf(dir / "no" / "such.avi").c_str(), &params), nullptr);
}

TEST(Create, DeletesAnOldFileButNeverASocketDeviceOrPipe) {
    ScratchFolder dir;
    const auto socketPath = dir / "listening.avi";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const MediaParams params = AdjustedParams(320, 240, 15, 22050, 2);
    EXPECT_EQ(Create(PathOf(socketPath).c_str(), &params), nullptr);
    EXPECT_TRUE(std::filesystem::is_socket(socketPath)) << "the socket was deleted";
    ::close(listener);

    // A link is removed like a file, and what it pointed to is left alone.
    const auto target = dir / "elsewhere.bin", link = dir / "link.avi";
    testing::WriteFileBytes(target, "keep", 4);
    std::filesystem::create_symlink(target, link);
    AviWriter* writer = Create(PathOf(link).c_str(), &params);
    ASSERT_NE(writer, nullptr);
    Close(writer);
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(target), 4u);
}

}  // namespace
}  // namespace quellory::rgbmovie
