// The full name comes from Sys.dat through tracekit.dll, CR LF lines and all.
#include "startup.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quellory::navigator {
namespace {

TEST(Win32Startup, ReadsTheFullNameThroughTracekit) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path folder =
        std::filesystem::path(temp) / ("quellory-sys-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder);
    const std::string programFolder = folder.string() + "\\";
    EXPECT_EQ(ReadFullName(programFolder), "") << "no Sys.dat";
    std::ofstream(folder / "Sys.dat", std::ios::binary) << "; settings\r\n[System]\r\nFullName=Quellory Navigator\r\n";
    EXPECT_EQ(ReadFullName(programFolder), "Quellory Navigator");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quellory::navigator
