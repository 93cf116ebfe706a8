// The binary contract, checked on every plugin the build makes: the tables
// and their terminators, the text fields, the slots each record fills, the
// argument bytes every slot removes (32-bit), and a whole conversion
// driven through the slots.
#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "built_plugins.h"
#include "expected_tables.h"
#include "plugin_library.h"
#include "shared_test_support.h"
#include "slot_call.h"
#include "utf16.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace contract {
namespace {

using quellory::host::EncoderRefs;
using quellory::host::FieldText;
using quellory::host::FourCCText;
using quellory::host::PluginLibrary;

bool AllZero(const void* bytes, std::size_t size) {
    auto* p = static_cast<const unsigned char*>(bytes);
    return std::all_of(p, p + size, [](unsigned char b) { return b == 0; });
}

// True when the text is terminated inside the array and only zeros follow.
template <std::size_t N>
::testing::AssertionResult CleanField(const TextField<N>& field) {
    std::size_t end = 0;
    while (end < N && field.units[end]) ++end;
    if (end == N) return ::testing::AssertionFailure() << "no terminator inside " << N << " units";
    for (std::size_t i = end; i < N; ++i)
        if (field.units[i]) return ::testing::AssertionFailure() << "stray unit at " << i << " after \"" << FieldText(field) << "\"";
    return ::testing::AssertionSuccess();
}

void ExpectRefs(const char* what, const EncoderRef* list, const std::optional<std::vector<ExpectedRef>>& expected) {
    if (!expected) {
        EXPECT_EQ(list, nullptr) << what;
        return;
    }
    ASSERT_NE(list, nullptr) << what;
    auto refs = EncoderRefs(list);
    ASSERT_EQ(refs.size(), expected->size()) << what;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        EXPECT_EQ(FourCCText(refs[i].fourcc), (*expected)[i].fourcc) << what;
        EXPECT_EQ(refs[i].direct, (*expected)[i].direct) << what;
    }
    EXPECT_TRUE(AllZero(&list[refs.size()], sizeof(EncoderRef))) << what << " ends in a zero entry";
}

class PluginContract : public ::testing::TestWithParam<BuiltPlugin> {
protected:
    void SetUp() override {
        expected_ = FindExpected(GetParam().name);
        ASSERT_NE(expected_, nullptr) << "no expected tables for plugin " << GetParam().name;
        plugin_.emplace(PluginLibrary::Open(GetParam().path));
    }

    const EncoderDescriptor* FirstEncoder(const EncoderRef* list) const {
        auto refs = EncoderRefs(list);
        return refs.empty() ? nullptr : plugin_->FindEncoder(refs[0].fourcc);
    }

    // A host's record for the format: each half through its first encoder's adjustment.
    MediaParams AdjustedParams(const FileFormatDescriptor& f) const {
        MediaParams params{};
        params.video = {FourCC(), 320, 240, 0, 25.0, 0, 0, {}};
        params.audio = {FourCC(), 44100, 2, 192000, 0, 0, 16};
        if (const EncoderDescriptor* audio = FirstEncoder(f.audioEncoders)) {
            params.audio.fourcc = audio->fourcc;
            if (audio->AdjustAudioParams) CallSlot("AdjustAudioParams", audio->AdjustAudioParams, &params.audio);
        }
        if (const EncoderDescriptor* video = FirstEncoder(f.videoEncoders)) {
            params.video.fourcc = video->fourcc;
            if (video->AdjustVideoParams) CallSlot("AdjustVideoParams", video->AdjustVideoParams, &params.video);
        }
        return params;
    }

    quellory::testing::ScratchFolder scratch_{"contract"};
    const std::filesystem::path& dir_ = scratch_.path();
    const ExpectedPlugin* expected_ = nullptr;
    std::optional<PluginLibrary> plugin_;
};

TEST_P(PluginContract, TablesEndInAZeroRecordAtTheirStride) {
    const EncoderDescriptor* encoders = plugin_->getEncoders()();
    const FileFormatDescriptor* formats = plugin_->getFileFormats()();
    ASSERT_EQ(plugin_->encoders().size(), expected_->encoders.size());
    ASSERT_EQ(plugin_->formats().size(), expected_->formats.size());
    EXPECT_TRUE(AllZero(&encoders[expected_->encoders.size()], sizeof(EncoderDescriptor)));
    EXPECT_TRUE(AllZero(&formats[expected_->formats.size()], sizeof(FileFormatDescriptor)));
    // The same static tables on every call.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plugin_->getEncoders()(), encoders);
        EXPECT_EQ(plugin_->getFileFormats()(), formats);
    }
}

