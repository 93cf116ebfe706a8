#include "batch_plan.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "batch_display.h"
#include "errors.h"

namespace fs = std::filesystem;

namespace quellory::convhost {
namespace {

TEST(PlanBatch, NamesEachOutputAfterItsInput) {
    auto files = PlanBatch({"clips/a.mp4", "clips/clip 1.tar.mkv", "b.MOV", "/abs/ü.ts"}, "", ".avi");
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].output, "clips/a.avi");
    EXPECT_EQ(files[1].output, "clips/clip 1.tar.avi");
    EXPECT_EQ(files[2].output, "b.avi");
    EXPECT_EQ(files[3].output, "/abs/ü.avi");
    files = PlanBatch({"clips/a.mp4", "other/b.mp4"}, "out", ".ac3");
    EXPECT_EQ(files[0].output, "out/a.ac3");
    EXPECT_EQ(files[1].output, "out/b.ac3");
}

TEST(PlanBatch, RefusesOutputsThatMeetBeforeAnythingIsWritten) {
    const fs::path dir = fs::temp_directory_path() / ("batch-plan-" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    std::ofstream(dir / "x.avi") << "input";
    struct Case {
        std::vector<fs::path> inputs;
        fs::path outDir;
        const char* message;
    };
    const Case cases[] = {
        {{"a.mp4", "a.mkv"}, "", "'a.mp4' and 'a.mkv' would both be written to 'a.avi'"},
        {{"one/a.mp4", "two/a.mkv"}, "out", "would both be written to 'out/a.avi'"},
        {{"a.mp4", "a.mp4"}, "", "would both be written"},
        {{dir / "x.avi"}, "", "would replace the input"},
        // The same file spelt another way.
        {{dir / "a.mp4", dir / "sub/../a.avi"}, "", "would replace the input"},
        {{dir / "sub" / "x.mkv", dir / "x.avi"}, dir / "sub/..", "would replace the input"},
        {{"clips/"}, "", "names no file to convert"},
    };
    for (const Case& c : cases) {
        try {
            PlanBatch(c.inputs, c.outDir, ".avi");
            ADD_FAILURE() << "accepted: " << c.message;
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    fs::remove_all(dir);
}

TEST(BatchJobs, CountsJobsFromTheOptionAndTheCores) {
    EXPECT_EQ(BatchJobs(std::nullopt, 10, 8), 1);
    EXPECT_EQ(BatchJobs(3, 10, 8), 3);
    EXPECT_EQ(BatchJobs(3, 2, 8), 2);   // no more than there are files
    EXPECT_EQ(BatchJobs(0, 10, 8), 4);  // one per two cores
    EXPECT_EQ(BatchJobs(0, 10, 1), 1);
    EXPECT_EQ(BatchJobs(4, 0, 8), 1);
}

TEST(FailureReason, IsTheJobsLastMessage) {
    EXPECT_EQ(FailureReason("convhost: warning: skipping plugin 'x.so': no\nconvhost: cannot open 'a': Invalid data\n", 1),
              "cannot open 'a': Invalid data");
    EXPECT_EQ(FailureReason("convhost: --size: too large\nTry 'convhost --help' for more information.\n", 2),
              "--size: too large");
    EXPECT_EQ(FailureReason("", 139), "ended by signal 11");
    EXPECT_EQ(FailureReason("noise\n", 1), "ended with exit status 1");
    EXPECT_EQ(FailureReason("", int(0xC0000005)), "ended with exception 0xC0000005");
    // A Windows job's lines end in CR LF.
    EXPECT_EQ(FailureReason("convhost: cannot open 'a'\r\nTry 'convhost --help'\r\n", 1), "cannot open 'a'");
    EXPECT_EQ(JobNotes("convhost: warning: skipping plugin 'x.so': no\nconvhost: note: big\nconvhost: failed\n"),
              std::vector<std::string>{"note: big"});
}

TEST(BatchDisplay, TotalAndJobLines) {
    EXPECT_EQ(BatchDisplay::TotalLine({7, 3, 1, 3.5, 35}), "3 of 7 files done (1 failed), 4 left, about 0:35 to go");
    EXPECT_EQ(BatchDisplay::TotalLine({2, 0, 0, 0, 1}), "0 of 2 files done, 2 left, time to go not yet known");
    EXPECT_EQ(BatchDisplay::TotalLine({2, 2, 0, 2, 9}), "2 of 2 files done, 0 left");
    EXPECT_EQ(BatchDisplay::JobLine({"clip.mp4", 0.42, 7}), " 42%  0:07  clip.mp4");
    EXPECT_EQ(BatchDisplay::JobLine({"pipe", -1, 65}), "  ?%  1:05  pipe");
}

}  // namespace
}  // namespace quellory::convhost
