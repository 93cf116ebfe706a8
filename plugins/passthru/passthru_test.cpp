#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "plugin_library.h"
#include "shared_test_support.h"
#include "utf16.h"

namespace {

// Makes the next nothrow allocation in the process fail, the plugin's
// included: this program's operator new is the one every module binds to.
std::atomic<bool> g_failNextNothrowNew{false};

}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (g_failNextNothrowNew.exchange(false)) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using quellory::host::PluginLibrary;

class Passthru : public ::testing::Test {
protected:
    void SetUp() override { format_ = &plugin_.formats()[0]; }
    FormatHandle Create(const std::filesystem::path& path) {
        return format_->Create(quellory::Utf8ToUtf16(path.string()).c_str(), nullptr);
    }
    std::vector<std::string> LogTexts() const { return scratch_.LogTexts(); }

    quellory::testing::ScratchFolder scratch_{"passthru-test"};
    const std::filesystem::path& dir_ = scratch_.path();
    PluginLibrary plugin_ = PluginLibrary::Open(PASSTHRU_PATH);
    const FileFormatDescriptor* format_ = nullptr;
};

TEST_F(Passthru, CreateFailuresGiveNullAndTheirLogLine) {
    EXPECT_EQ(format_->Create(nullptr, nullptr), nullptr);
    EXPECT_TRUE(LogTexts().empty()) << "a null path logs nothing";

    EXPECT_EQ(format_->Create(u"", nullptr), nullptr);
    std::filesystem::path missing = dir_ / "no such folder" / "out.vob";
    EXPECT_EQ(Create(missing), nullptr);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"passthru::Create file[] failure.",
                                                    "passthru::Create file[" + missing.string() + "] failure."}));
}

TEST_F(Passthru, FailedStateAllocationGivesNullAndTheMemoryLine) {
    std::filesystem::path out = dir_ / "out.vob";
    g_failNextNothrowNew = true;
    EXPECT_EQ(Create(out), nullptr);
    g_failNextNothrowNew = false;
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"passthru::Out of memory!"});
    EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is opened without its state";
}

TEST_F(Passthru, CreateTruncatesAndCloseLeavesACompleteFile) {
    std::filesystem::path out = dir_ / "out.vob";
    std::ofstream(out) << std::string(100, 'x');
    MediaParams params{};
    FormatHandle handle = format_->Create(quellory::Utf8ToUtf16(out.string()).c_str(), &params);
    ASSERT_NE(handle, nullptr);
    format_->Close(handle, 0, 0);
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
    EXPECT_TRUE(LogTexts().empty());
}

TEST_F(Passthru, WritesAreConcatenatedAndBadWritesChangeNothing) {
    std::filesystem::path out = dir_ / "out.vob";
    FormatHandle handle = Create(out);
    ASSERT_NE(handle, nullptr);
    const char ten[] = "0123456789", five[] = "abcde";
    EXPECT_EQ(format_->WriteVideo(handle, ten, 10, 0), 10);
    EXPECT_EQ(format_->WriteVideo(handle, ten, 0, 0), 0);
    EXPECT_EQ(format_->WriteVideo(handle, five, 5, 0), 5);
    EXPECT_EQ(format_->WriteVideo(handle, five, -1, 0), 0);
    EXPECT_EQ(format_->WriteVideo(handle, nullptr, 5, 0), 0);
    EXPECT_EQ(format_->WriteVideo(nullptr, five, 5, 0), 0);
    format_->Close(handle, 0, 0);
    EXPECT_EQ(quellory::testing::ReadFileText(out), "0123456789abcde");
}

TEST_F(Passthru, ShortWriteReportsWhatGotOut) {
    FormatHandle handle = Create("/dev/full");
    ASSERT_NE(handle, nullptr);
    std::vector<char> block(1 << 20, 'z');
    EXPECT_LT(format_->WriteVideo(handle, block.data(), int32_t(block.size()), 0), int32_t(block.size()));
    format_->Close(handle, 0, 0);
}

TEST_F(Passthru, FiftyMegabytesInVaryingBlocksCopyExactly) {
    std::filesystem::path source = dir_ / "source.bin", out = dir_ / "copy.vob";
    std::mt19937 random(2026);
    std::vector<char> bytes(50'000'000);
    for (auto& b : bytes) b = char(random());
    std::ofstream(source, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));

    FormatHandle handle = Create(out);
    ASSERT_NE(handle, nullptr);
    std::uniform_int_distribution<int32_t> block_size(1, 1 << 20);
    for (std::size_t at = 0; at < bytes.size();) {
        int32_t n = std::min<int32_t>(block_size(random), int32_t(bytes.size() - at));
        ASSERT_EQ(format_->WriteVideo(handle, bytes.data() + at, n, 0), n);
        at += std::size_t(n);
    }
    format_->Close(handle, 0, 0);
    EXPECT_EQ(quellory::testing::RunProgram("cmp", {source.string(), out.string()}).exitCode, 0)
        << "copy differs from its source";
}

}  // namespace
