// The plugin as a host sees it: the slots of the loaded module.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "plugin_library.h"
#include "test_support.h"
#include "utf16.h"

namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Eq;
using ::testing::SizeIs;
using a52enc::testing::AudioStream;
using a52enc::testing::ScratchFolder;
using quellory::host::PluginLibrary;

class A52encSlots : public ::testing::Test {
protected:
    ScratchFolder folder;
    PluginLibrary plugin = PluginLibrary::Open(A52ENC_PLUGIN_PATH);
    const EncoderDescriptor& encoder = *plugin.FindEncoder(FourCC("AC3 "));
    const FileFormatDescriptor& format = *plugin.FindFormat(FourCC("ac3 "));
};

TEST_F(A52encSlots, EveryGetFileFormatsCallLogsItsLine) {
    // Loading the plugin read the table once already.
    EXPECT_EQ(plugin.getFileFormats()(), plugin.getFileFormats()());
    EXPECT_EQ(plugin.getEncoders()(), plugin.getEncoders()());
    EXPECT_THAT(folder.LogTexts(), SizeIs(3));
    EXPECT_THAT(folder.LogTexts(), Each(Eq("a52enc.dll: Return file formats...")));
}

TEST_F(A52encSlots, AdjustAudioParamsAcceptsAnyRecordUnchanged) {
    AudioParams records[] = {AudioStream(48000, 2, 192000).audio, AudioStream(22050, 9, -1).audio,
                             AudioParams{}};
    for (AudioParams& record : records) {
        const AudioParams before = record;
        EXPECT_EQ(encoder.AdjustAudioParams(&record), 1);
        EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
    }
    EXPECT_EQ(encoder.AdjustAudioParams(nullptr), 1);
}

TEST_F(A52encSlots, ModuleStateFollowsOpenAndClose) {
    void* buffer = nullptr;
    int32_t bytes = 0;
    encoder.GetOutput(0, &buffer, &bytes);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(bytes, 6144);

    const MediaParams params = AudioStream(48000, 2, 192000);
    EXPECT_EQ(encoder.Open(0, &params), 100);
    encoder.GetOutput(0, &buffer, &bytes);
    EXPECT_NE(buffer, nullptr);

    const std::vector<int16_t> pcm = a52enc::testing::SinePcm(2, 48000, 1536);
    std::vector<uint8_t> out(3840);
    EXPECT_EQ(encoder.Encode(0, pcm.data(), 6144, out.data(), 0, 0, 0), 768);
    EXPECT_EQ(std::memcmp(buffer, out.data(), 768), 0);
    encoder.Close(0);
    encoder.GetOutput(0, &buffer, &bytes);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(encoder.Encode(0, pcm.data(), 6144, out.data(), 0, 0, 0), 0);

    // A stream the library refuses still opens with 100 and encodes nothing.
    const MediaParams refused = AudioStream(22050, 2, 192000);
    EXPECT_EQ(encoder.Open(0, &refused), 100);
    EXPECT_EQ(encoder.Encode(0, pcm.data(), 6144, out.data(), 0, 0, 0), 0);
    encoder.Close(0);
    // The encoder slots log nothing, whatever becomes of the stream: the one
    // line is the table read when the plugin was loaded.
    EXPECT_THAT(folder.LogTexts(), ElementsAre("a52enc.dll: Return file formats..."));
}

TEST_F(A52encSlots, FileSlotsStoreWhatTheyAreGiven) {
    const MediaParams params = AudioStream(48000, 2, 192000);
    EXPECT_EQ(format.Create(nullptr, &params), nullptr);
    EXPECT_EQ(format.WriteAudio(nullptr, "x", 1, 0), 0);
    format.Close(nullptr, 0, 0);

    const auto path = folder / "slots.ac3";
    const std::u16string wide = quellory::Utf8ToUtf16(path.string());
    FormatHandle handle = format.Create(wide.c_str(), &params);
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> data(768, 0x5A);
    EXPECT_EQ(format.WriteAudio(handle, data.data(), 768, 0), 768);
    format.Close(handle, 0, 0);
    EXPECT_EQ(a52enc::testing::ReadFileBytes(path), data);
}

}  // namespace
