#include "window_state.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fake_job_runner.h"
#include "shared_test_support.h"

namespace quellory::heron {
namespace {

namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
protected:
    quellory::testing::ScratchFolder dir{"heron-window-state"};
    FakeRunner runner;
    ConversionQueue queue{runner, [] { return 0.0; }};

    int Queued(const std::string& name) {
        std::ofstream(dir / name) << "input";
        return queue.Add({dir / name}).added.at(0);
    }
    QueueRow Probed(std::optional<double> duration, bool video, int tracks) {
        QueueRow row;
        row.media = MediaInfo{};
        row.media->ok = true;
        row.media->duration = duration;
        if (video) row.media->video = VideoInfo{};
        for (int n = 1; n <= tracks; ++n) {
            AudioTrackInfo track;
            track.track = n;
            track.codec = "aac";
            track.channels = 2;
            row.media->audio.push_back(track);
        }
        return row;
    }
};

TEST_F(WindowStateTest, ControlsFollowTheKindTheScreenAndTheRun) {
    ConversionOptions avi;
    avi.screen = ScreenSize::Custom;
    ControlStates empty = StatesFor(queue, avi, nullptr, false);
    EXPECT_TRUE(empty.aviOptionsShown && !empty.ac3OptionsShown);
    EXPECT_TRUE(empty.customSizeEnabled && empty.fillEnabled && empty.optionsEnabled);
    EXPECT_FALSE(empty.startEnabled || empty.stopEnabled || empty.removeEnabled || empty.openFolderEnabled);

    ConversionOptions ac3;
    ac3.kind = OutputKind::Ac3;
    EXPECT_TRUE(StatesFor(queue, ac3, nullptr, false).ac3OptionsShown);
    EXPECT_FALSE(StatesFor(queue, ConversionOptions{}, nullptr, false).fillEnabled);  // keep the size: no borders

    int id = Queued("a.mp4");
    ControlStates waiting = StatesFor(queue, avi, queue.Row(id), true);
    EXPECT_TRUE(waiting.startEnabled && waiting.removeEnabled);
    EXPECT_FALSE(waiting.trackEnabled);  // not probed yet

    std::string refusal;
    ASSERT_TRUE(queue.Start(refusal)) << refusal;
    ControlStates running = StatesFor(queue, avi, queue.Row(id), true);
    EXPECT_TRUE(running.stopEnabled);
    EXPECT_FALSE(running.startEnabled || running.optionsEnabled || running.customSizeEnabled);
}

TEST_F(WindowStateTest, TrackChoiceOnlyForSeveralTracksAndNotForTheCopy) {
    QueueRow two = Probed(60, true, 2);
    ConversionOptions avi, copy;
    copy.kind = OutputKind::Copy;
    EXPECT_TRUE(StatesFor(queue, avi, &two, true).trackEnabled);
    EXPECT_FALSE(StatesFor(queue, copy, &two, true).trackEnabled);
    QueueRow one = Probed(60, true, 1);
    EXPECT_FALSE(StatesFor(queue, avi, &one, true).trackEnabled);

    std::vector<TrackChoice> choices = TrackChoices(&two);
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].track, 0);
    EXPECT_EQ(choices[0].label, "The file's default");
    EXPECT_EQ(choices[2].track, 2);
    EXPECT_EQ(TrackChoices(nullptr).size(), 1u);
}

TEST_F(WindowStateTest, PreviewTimeStaysInsideTheFile) {
    struct Case {
        std::optional<double> duration;
        bool video;
        double position;
        std::optional<double> seconds;
    };
    const Case cases[] = {
        {60, true, 0.5, 30},         // half way
        {60, true, 1.0, 59.5},       // never the very end
        {60, true, -1, 0},           // clamped
        {0.2, true, 0.9, 0},         // shorter than the margin
        {std::nullopt, true, 0.5, 5},  // length unknown yet
        {60, false, 0.5, std::nullopt},  // sound only: no picture
    };
    for (const Case& c : cases) {
        QueueRow row = Probed(c.duration, c.video, 1);
        EXPECT_EQ(PreviewSeconds(row, c.position), c.seconds) << c.position;
    }
    EXPECT_EQ(PreviewSeconds(QueueRow{}, 0.5), 5);  // not probed yet
}

