// The binary contract, checked on every plugin the build makes: the checks
// every plugin must pass (shared with quellory-plugin-check, including the
// argument bytes every slot removes in the 32-bit build), then the values
// each of our plugins lists in its tables.
#if !defined(_WIN32)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "built_plugins.h"
#include "contract_checks.h"
#include "expected_tables.h"
#include "plugin_library.h"
#include "shared_test_support.h"
#include "slot_call.h"

#if !defined(_WIN32)
extern char** environ;
#endif

namespace contract {
namespace {

using quellory::host::EncoderRefs;
using quellory::host::FieldText;
using quellory::host::FourCCText;
using quellory::host::PluginLibrary;
using quellory::plugin_check::CallSlot;
using quellory::plugin_check::Failures;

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
}

class PluginContract : public ::testing::TestWithParam<BuiltPlugin> {
protected:
    void SetUp() override {
        expected_ = FindExpected(GetParam().name);
        ASSERT_NE(expected_, nullptr) << "no expected tables for plugin " << GetParam().name;
        plugin_.emplace(PluginLibrary::Open(GetParam().path));
    }

    quellory::testing::ScratchFolder scratch_{"contract"};
    const std::filesystem::path& dir_ = scratch_.path();
    const ExpectedPlugin* expected_ = nullptr;
    std::optional<PluginLibrary> plugin_;
};

// What every plugin must do, whatever its formats: the checks that
// quellory-plugin-check runs for plugin authors.
TEST_P(PluginContract, PassesEveryContractCheck) {
#if !defined(_WIN32)  // tests/windows reads the DLLs' export tables
    Failures exports;
    quellory::plugin_check::CheckExports(GetParam().path, exports);
    EXPECT_TRUE(exports.empty()) << exports.Joined();
#endif
    for (const auto& check : quellory::plugin_check::ContractChecks()) {
        const std::filesystem::path folder = dir_ / std::to_string(&check - quellory::plugin_check::ContractChecks().data());
        std::filesystem::create_directory(folder);
        Failures failures;
        check.run({*plugin_, folder}, failures);
        EXPECT_TRUE(failures.empty()) << check.name << ": " << failures.Joined();
    }
}

TEST_P(PluginContract, EncoderRecordsHoldTheListedValues) {
    ASSERT_EQ(plugin_->encoders().size(), expected_->encoders.size());
    for (std::size_t i = 0; i < expected_->encoders.size(); ++i) {
        const ExpectedEncoder& want = expected_->encoders[i];
        const EncoderDescriptor& e = plugin_->encoders()[i];
        SCOPED_TRACE(want.fourcc);
        EXPECT_EQ(FourCCText(e.fourcc), want.fourcc);
        EXPECT_EQ(FieldText(e.name), want.name);
        EXPECT_EQ(FieldText(e.description), want.description);
        EXPECT_EQ(e.mediaType, want.mediaType);
        for (const void* slot : {(const void*)e.Open, (const void*)e.Encode, (const void*)e.Close, (const void*)e.GetOutput})
            EXPECT_EQ(slot != nullptr, want.encodingStep);
        EXPECT_EQ(e.AdjustAudioParams != nullptr, want.adjustAudio);
        EXPECT_EQ(e.AdjustVideoParams != nullptr, want.adjustVideo);
        if (e.AdjustAudioParams) {
            // An encoder that reads nothing accepts anything; the others refuse null.
            Failures failures;
            EXPECT_EQ(CallSlot(failures, "AdjustAudioParams", e.AdjustAudioParams, nullptr),
                      e.fourcc == FourCC("AC3 ") ? 1 : 0);
            EXPECT_TRUE(failures.empty()) << failures.Joined();
        }
    }
}

TEST_P(PluginContract, FormatRecordsHoldTheListedValues) {
    ASSERT_EQ(plugin_->formats().size(), expected_->formats.size());
    for (std::size_t i = 0; i < expected_->formats.size(); ++i) {
        const ExpectedFormat& want = expected_->formats[i];
        const FileFormatDescriptor& f = plugin_->formats()[i];
        SCOPED_TRACE(want.fourcc);
        EXPECT_EQ(FourCCText(f.fourcc), want.fourcc);
        EXPECT_EQ(FieldText(f.extension), want.extension);
        EXPECT_EQ(FieldText(f.shortName), want.shortName);
        EXPECT_EQ(FieldText(f.description), want.description);
        ExpectRefs("audio encoders", f.audioEncoders, want.audioEncoders);
        ExpectRefs("video encoders", f.videoEncoders, want.videoEncoders);
        // A null handle or null data gives this plugin's own refusal value.
        const char data[16] = {};
        Failures failures;
        for (WriteSlot write : {f.WriteAudio, f.WriteVideo})
            if (write) {
                EXPECT_EQ(CallSlot(failures, "Write", write, nullptr, data, int32_t(sizeof data), 0),
                          expected_->nullWriteResult);
            }
        EXPECT_TRUE(failures.empty()) << failures.Joined();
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
