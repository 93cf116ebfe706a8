#include "conversion_queue.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_job_runner.h"
#include "shared_test_support.h"

namespace quellory::heron {
namespace {

namespace fs = std::filesystem;

class QueueTest : public ::testing::Test {
protected:
    quellory::testing::ScratchFolder dir{"heron-queue"};
    FakeRunner runner;  // outlives the queue
    double now = 100;
    ConversionQueue queue{runner, [this] { return now; }};

    fs::path Input(const std::string& name) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name) << "input";
        return dir / name;
    }
    const QueueRow& RowOf(int id) { return *queue.Row(id); }
    // Answers the probe that is running with lines for each of its files.
    void AnswerProbe() {
        for (FakeJob* job : runner.started) {
            if (job->args.front() != "--probe" || !job->running) continue;
            // The rows take their answers by order, not by the name given.
            for (std::size_t i = 2; i < job->args.size(); ++i)
                job->output += R"({"file":"f.mp4","ok":true,"duration":5,"audio":[]})" "\n";
            job->End(0);
        }
    }
};

TEST_F(QueueTest, AddRefusesDuplicatesAndCollisionsAsTheBatchDoes) {
    fs::path a = Input("a.mp4"), b = Input("sub/b.mkv");
    auto first = queue.Add({a, b, dir / "sub/../a.mp4"});
    EXPECT_EQ(first.added.size(), 2u);
    EXPECT_EQ(first.duplicates, 1);
    EXPECT_EQ(RowOf(first.added[0]).output, dir / "a.avi");
    EXPECT_EQ(RowOf(first.added[1]).output, dir / "sub/b.avi");

    // a.mkv would also be written to a.avi; a.avi itself is a's output.
    fs::path other = Input("a.mkv"), avi = Input("a.avi");
    auto second = queue.Add({other, avi});
    EXPECT_TRUE(second.added.empty());
    ASSERT_EQ(second.refused.size(), 2u);
    EXPECT_NE(second.refused[0].find("would both be written to"), std::string::npos) << second.refused[0];
    EXPECT_NE(second.refused[1].find("would replace the input"), std::string::npos) << second.refused[1];

    EXPECT_EQ(queue.Add({b}).duplicates, 1);  // and in a later call too

    // Removing a frees its output, and a itself may come back.
    EXPECT_TRUE(queue.Remove(first.added[0]));
    EXPECT_EQ(queue.Add({other}).added.size(), 1u);
    EXPECT_EQ(queue.Add({a}).refused.size(), 1u);  // a.avi is a.mkv's now
}

TEST_F(QueueTest, OneFolderForAllCanCollideAndRefusesStart) {
    fs::path a = Input("x/clip.mp4"), b = Input("y/clip.mp4");
    EXPECT_EQ(queue.Add({a, b}).added.size(), 2u);
    queue.SetOutputDir(dir / "out");
    EXPECT_NE(queue.PlanProblem(), "");
    std::string refusal;
    EXPECT_FALSE(queue.Start(refusal));
    EXPECT_NE(refusal.find("would both be written to"), std::string::npos);
    queue.SetOutputDir({});
    EXPECT_EQ(queue.PlanProblem(), "");
}

TEST_F(QueueTest, RunsJobsAtOnceAndGoesThroughEveryState) {
    fs::path good = Input("good.mp4"), bad = Input("bad.mp4"), skip = Input("skip.mp4"), last = Input("last.mp4");
    std::ofstream(dir / "skip.avi") << "already there";
    auto ids = queue.Add({good, bad, skip, last}).added;
    queue.SetJobsAtOnce(2);
    ConversionOptions options;
    options.screen = ScreenSize::Qvga;
    queue.SetOptions(options);
    ASSERT_TRUE(queue.SetAudioTrack(ids[0], 2));

    std::string refusal;
    ASSERT_TRUE(queue.Start(refusal)) << refusal;
    EXPECT_EQ(queue.ConvertingCount(), 2);
    FakeJob* goodJob = runner.ConversionOf(good);
    ASSERT_TRUE(goodJob);
    EXPECT_EQ(goodJob->args, (std::vector<std::string>{"--fit", "320x240", "--audio-track", "2", "--quiet", "--",
                                                       good.string(), (dir / "good.avi").string()}));
    EXPECT_TRUE(goodJob->progress);
    EXPECT_EQ(queue.ArgumentsFor(RowOf(ids[0])),
              (std::vector<std::string>{"--fit", "320x240", "--audio-track", "2", good.string(), (dir / "good.avi").string()}));
    EXPECT_FALSE(queue.Remove(ids[0]));  // it is converting
    EXPECT_FALSE(queue.SetAudioTrack(ids[0], 1));

    now += 10;
    goodJob->fraction = 0.25;
    queue.Tick();
    EXPECT_EQ(StateText(RowOf(ids[0])), "Converting 25 %, 0:30 left");

    std::ofstream(dir / "good.avi") << "12345";
    goodJob->End(0);
    FakeJob* badJob = runner.ConversionOf(bad);
    badJob->errors = "convhost: warning: odd\nconvhost: 'bad.mp4': Invalid data found when processing input\n";
    badJob->End(1);
    queue.Tick();
    EXPECT_EQ(StateText(RowOf(ids[0])), "Done, 5 B");
    EXPECT_EQ(StateText(RowOf(ids[1])), "Failed: 'bad.mp4': Invalid data found when processing input");
    EXPECT_EQ(StateText(RowOf(ids[2])), "Skipped: the output exists");
    EXPECT_EQ(RowOf(ids[3]).state, RowState::Converting);
    EXPECT_EQ(OverallText(queue.Overall()), "3 of 4 files, 75 %, 0:03 left");

    runner.ConversionOf(last)->End(0);
    queue.Tick();
    EXPECT_FALSE(queue.Running());
    EXPECT_EQ(queue.Overall().finished, 4);

    // A second start runs what did not get done, with -y now.
    ASSERT_EQ(RowOf(ids[0]).state, RowState::Done);
    options.replaceExisting = true;
    queue.SetOptions(options);
    ASSERT_TRUE(queue.Start(refusal));
    EXPECT_EQ(RowOf(ids[0]).state, RowState::Done);
    EXPECT_EQ(RowOf(ids[2]).state, RowState::Converting);
    EXPECT_EQ(runner.ConversionOf(skip)->args.at(2), "-y");
    for (FakeJob* job : runner.started) job->End(0);
    queue.Tick();

    // Another kind is another output: the finished rows wait again.
    options.kind = OutputKind::Ac3;
    queue.SetOptions(options);
    EXPECT_EQ(RowOf(ids[0]).state, RowState::Waiting);
    EXPECT_EQ(RowOf(ids[0]).output, dir / "good.ac3");
}

