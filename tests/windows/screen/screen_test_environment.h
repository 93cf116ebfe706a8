// What every on-screen test of this program shares: one virtual screen with
// its Wine prefix for the whole run, the folders the build tree hands over,
// and a fixture that keeps a screenshot of each failing test.
#pragma once

#include "wine_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quellory::testing {

struct ScreenTestFolders {
    std::filesystem::path prefix;         // the Wine prefix (WINE_SCREEN_PREFIX)
    std::filesystem::path programs;       // the test programs built for Windows (WINE_SCREEN_PROGRAMS)
    std::filesystem::path programFolder;  // the launcher's program folder (NAVIGATOR_PROGRAM_FOLDER)
    std::filesystem::path artifacts;      // where screenshots are kept (WINE_SCREEN_ARTIFACTS)
};

const ScreenTestFolders& Folders();
WineScreen& Screen();

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Saves the picture as <artifacts>/<name>.png for people to look at.
    void Keep(const QImage& picture, const std::string& name) const;

    // A fresh folder for this test, removed after it unless the test failed.
    std::filesystem::path scratch_;
};

}  // namespace quellory::testing