TEST_P(PluginContract, EncoderRecordsHoldTheListedValues) {
    for (std::size_t i = 0; i < expected_->encoders.size(); ++i) {
        const ExpectedEncoder& want = expected_->encoders[i];
        const EncoderDescriptor& e = plugin_->encoders()[i];
        SCOPED_TRACE(want.fourcc);
        EXPECT_EQ(FourCCText(e.fourcc), want.fourcc);
        EXPECT_TRUE(CleanField(e.name));
        EXPECT_TRUE(CleanField(e.description));
        EXPECT_EQ(FieldText(e.name), want.name);
        EXPECT_EQ(FieldText(e.description), want.description);
        EXPECT_EQ(e.mediaType, want.mediaType);
        for (const void* slot : {(const void*)e.Open, (const void*)e.Encode, (const void*)e.Close, (const void*)e.GetOutput})
            EXPECT_EQ(slot != nullptr, want.encodingStep);
        EXPECT_EQ(e.reservedSlot, nullptr);
        EXPECT_EQ(e.AdjustAudioParams != nullptr, want.adjustAudio);
        EXPECT_EQ(e.AdjustVideoParams != nullptr, want.adjustVideo);
    }
}

TEST_P(PluginContract, FormatRecordsHoldTheListedValues) {
    for (std::size_t i = 0; i < expected_->formats.size(); ++i) {
        const ExpectedFormat& want = expected_->formats[i];
        const FileFormatDescriptor& f = plugin_->formats()[i];
        SCOPED_TRACE(want.fourcc);
        EXPECT_EQ(FourCCText(f.fourcc), want.fourcc);
        EXPECT_TRUE(CleanField(f.extension));
        EXPECT_TRUE(CleanField(f.shortName));
        EXPECT_TRUE(CleanField(f.description));
        EXPECT_EQ(FieldText(f.extension), want.extension);
        EXPECT_EQ(FieldText(f.shortName), want.shortName);
        EXPECT_EQ(FieldText(f.description), want.description);
        ExpectRefs("audio encoders", f.audioEncoders, want.audioEncoders);
        ExpectRefs("video encoders", f.videoEncoders, want.videoEncoders);
        // A format without a stream kind has no write slot for it.
        EXPECT_EQ(f.WriteAudio != nullptr, want.audioEncoders.has_value());
        EXPECT_EQ(f.WriteVideo != nullptr, want.videoEncoders.has_value());
        EXPECT_NE(f.Create, nullptr);
        EXPECT_NE(f.Close, nullptr);
        EXPECT_EQ(f.reserved, 0u);
        // Every listed encoder is one of the same plugin's.
        for (const EncoderRef* list : {f.audioEncoders, f.videoEncoders})
            for (const EncoderRef& ref : EncoderRefs(list))
                EXPECT_NE(plugin_->FindEncoder(ref.fourcc), nullptr) << FourCCText(ref.fourcc);
    }
}

TEST_P(PluginContract, AdjustmentsRefuseNullAndAreIdempotent) {
    for (const EncoderDescriptor& e : plugin_->encoders()) {
        SCOPED_TRACE(FourCCText(e.fourcc));
        MediaParams once{}, twice{};
        once.audio = {FourCC("????"), 48000, 6, 384000, 7, 8, 24};
        once.video.width = 720;
        once.video.height = 576;
        once.video.frameRate = 29.97;
        once.video.hostField1C = 5;
        if (e.AdjustAudioParams) {
            int32_t null_result = CallSlot("AdjustAudioParams", e.AdjustAudioParams, nullptr);
            // An encoder that reads nothing accepts anything; the others refuse null.
            EXPECT_EQ(null_result, e.fourcc == FourCC("AC3 ") ? 1 : 0);
            EXPECT_EQ(CallSlot("AdjustAudioParams", e.AdjustAudioParams, &once.audio), 1);
            twice = once;
            CallSlot("AdjustAudioParams", e.AdjustAudioParams, &twice.audio);
        }
        if (e.AdjustVideoParams) {
            EXPECT_EQ(CallSlot("AdjustVideoParams", e.AdjustVideoParams, nullptr), 0);
            EXPECT_EQ(CallSlot("AdjustVideoParams", e.AdjustVideoParams, &once.video), 1);
            twice = once;
            CallSlot("AdjustVideoParams", e.AdjustVideoParams, &twice.video);
        }
        if (e.AdjustAudioParams || e.AdjustVideoParams) {
            EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0);
        }
    }
}