TEST_F(QueueTest, StopInterruptsAndKeepsThePartialFile) {
    fs::path a = Input("a.mp4"), b = Input("b.mp4");
    auto ids = queue.Add({a, b}).added;
    queue.SetJobsAtOnce(1);
    std::string refusal;
    ASSERT_TRUE(queue.Start(refusal));
    queue.Stop();
    FakeJob* job = runner.ConversionOf(a);
    EXPECT_TRUE(job->interrupted);
    EXPECT_TRUE(queue.Running());  // until the job has ended
    std::ofstream(dir / "a.avi") << "part";
    job->End(130);
    queue.Tick();
    EXPECT_FALSE(queue.Running());
    EXPECT_EQ(StateText(RowOf(ids[0])), "Stopped, partial file kept: " + (dir / "a.avi").string());
    EXPECT_EQ(RowOf(ids[1]).state, RowState::Waiting);  // never started
    EXPECT_EQ(runner.ConversionOf(b), nullptr);
}

TEST_F(QueueTest, AJobThatCannotStartFailsItsRowAndTheRestGoOn) {
    auto ids = queue.Add({Input("a.mp4")}).added;
    runner.failToStart = true;
    std::string refusal;
    ASSERT_TRUE(queue.Start(refusal));
    queue.Tick();
    EXPECT_EQ(StateText(RowOf(ids[0])), "Failed: cannot start convhost");
    EXPECT_FALSE(queue.Running());
}

TEST_F(QueueTest, ProbesInBatchesInTheBackground) {
    std::vector<fs::path> inputs;
    for (int i = 0; i < 60; ++i) inputs.push_back(Input("f" + std::to_string(i) + ".mp4"));
    auto ids = queue.Add(inputs).added;
    queue.TakeChangedRows();
    queue.Tick();  // the first probe starts
    ASSERT_EQ(runner.started.size(), 1u);
    EXPECT_EQ(runner.started[0]->args.size(), 2 + ConversionQueue::kProbeBatch);
    // Half a line, then the rest: the row learns its media once it is whole.
    FakeJob* probe = runner.started[0];
    probe->output = R"({"file":"f0.mp4","ok":true,"duration":65,)";
    queue.Tick();
    EXPECT_FALSE(RowOf(ids[0]).media);
    probe->output += R"("audio":[]})" "\n";
    queue.Tick();
    ASSERT_TRUE(RowOf(ids[0]).media);
    EXPECT_EQ(DurationText(RowOf(ids[0]).media->duration), "1:05");
    EXPECT_EQ(queue.TakeChangedRows(), std::set<int>{ids[0]});
    // It ends early: the files it never answered for carry its reason.
    probe->errors = "convhost: unrecognized option '--probe'\n";
    probe->End(2);
    queue.Tick();
    EXPECT_EQ(RowOf(ids[1]).media->error, "unrecognized option '--probe'");
    ASSERT_EQ(runner.started.size(), 2u);  // the next ten
    EXPECT_EQ(runner.started[1]->args.size(), 2 + 10u);
    AnswerProbe();
    queue.Tick();
    EXPECT_TRUE(RowOf(ids[59]).media->ok);
    queue.Tick();
    EXPECT_EQ(runner.started.size(), 2u);  // nothing left to probe
}

}  // namespace
}  // namespace quellory::heron
