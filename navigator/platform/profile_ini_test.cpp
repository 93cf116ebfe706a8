#include "platform/profile_ini.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

using quellory::platform::GetPrivateProfileString;

namespace {

class ProfileIni : public testing::Test {
protected:
    std::string Write(const std::string& bytes) {
        const std::string path = dir_.filePath("DownLoad.ini").toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    QTemporaryDir dir_;
};

TEST_F(ProfileIni, FollowsTheProfileRules) {
    const std::string path = Write(
        "; comment\r\n"
        "[113]\r\n"
        "Download = http://a.example/d  \r\n"
        "download=http://second.example/\r\n"
        "Product=\"http://a.example/p\"\r\n"
        ";Other=commented\r\n"
        "Empty=\r\n"
        "[ Other ]\r\n"
        "Key='quoted'\r\n"
        "[113]\r\n"
        "Late=ignored\r\n");
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"113", "Download", "http://a.example/d"},  // trimmed, first of two wins
        {"113", "DOWNLOAD", "http://a.example/d"},  // keys ignore case
        {"113", "Product", "http://a.example/p"},   // quotes removed
        {"113", "Other", "default"},                // commented out
        {"113", "Empty", ""},                       // present but empty
        {"other", "key", "quoted"},                 // sections ignore case and blanks
        {"113", "Late", "default"},                 // a repeated section is not read
        {"114", "Download", "default"},             // missing section
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(path, c.section, c.key, "default", 2048), c.expected)
            << c.section << "." << c.key;
    }
}

TEST_F(ProfileIni, MissingFileGivesTheDefault) {
    EXPECT_EQ(GetPrivateProfileString(dir_.filePath("none.ini").toStdString(), "1", "k", "dflt", 2048), "dflt");
}

TEST_F(ProfileIni, CutsValuesToTheBufferWithoutSplittingCharacters) {
    const std::string path = Write("[s]\nk=ab\xE2\x82\xAC" "cd\n");
    EXPECT_EQ(GetPrivateProfileString(path, "s", "k", "", 4), "ab\xE2\x82\xAC");
    EXPECT_EQ(GetPrivateProfileString(path, "s", "k", "", 3), "ab");
    EXPECT_EQ(GetPrivateProfileString(path, "s", "k", "", 1), "");
    EXPECT_EQ(GetPrivateProfileString(path, "s", "k", "", 2048), "ab\xE2\x82\xAC" "cd");
}

TEST_F(ProfileIni, ReadsUtf16WithByteOrderMark) {
    std::string bytes = "\xFF\xFE";
    for (char c : std::string("[7]\r\nProduct=http://u.example/\r\n")) {
        bytes += c;
        bytes += '\0';
    }
    EXPECT_EQ(GetPrivateProfileString(Write(bytes), "7", "Product", "", 2048), "http://u.example/");
}

}  // namespace
