#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "shared_test_support.h"
#include "tracekit.h"
#include "tracekit_config.h"
#include "utf16.h"

namespace {

std::string Value(const tracekit::ConfigFile& file, const char* key) {
    const std::u16string* v = file.Find(key);
    return v ? quellory::Utf16ToUtf8(*v) : "<none>";
}

TEST(ConfigFile, SectionsKeysCommentsAndLineEnds) {
    auto file = tracekit::ConfigFile::Parse(
        "; comment\r\n"
        "top = level\r\n"
        "[System]\r\n"
        "  FullName =  Quellory Navigator  \r\n"
        "# FullName = commented out\n"
        "FullName = second wins never\n"
        "Quoted = \"  kept blanks  \"\n"
        "Empty =\n"
        "no equals sign here\n"
        "[net.proxy]\n"
        "host=example.test\n"
        "[Other\n"
        "x=unterminated header still names a section");
    EXPECT_EQ(Value(file, "System.FullName"), "Quellory Navigator");
    EXPECT_EQ(Value(file, "system.fullname"), "Quellory Navigator");
    EXPECT_EQ(Value(file, "SYSTEM.FULLNAME"), "Quellory Navigator");
    EXPECT_EQ(Value(file, "System.Quoted"), "  kept blanks  ");
    EXPECT_EQ(Value(file, "System.Empty"), "");
    EXPECT_EQ(Value(file, "top"), "level");
    EXPECT_EQ(Value(file, "net.proxy.host"), "example.test");
    EXPECT_EQ(Value(file, "Other.x"), "unterminated header still names a section");
    EXPECT_EQ(Value(file, "System.Missing"), "<none>");
    EXPECT_EQ(Value(file, "Missing.FullName"), "<none>");
}

TEST(ConfigFile, Utf16WithBomAndUtf8WithBom) {
    std::u16string text = u"[System]\r\nFullName=Caf\u00e9 \U0001F3B5\r\n";
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) bytes += char(u & 0xFF), bytes += char(u >> 8);
    EXPECT_EQ(Value(tracekit::ConfigFile::Parse(bytes), "System.FullName"), "Caf\xC3\xA9 \xF0\x9F\x8E\xB5");
    EXPECT_EQ(Value(tracekit::ConfigFile::Parse("\xEF\xBB\xBF[A]\nb=c\n"), "A.b"), "c");
}

class ConfigCalls : public ::testing::Test {
protected:
    std::u16string Write(const char* name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
        return quellory::Utf8ToUtf16((dir_ / name).string());
    }
    quellory::testing::ScratchFolder scratch_{"tracekit-config"};
    const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(ConfigCalls, ValueStaysValidUntilDestroyOfItsHandle) {
    ConfigHandle a = ConfigFileInit(Write("a.dat", "[System]\nFullName=first\n").c_str());
    ConfigHandle b = ConfigFileInit(Write("b.dat", "[System]\nFullName=second\n").c_str());
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    const char16_t* va = ConfigGetStrPtr(a, u"System.FullName");
    const char16_t* vb = ConfigGetStrPtr(b, u"System.FullName");
    ConfigFileDestroy(b);
    ASSERT_NE(va, nullptr);
    EXPECT_EQ(std::u16string(va), u"first");
    EXPECT_EQ(ConfigGetStrPtr(b, u"System.FullName"), nullptr);
    EXPECT_NE(vb, nullptr);
    EXPECT_EQ(ConfigGetStrPtr(a, u"System.Nothing"), nullptr);
    EXPECT_EQ(ConfigGetStrPtr(a, nullptr), nullptr);
    ConfigFileDestroy(a);
    ConfigFileDestroy(a);  // a second destroy of the same handle does nothing
}

TEST_F(ConfigCalls, UnreadableFilesGiveTheFailureHandle) {
    EXPECT_EQ(ConfigFileInit(nullptr), 0u);
    EXPECT_EQ(ConfigFileInit(u""), 0u);
    EXPECT_EQ(ConfigFileInit(quellory::Utf8ToUtf16((dir_ / "missing.dat").string()).c_str()), 0u);
    EXPECT_EQ(ConfigFileInit(quellory::Utf8ToUtf16(dir_.string()).c_str()), 0u);  // a folder
    EXPECT_EQ(ConfigGetStrPtr(0, u"System.FullName"), nullptr);
    ConfigFileDestroy(0);
    EXPECT_EQ(ConfigGetStrPtr(12345, u"System.FullName"), nullptr);
}

TEST_F(ConfigCalls, PipeGivesTheFailureHandleWithoutWaitingForAWriter) {
    const std::filesystem::path fifo = dir_ / "Sys.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::u16string path = quellory::Utf8ToUtf16(fifo.string());
    auto result = std::async(std::launch::async, [&] { return ConfigFileInit(path.c_str()); });
    if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Open the other end so the blocked call can end and the test report it.
        const int writer = ::open(fifo.c_str(), O_WRONLY);
        ::close(writer);
        ADD_FAILURE() << "ConfigFileInit waited for a writer on a pipe";
    }
    EXPECT_EQ(result.get(), 0u);
}

}  // namespace
