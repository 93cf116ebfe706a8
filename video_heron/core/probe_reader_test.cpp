#include "probe_reader.h"

#include <gtest/gtest.h>

namespace quellory::heron {
namespace {

// Two lines as the host prints them: a film with two sound tracks and a
// file it could not read.
constexpr std::string_view kOutput =
    R"j({"file":"film.mkv","ok":true,"format":"matroska,webm","size":12345678,"duration":65.4,)j"
    R"j("video":{"codec":"h264","width":720,"height":576,"display_width":1024,"display_height":576,"fps":25,)j"
    R"j("rotation":90,"interlaced":true,"decodable":true},)j"
    R"j("audio":[{"track":1,"codec":"ac3","channels":6,"layout":"5.1(side)","rate":48000,"language":"eng",)j"
    R"j("title":"Director","default":true,"decodable":true},)j"
    R"j({"track":2,"codec":"aac","channels":2,"layout":null,"rate":44100,"language":null,"title":null,)j"
    R"j("default":false,"decodable":true}]})j"
    "\n"
    R"j({"file":"bad\ufffd.mp4","ok":false,"error":"no such file","format":null,"size":null,"duration":null,)j"
    R"j("video":null,"audio":[]})j"
    "\n";

TEST(ProbeReader, ReadsEveryField) {
    ProbeReader reader;
    std::vector<MediaInfo> infos = reader.Read(kOutput);
    ASSERT_EQ(infos.size(), 2u);
    const MediaInfo& film = infos[0];
    EXPECT_TRUE(film.ok);
    EXPECT_EQ(film.file, "film.mkv");
    EXPECT_EQ(film.format, "matroska,webm");
    EXPECT_EQ(film.size, 12345678);
    EXPECT_DOUBLE_EQ(*film.duration, 65.4);
    ASSERT_TRUE(film.video);
    EXPECT_EQ(film.video->codec, "h264");
    EXPECT_EQ(film.video->displayWidth, 1024);
    EXPECT_EQ(film.video->rotation, 90);
    EXPECT_EQ(film.video->interlaced, true);
    EXPECT_DOUBLE_EQ(*film.video->fps, 25);
    ASSERT_EQ(film.audio.size(), 2u);
    EXPECT_EQ(film.audio[0].layout, "5.1(side)");
    EXPECT_EQ(film.audio[0].language, "eng");
    EXPECT_TRUE(film.audio[0].isDefault);
    EXPECT_EQ(film.audio[1].track, 2);
    EXPECT_EQ(film.audio[1].layout, std::nullopt);
    EXPECT_EQ(AudioTrackLabel(film.audio[0]), "1: eng, 5.1(side) (ac3) \u201CDirector\u201D");
    EXPECT_EQ(AudioTrackLabel(film.audio[1]), "2: stereo (aac)");
    EXPECT_EQ(MediaSummary(film), "12.3 MB \u00B7 h264 1024\u00D7576 \u00B7 ac3 5.1(side) (2 tracks)");

    EXPECT_FALSE(infos[1].ok);
    EXPECT_EQ(infos[1].file, "bad\uFFFD.mp4");
    EXPECT_EQ(MediaSummary(infos[1]), "no such file");
}

TEST(ProbeReader, LinesCountOnlyWhenWholeAndDamageIsSkipped) {
    ProbeReader reader;
    std::string output(kOutput.substr(0, 40));
    EXPECT_TRUE(reader.Read(output).empty());
    output = "not json\n[1,2]\n" + std::string(kOutput);
    EXPECT_EQ(reader.Read(output).size(), 2u);  // the two damaged lines give nothing
    EXPECT_TRUE(reader.Read(output).empty());   // nothing new
}

TEST(ProbeReader, FieldsOfAnotherTypeKeepTheirDefaults) {
    auto info = ParseProbeLine(
        R"j({"file":7,"ok":"yes","size":1e300,"duration":"long","video":[],)j"
        R"j("audio":[{"track":99999999999,"channels":-2.5,"default":1},3]})j");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->file, "");
    EXPECT_FALSE(info->ok);
    EXPECT_EQ(info->size, 0);
    EXPECT_EQ(info->duration, std::nullopt);
    EXPECT_FALSE(info->video);
    ASSERT_EQ(info->audio.size(), 1u);
    EXPECT_EQ(info->audio[0].track, 0);
    EXPECT_EQ(info->audio[0].channels, 0);
    EXPECT_FALSE(info->audio[0].isDefault);
}

TEST(Texts, DurationsAndSizes) {
    EXPECT_EQ(DurationText(65.4), "1:05");
    EXPECT_EQ(DurationText(3723), "1:02:03");
    EXPECT_EQ(DurationText(std::nullopt), "");
    EXPECT_EQ(DurationText(-1), "");
    EXPECT_EQ(SizeText(999), "999 B");
    EXPECT_EQ(SizeText(840'000), "840 KB");
    EXPECT_EQ(SizeText(1'234'567'890), "1.2 GB");
}

}  // namespace
}  // namespace quellory::heron
