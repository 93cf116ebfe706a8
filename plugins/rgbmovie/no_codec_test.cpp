// Linked with an empty driver table: a system without an IMA ADPCM codec.
#include <gtest/gtest.h>

#include "avi_writer_state.h"
#include "test_support.h"

namespace quellory::rgbmovie {
namespace {

TEST(CreateWithoutImaCodec, FailsWheneverAudioIsWanted) {
    testing::ScratchFolder dir;
    const auto path = (dir / "x.avi").u16string();
    MediaParams params = testing::AdjustedParams(32, 32, 15, 22050, 2);
    EXPECT_EQ(Create(path.c_str(), &params), nullptr);
    params.suppressVideo = 1;
    EXPECT_EQ(Create(path.c_str(), &params), nullptr);
    params.suppressVideo = 0;
    params.suppressAudio = 1;
    AviWriter* videoOnly = Create(path.c_str(), &params);
    EXPECT_NE(videoOnly, nullptr);
    Close(videoOnly);
}

}  // namespace
}  // namespace quellory::rgbmovie
