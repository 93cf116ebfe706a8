#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "shared_test_support.h"
#include "tracekit.h"

namespace {

class LogDestination : public ::testing::Test {
protected:
    std::string Contents() const { return quellory::testing::ReadFileText(path_); }

    // The folder points TRACEKIT_LOG at its trace.log while it lives.
    quellory::testing::ScratchFolder scratch_{"tracekit-log"};
    const std::filesystem::path& dir_ = scratch_.path();
    const std::filesystem::path path_ = scratch_ / "trace.log";
};

TEST_F(LogDestination, LineCarriesLocalTimePidAndUtf8Text) {
    LogMessage(u"passthru::Out of memory!");
    LogFormat(u"passthru::Create file[%s] failure.", u"/tmp/caf\u00e9.vob");
    std::string pid = std::to_string(getpid());
    std::regex line("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d \\[" + pid + "\\] (.*)");
    std::istringstream lines(Contents());
    std::string first, second, none;
    std::getline(lines, first);
    std::getline(lines, second);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, line)) << first;
    EXPECT_EQ(m[1], "passthru::Out of memory!");
    ASSERT_TRUE(std::regex_match(second, m, line)) << second;
    EXPECT_EQ(m[1], "passthru::Create file[/tmp/caf\xC3\xA9.vob] failure.");
    EXPECT_FALSE(std::getline(lines, none));
}

TEST_F(LogDestination, AppendsAndKeepsEmbeddedBreaksOnOneLine) {
    std::ofstream(path_) << "earlier line\n";
    LogMessage(u"two\nlines");
    LogMessage(nullptr);
    std::string text = Contents();
    EXPECT_EQ(text.rfind("earlier line\n", 0), 0u);
    EXPECT_NE(text.find("] two lines\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(LogDestination, UnwritableDestinationDropsTheLineAndReturns) {
    setenv("TRACEKIT_LOG", (dir_ / "missing" / "trace.log").c_str(), 1);
    LogMessage(u"dropped");
    LogFormat(u"dropped %d", 1);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
}

TEST_F(LogDestination, ConcurrentWritersNeverInterleave) {
    constexpr int kWriters = 8, kLines = 200;
    std::u16string payload(300, u'x');
    for (int w = 0; w < kWriters; ++w) {
        if (fork() == 0) {
            for (int i = 0; i < kLines; ++i) LogFormat(u"writer %d line %d %s", w, i, payload.c_str());
            _exit(0);
        }
    }
    for (int w = 0; w < kWriters; ++w) wait(nullptr);
    std::istringstream lines(Contents());
    std::regex whole(".*\\] writer \\d line \\d+ x{300}");
    int count = 0;
    for (std::string l; std::getline(lines, l); ++count) ASSERT_TRUE(std::regex_match(l, whole)) << l.substr(0, 80);
    EXPECT_EQ(count, kWriters * kLines);
}

}  // namespace
