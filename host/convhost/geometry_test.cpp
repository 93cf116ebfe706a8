#include <gtest/gtest.h>

#include "media_timeline.h"
#include "picture_geometry.h"

extern "C" {
#include <libavutil/display.h>
}

namespace quellory::convhost {
namespace {

TEST(PictureGeometry, DisplaySizeHasSquarePixelsAndStandsUpright) {
    struct Case {
        SourcePicture source;
        FrameSize shown;
    };
    for (const Case& c : {Case{{640, 480, 1, 0}, {640, 480}}, Case{{1440, 816, 4.0 / 3, 0}, {1920, 816}},
                          Case{{720, 576, 16.0 / 15, 0}, {768, 576}}, Case{{1280, 720, 1, 90}, {720, 1280}},
                          Case{{1280, 720, 1, 270}, {720, 1280}}, Case{{1280, 720, 1, 180}, {1280, 720}},
                          Case{{720, 480, 0, 0}, {720, 480}}}) {
        EXPECT_EQ(DisplaySize(c.source), c.shown) << c.source.width << "x" << c.source.height << " @" << c.source.rotation;
    }
}

TEST(PictureGeometry, FitInsideKeepsTheShape) {
    EXPECT_EQ(FitInside({1920, 1080}, {320, 240}), (FrameSize{320, 180}));
    EXPECT_EQ(FitInside({720, 1280}, {320, 240}), (FrameSize{135, 240}));
    EXPECT_EQ(FitInside({640, 480}, {320, 240}), (FrameSize{320, 240}));
    EXPECT_EQ(FitInside({10000, 1}, {320, 240}), (FrameSize{320, 1}));
}

TEST(PictureGeometry, RotationFromTheDisplayMatrix) {
    for (int turn : {0, 90, 180, 270}) {
        int32_t matrix[9];
        // Set takes the clockwise angle (get gives the counter-clockwise one).
        av_display_rotation_set(matrix, turn);
        EXPECT_EQ(RotationFromDisplayMatrix(matrix), turn);
    }
}

TEST(MediaTimeline, JumpsStartNewSegmentsSmallGapsStay) {
    MediaTimeline line;
    EXPECT_DOUBLE_EQ(line.Place(0, 0.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(line.Place(0, 1.5, 1), 1.5);       // a gap of 0.5 s stays a gap
    EXPECT_DOUBLE_EQ(line.Place(0, 2.0, 0), 2.0);       // an overlap of 0.5 s stays an overlap
    EXPECT_DOUBLE_EQ(line.Place(0, 0.2, 1), 2.5);       // back: a second file joined on
    EXPECT_DOUBLE_EQ(line.Place(0, 1.2, 1), 3.5);       // and its stamps go on from there
    EXPECT_DOUBLE_EQ(line.Place(0, 95446.0, 1), 4.5);   // one corrupted stamp
    EXPECT_DOUBLE_EQ(line.Place(0, 3.2, 1), 5.5);       // and back again
    EXPECT_EQ(line.Discontinuities(), 3);
    // A second stream whose first stamp is hours away starts where the first stands.
    EXPECT_DOUBLE_EQ(line.Place(1, 50000.0, 1), 6.5);
    EXPECT_DOUBLE_EQ(line.Place(2, 0.3, 1), 0.3);  // an ordinary second stream
    EXPECT_DOUBLE_EQ(line.End(0), 6.5);
}

TEST(MediaTimeline, StampsThatGoOnForwardCutAFrameThatClaimsTooLong) {
    MediaTimeline line;
    // Frames of 4.6 s stamped 0.036 s apart: a damaged sample rate.
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(line.Place(0, i / 28.0, 4.6), i / 28.0);
    EXPECT_EQ(line.Discontinuities(), 0);
    EXPECT_DOUBLE_EQ(line.End(0), 9 / 28.0 + 4.6);
}

}  // namespace
}  // namespace quellory::convhost
