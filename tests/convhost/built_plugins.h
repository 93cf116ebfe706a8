// The plugins of the build tree's plugin folder (PLUGIN_DIR), for the tests
// that need one and skip, saying so, where it was not built.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Skips the running test when the plugin `name` ("rgbmovie") was not built.
#define REQUIRE_PLUGIN(name)                                                                       \
    if (!std::filesystem::exists(std::filesystem::path(PLUGIN_DIR) / (std::string(name) + ".so"))) \
    GTEST_SKIP() << name << " is not built"
