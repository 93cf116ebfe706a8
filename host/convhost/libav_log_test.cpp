#include "libav_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "shared_test_support.h"

extern "C" {
#include <libavutil/log.h>
}

namespace quellory::convhost {
namespace {

using ::testing::ElementsAre;

TEST(LibavLogLines, WritesARunOfRepeatsOnceThenItsCount) {
    std::vector<std::string> written;
    LibavLogLines lines([&](const std::string& line) { written.push_back(line); }, 100);
    for (int i = 0; i < 4; ++i) lines.Add("[flac @ 0x1] decode_frame() failed", true);
    lines.Add("[flac @ 0x1] invalid sync code", false);
    lines.Add("[flac @ 0x1] invalid sync code", false);
    lines.Flush();
    // Control codes from a damaged file's metadata never reach a terminal.
    lines.Add("title \x1b[2Jgone\r", false);
    EXPECT_THAT(written, ElementsAre("[flac @ 0x1] decode_frame() failed", "the last message was repeated 3 times",
                                     "[flac @ 0x1] invalid sync code", "the last message was repeated 1 time",
                                     "title ?[2Jgone"));
    EXPECT_EQ(lines.Errors(), 4);
}

TEST(LibavLogLines, StopsWritingAtItsLimitButGoesOnCounting) {
    std::vector<std::string> written;
    LibavLogLines lines([&](const std::string& line) { written.push_back(line); }, 2);
    for (int i = 0; i < 10; ++i) lines.Add("error " + std::to_string(i), true);
    lines.Flush();
    EXPECT_THAT(written, ElementsAre("error 0", "error 1", "more messages follow; they are not logged"));
    EXPECT_EQ(lines.Errors(), 10);
}

const char* ContextName(void*) { return "h264"; }
AVClass ContextClass() {
    AVClass type{};
    type.class_name = "AVCodecContext";
    type.item_name = ContextName;
    type.version = LIBAVUTIL_VERSION_INT;
    return type;
}
const AVClass kContextClass = ContextClass();
struct Context {
    const AVClass* type = &kContextClass;
};

TEST(RouteLibavLog, LinesBuiltOfSeveralCallsOnSeveralThreadsComeOutWholeInTheLog) {
    testing::ScratchFolder folder("libav-log");
    RouteLibavLog(AV_LOG_WARNING);
    Context context;
    auto log = [&context](int thread) {
        for (int i = 0; i < 50; ++i) {
            av_log(&context, AV_LOG_ERROR, "thread %d: overread ", thread);
            av_log(&context, AV_LOG_ERROR, "%d\n", i);
        }
    };
    std::thread a(log, 1), b(log, 2);
    a.join();
    b.join();
    av_log(&context, AV_LOG_INFO, "below the level\n");
    FlushLibavLog();
    std::vector<std::string> texts = folder.LogTexts();
    ASSERT_EQ(texts.size(), 100u);
    for (const std::string& text : texts)
        EXPECT_THAT(text, ::testing::MatchesRegex("libav: \\[h264 @ 0x[0-9a-f]+\\] thread [12]: overread [0-9]+"));
    EXPECT_GE(LibavErrors(), 100);
    av_log_set_callback(av_log_default_callback);
}

}  // namespace
}  // namespace quellory::convhost
