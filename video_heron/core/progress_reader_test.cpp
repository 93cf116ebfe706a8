#include "progress_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace quellory::heron {
namespace {

TEST(ProgressReader, TakesTheLastWholeReportAsTheChannelGrows) {
    ProgressReader reader;
    std::string channel;
    EXPECT_EQ(reader.Fraction(), std::nullopt);
    channel += "1.000 10.000\n2.5";
    reader.Read(channel);
    EXPECT_DOUBLE_EQ(*reader.Fraction(), 0.1);
    channel += "00 10.000\n";  // the half line is whole now
    reader.Read(channel);
    EXPECT_DOUBLE_EQ(*reader.Fraction(), 0.25);
    channel += "5 10\r\n";  // from a Windows job
    reader.Read(channel);
    EXPECT_DOUBLE_EQ(*reader.Fraction(), 0.5);
}

TEST(ProgressReader, DamagedLinesAreSkipped) {
    const char* bad[] = {"garbage\n", "5\n", "5 0\n", "5 -1\n", "-1 10\n", "5 10 extra\n", "nan 10\n", "5 inf\n", "\n"};
    for (const char* line : bad) {
        ProgressReader reader;
        reader.Read(std::string("3 10\n") + line);
        EXPECT_DOUBLE_EQ(*reader.Fraction(), 0.3) << line;
    }
    ProgressReader past;
    past.Read("12 10\n");  // a last report past the total
    EXPECT_DOUBLE_EQ(*past.Fraction(), 1.0);
}

TEST(SecondsLeft, FromThePartDoneAndTheTimeGone) {
    EXPECT_DOUBLE_EQ(*SecondsLeft(0.25, 10), 30);
    EXPECT_DOUBLE_EQ(*SecondsLeft(1, 10), 0);
    EXPECT_EQ(SecondsLeft(0.001, 10), std::nullopt);  // too early to say
    EXPECT_EQ(SecondsLeft(0.5, 0.2), std::nullopt);
}

}  // namespace
}  // namespace quellory::heron
