#include "media_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "shared_test_support.h"

namespace quellory::heron {
namespace {

TEST(MediaFiles, AFolderGivesItsMediaFilesInNameOrder) {
    quellory::testing::ScratchFolder dir("heron-drop");
    std::filesystem::create_directories(dir / "clips/inner");
    for (const char* name : {"clips/b.MKV", "clips/a.mp4", "clips/notes.txt", "clips/inner/c.mp4", "single.txt"})
        std::ofstream(dir / name) << "x";
    std::vector<std::filesystem::path> files = ExpandDropped({dir / "single.txt", dir / "clips", dir / "gone"});
    EXPECT_EQ(files, (std::vector<std::filesystem::path>{dir / "single.txt", dir / "clips/a.mp4", dir / "clips/b.MKV",
                                                          dir / "gone"}));
    EXPECT_FALSE(IsMediaFileName("README"));
    EXPECT_FALSE(IsMediaFileName(".mp4x"));
}

}  // namespace
}  // namespace quellory::heron