TEST_F(WindowStateTest, CommandIsTheRowsCallOrTheBatchOverTheQueue) {
    EXPECT_EQ(CommandShown(queue, nullptr, "convhost", false), "");
    int id = Queued("a b.mp4");
    Queued("c.mp4");
    std::string row = CommandShown(queue, queue.Row(id), "convhost", false);
    EXPECT_NE(row.find("'" + (dir / "a b.mp4").string() + "'"), std::string::npos) << row;
    std::string batch = CommandShown(queue, nullptr, "convhost", false);
    EXPECT_NE(batch.find("--to avi"), std::string::npos) << batch;
    EXPECT_NE(batch.find((dir / "c.mp4").string()), std::string::npos) << batch;
}

TEST_F(WindowStateTest, MessagesAndColumns) {
    EXPECT_EQ(CloseQuestion(1), "Stop 1 conversion and close?");
    EXPECT_EQ(CloseQuestion(3), "Stop 3 conversions and close?");
    ConversionQueue::AddResult result;
    EXPECT_EQ(AddedMessage(result), "");
    result.refused = {"x and y would both be written to z"};
    result.duplicates = 2;
    EXPECT_EQ(AddedMessage(result), "x and y would both be written to z\n2 files already in the queue left out");

    int id = Queued("clip.mp4");
    const QueueRow& row = *queue.Row(id);
    EXPECT_EQ(ColumnText(row, QueueColumn::Name), "clip.mp4");
    EXPECT_EQ(ColumnText(row, QueueColumn::Output), "clip.avi");
    EXPECT_EQ(ColumnText(row, QueueColumn::Input), "Reading…");
    EXPECT_EQ(ColumnText(row, QueueColumn::State), "Waiting");
    EXPECT_EQ(RowIndexOf(queue, id), 0);
    EXPECT_EQ(RowIndexOf(queue, id + 100), -1);
    EXPECT_EQ(MediaFilePatterns(';').substr(0, 12), "*.3gp;*.ac3;");
}

TEST_F(WindowStateTest, OptionsAndFolderGoToTheSettingsAndToAQueueNotRunning) {
    Settings settings;
    ConversionOptions ac3;
    ac3.kind = OutputKind::Ac3;
    ApplyOptions(queue, settings, ac3);
    EXPECT_EQ(queue.Options().kind, OutputKind::Ac3);
    EXPECT_EQ(settings.options.kind, OutputKind::Ac3);

    ApplyOutputFolder(queue, settings, false, dir / "out");
    EXPECT_EQ(queue.OutputDir(), dir / "out");
    EXPECT_FALSE(settings.besideInput);
    ApplyOutputFolder(queue, settings, true, dir / "out");
    EXPECT_TRUE(queue.OutputDir().empty());
    EXPECT_EQ(settings.outputDir, dir / "out");  // kept for when the folder is chosen again

    EXPECT_EQ(StartWith(queue, ac3), "add files to convert first");
    Queued("a.mp4");
    ASSERT_EQ(StartWith(queue, ac3), "");
    EXPECT_TRUE(queue.Running());
    ApplyOptions(queue, settings, ConversionOptions{});
    EXPECT_EQ(queue.Options().kind, OutputKind::Ac3);  // a running queue keeps its own
    EXPECT_EQ(settings.options.kind, ConversionOptions{}.kind);
}

TEST_F(WindowStateTest, StartingSettingsTakeTheCommandLineOverTheFile) {
    Settings saved;
    saved.options.kind = OutputKind::Ac3;
    saved.jobs = 3;
    std::string error;
    ASSERT_TRUE(SaveSettings(dir / "heron.conf", saved, error)) << error;
    EXPECT_EQ(StartingSettings(dir / "heron.conf", LaunchArguments{}), saved);

    LaunchArguments launch;
    launch.kind = OutputKind::Avi;
    launch.outputDir = "relative";
    Settings started = StartingSettings(dir / "heron.conf", launch);
    EXPECT_EQ(started.options.kind, OutputKind::Avi);
    EXPECT_FALSE(started.besideInput);
    EXPECT_EQ(started.outputDir, fs::absolute("relative"));
    EXPECT_EQ(JobsShown(started), 3);
    EXPECT_EQ(JobsShown(Settings{}), DefaultJobsAtOnce());
    EXPECT_EQ(JobsKept(DefaultJobsAtOnce()), 0);
    EXPECT_EQ(JobsKept(DefaultJobsAtOnce() + 1), DefaultJobsAtOnce() + 1);
}

TEST_F(WindowStateTest, AddedFilesAreAbsolute) {
    std::ofstream(dir / "a.mp4") << "input";
    std::vector<fs::path> files = FilesToAdd({dir / "a.mp4", fs::path("relative.mp4")});
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) EXPECT_TRUE(file.is_absolute()) << file;
}

}  // namespace
}  // namespace quellory::heron
