// The INI reader over the system's profile calls, with a full path.
#include "platform/profile_ini.h"

#include <windows.h>
#undef GetPrivateProfileString

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using quellory::platform::GetPrivateProfileString;

namespace {

class Win32ProfileIni : public testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = std::filesystem::path(temp) / ("quellory-ini-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder_);
        path_ = folder_ / "DownLoad.ini";
        std::ofstream(path_, std::ios::binary) << "; comment\r\n[113]\r\nDownload = http://a.example/d  \r\n"
                                                  "download=http://second.example/\r\n[114]\r\nProduct=x\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
    std::filesystem::path path_;
};

TEST_F(Win32ProfileIni, ReadsTheFileAtItsFullPath) {
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"113", "Download", "http://a.example/d"},  // blanks trimmed, first match wins
        {"113", "DOWNLOAD", "http://a.example/d"},
        {"114", "Product", "x"},
        {"114", "Download", "default"},
        {"999", "Download", "default"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(path_.string(), c.section, c.key, "default", 2048), c.expected)
            << c.section << " " << c.key;
    }
    EXPECT_EQ(GetPrivateProfileString(path_.string(), "113", "Download", "", 8), "http://");  // 7 of a buffer of 8
    EXPECT_EQ(GetPrivateProfileString((folder_ / "missing.ini").string(), "113", "Download", "none", 2048), "none");
}

TEST_F(Win32ProfileIni, AFolderTheCodePageCannotSpellIsReadToo) {
    // Greek and Cyrillic letters in the folder's name.
    const std::filesystem::path folder = folder_ / L"\u03A9\u0416";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "DownLoad.ini", std::ios::binary) << "[7]\r\nDownload=http://w.example/\r\n";
    const std::wstring wide = (folder / "DownLoad.ini").wstring();
    std::string utf8(static_cast<std::size_t>(
                         WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr) - 1),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()) + 1, nullptr, nullptr);
    EXPECT_EQ(GetPrivateProfileString(utf8, "7", "Download", "none", 2048), "http://w.example/");
}

TEST_F(Win32ProfileIni, ABareNameIsNotLookedForBesideTheProgram) {
    // A bare name would read the Windows folder; the launcher always passes
    // the program folder's full path, so a stray file elsewhere is unseen.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    EXPECT_EQ(GetPrivateProfileString("DownLoad.ini", "114", "Product", "none", 2048), "none");
    std::filesystem::current_path(before);
}

}  // namespace