TEST_P(PluginContract, SlotsTakeNullArgumentsWithoutHarm) {
    for (const FileFormatDescriptor& f : plugin_->formats()) {
        const char data[16] = {};
        EXPECT_EQ(CallSlot("Create", f.Create, nullptr, nullptr), nullptr);
        // A file that cannot be opened is an early return of its own.
        MediaParams params = AdjustedParams(f);
        std::u16string unopenable = quellory::Utf8ToUtf16((dir_ / "no such folder" / "out").string());
        EXPECT_EQ(CallSlot("Create", f.Create, unopenable.c_str(), &params), nullptr);
        for (WriteSlot write : {f.WriteAudio, f.WriteVideo})
            if (write) {
                EXPECT_EQ(CallSlot("Write", write, nullptr, data, int32_t(sizeof data), 0), expected_->nullWriteResult);
            }
        CallSlot("Close", f.Close, nullptr, 0, 0);

        std::u16string path = quellory::Utf8ToUtf16((dir_ / ("null-data" + FieldText(f.extension))).string());
        FormatHandle handle = CallSlot("Create", f.Create, path.c_str(), &params);
        ASSERT_NE(handle, nullptr);
        for (WriteSlot write : {f.WriteAudio, f.WriteVideo})
            if (write) {
                EXPECT_EQ(CallSlot("Write", write, handle, nullptr, int32_t(sizeof data), 0), expected_->nullWriteResult);
            }
        CallSlot("Close", f.Close, handle, 0, 0);
    }
}

// Drives one whole conversion through every slot the tables offer.
TEST_P(PluginContract, WholeConversionThroughTheSlots) {
    for (const FileFormatDescriptor& f : plugin_->formats()) {
        const EncoderDescriptor* audio = FirstEncoder(f.audioEncoders);
        const EncoderDescriptor* video = FirstEncoder(f.videoEncoders);
        MediaParams params = AdjustedParams(f);

        std::u16string path = quellory::Utf8ToUtf16((dir_ / ("out" + FieldText(f.extension))).string());
        FormatHandle handle = CallSlot("Create", f.Create, path.c_str(), &params);
        ASSERT_NE(handle, nullptr) << FourCCText(f.fourcc);

        if (video) {
            std::vector<uint8_t> frame(std::size_t(params.video.width) * params.video.height * 3 / 2, 0x80);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(CallSlot("WriteVideo", f.WriteVideo, handle, frame.data(), int32_t(frame.size()), 0),
                          int32_t(frame.size()));
        }
        if (audio) {
            std::vector<int16_t> pcm(std::size_t(4 * 1536 * params.audio.channels), 1000);
            int32_t pcm_bytes = int32_t(pcm.size() * sizeof(int16_t));
            if (audio->Open) {
                std::vector<uint8_t> encoded(1 << 16);
                CallSlot("Open", audio->Open, 0, &params);
                int32_t n = CallSlot("Encode", audio->Encode, 0, pcm.data(), pcm_bytes, encoded.data(), 0, 0, 0);
                EXPECT_GT(n, 0);
                EXPECT_EQ(CallSlot("WriteAudio", f.WriteAudio, handle, encoded.data(), n, 0), n);
                void* buffer = nullptr;
                int32_t size = -1;
                CallSlot("GetOutput", audio->GetOutput, 0, &buffer, &size);
                CallSlot("Close", audio->Close, 0);
            } else {
                EXPECT_EQ(CallSlot("WriteAudio", f.WriteAudio, handle, pcm.data(), pcm_bytes, 0), pcm_bytes);
            }
        }
        CallSlot("Close", f.Close, handle, 0, 0);
        EXPECT_GT(std::filesystem::file_size(dir_ / ("out" + FieldText(f.extension))), 0u);
    }
}

#if !defined(_WIN32)
// A host loads plugins from anywhere with nothing set up: the plugin finds
// libtracekit.so through its own RUNPATH. (A Windows host finds
// tracekit.dll in its own folder or on its PATH.)
TEST_P(PluginContract, LoadsFromAnyFolderWithAnEmptyEnvironment) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(LOAD_PROBE_PATH), const_cast<char*>(GetParam().path), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, LOAD_PROBE_PATH, &actions, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char text[64] = {};
    ssize_t n = read(out[0], text, sizeof text - 1);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    std::string counts = std::to_string(expected_->encoders.size()) + " " + std::to_string(expected_->formats.size()) + "\n";
    EXPECT_EQ(std::string(text, n > 0 ? std::size_t(n) : 0), counts);
}
#endif

INSTANTIATE_TEST_SUITE_P(Built, PluginContract, ::testing::ValuesIn(kBuiltPlugins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace contract

#if defined(__i386__)
// The probe itself: it must tell a callee that cleans up from one that does not.
extern "C" {
__attribute__((noinline)) int32_t __attribute__((stdcall)) ProbeStdcall(int32_t a, int32_t b) { return a + b; }
__attribute__((noinline)) int32_t __attribute__((cdecl)) ProbeCdecl(int32_t a, int32_t b) { return a - b; }
}

TEST(StdcallProbe, MeasuresTheBytesACalleeRemoves) {
    const uint32_t args[] = {7, 5};
    uint32_t result = 0;
    EXPECT_EQ(contract_call_measured(reinterpret_cast<const void*>(&ProbeStdcall), args, 2, &result), 8u);
    EXPECT_EQ(result, 12u);
    EXPECT_EQ(contract_call_measured(reinterpret_cast<const void*>(&ProbeCdecl), args, 2, &result), 0u);
    EXPECT_EQ(result, 2u);
}
#endif
