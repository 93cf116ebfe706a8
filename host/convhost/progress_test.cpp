#include "progress.h"

#include <gtest/gtest.h>

namespace quellory::convhost {
namespace {

TEST(ProgressLine, ShowsPercentElapsedSpeedAndEta) {
    EXPECT_EQ(ProgressLine::Format(30, 120, 10), " 25%  0:10 elapsed  3.0x real time  ETA 0:30");
    EXPECT_EQ(ProgressLine::Format(150, 120, 50), "100%  0:50 elapsed  3.0x real time  ETA 0:00");
    EXPECT_EQ(ProgressLine::Format(-0.02, 120, 0.1), "  0%  0:00 elapsed  0.0x real time  ETA ?");
    EXPECT_EQ(ProgressLine::Format(3e6, 0, 2, ProgressUnit::Bytes), "0:02 elapsed  2 MB/s");
    EXPECT_EQ(FormatClock(3723), "1:02:03");
}

TEST(ProgressLine, StaysSilentOffATerminal) {
    std::FILE* file = std::tmpfile();
    {
        ProgressLine line(true, 10, ProgressUnit::MediaSeconds, file);
        line.Update(5);
        line.Finish();
    }
    EXPECT_EQ(std::ftell(file), 0);
    std::fclose(file);
}

}  // namespace
}  // namespace quellory::convhost
