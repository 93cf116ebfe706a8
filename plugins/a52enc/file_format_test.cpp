#include "file_format.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "test_support.h"
#include "utf16.h"

namespace a52enc {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::AudioStream;
using testing::ReadFileBytes;
using testing::ScratchFolder;

class FileFormatTest : public ::testing::Test {
protected:
    static std::u16string Wide(const std::filesystem::path& path) {
        return quellory::Utf8ToUtf16(path.string());
    }

    ScratchFolder folder;
    MediaParams params = AudioStream(48000, 2, 192000);
};

TEST_F(FileFormatTest, WritesAreAppendedInOrderAndCloseKeepsThemAll) {
    const auto path = folder / "out.ac3";
    FormatHandle handle = CreateAc3File(Wide(path).c_str(), &params);
    ASSERT_NE(handle, nullptr);
    std::vector<uint8_t> first(768, 0x11), second(768, 0x22);
    EXPECT_EQ(WriteAc3Audio(handle, first.data(), 768), 768);
    EXPECT_EQ(WriteAc3Audio(handle, first.data(), 0), 0);
    EXPECT_EQ(WriteAc3Audio(handle, second.data(), 768), 768);
    CloseAc3File(handle);

    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_THAT(folder.LogTexts(), IsEmpty());
}

TEST_F(FileFormatTest, CreateTruncatesAnExistingFile) {
    const auto path = folder / "old.ac3";
    std::ofstream(path) << "previous content";
    FormatHandle handle = CreateAc3File(Wide(path).c_str(), &params);
    ASSERT_NE(handle, nullptr);
    CloseAc3File(handle);
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(FileFormatTest, NullArgumentsFailQuietly) {
    EXPECT_EQ(CreateAc3File(nullptr, &params), nullptr);
    EXPECT_EQ(CreateAc3File(Wide(folder / "x.ac3").c_str(), nullptr), nullptr);
    EXPECT_FALSE(std::filesystem::exists(folder / "x.ac3"));
    const uint8_t byte = 0;
    EXPECT_EQ(WriteAc3Audio(nullptr, &byte, 1), 0);
    CloseAc3File(nullptr);

    FormatHandle handle = CreateAc3File(Wide(folder / "y.ac3").c_str(), &params);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(WriteAc3Audio(handle, nullptr, 10), 0);
    EXPECT_EQ(WriteAc3Audio(handle, &byte, -1), 0);
    CloseAc3File(handle);
    EXPECT_EQ(std::filesystem::file_size(folder / "y.ac3"), 0u);
    EXPECT_THAT(folder.LogTexts(), IsEmpty());
}

TEST_F(FileFormatTest, AFileThatCannotBeOpenedIsLoggedWithItsPath) {
    const std::string path = (folder / "missing" / "out.ac3").string();
    EXPECT_EQ(CreateAc3File(quellory::Utf8ToUtf16(path).c_str(), &params), nullptr);
    EXPECT_THAT(folder.LogTexts(), ElementsAre("a52enc::Create file[" + path + "] failure."));
}

TEST_F(FileFormatTest, NoMemoryForTheObjectIsLogged) {
    EXPECT_EQ(CreateAc3File(Wide(folder / "z.ac3").c_str(), &params, [] { return (File*)nullptr; }),
              nullptr);
    EXPECT_THAT(folder.LogTexts(), ElementsAre("Create AC3 file: Failure to allocate memory!"));
}

TEST_F(FileFormatTest, AnUnpairedSurrogateBecomesAQuestionMark) {
    std::u16string path = Wide(folder.path()) + u"/a";
    path += char16_t(0xD800);
    path += u"b.ac3";
    FormatHandle handle = CreateAc3File(path.c_str(), &params);
    ASSERT_NE(handle, nullptr);
    CloseAc3File(handle);
    EXPECT_TRUE(std::filesystem::exists(folder / "a?b.ac3"));
}

TEST_F(FileFormatTest, APathMustFitTheBufferInUtf8WithItsTerminator) {
    // Nested folders bring the path to the limit without a component longer
    // than the file system allows; the name's "é" takes two UTF-8 bytes.
    std::filesystem::path dir = folder.path();
    while (dir.string().size() < 900) dir /= std::string(100, 'd');
    std::filesystem::create_directories(dir);
    const std::size_t room = File::kPathBufferBytes - 1 - dir.string().size() - 1;
    const std::string fits = (dir / (std::string(room - 6, 'n') + "\xC3\xA9.ac3")).string();
    ASSERT_EQ(fits.size(), File::kPathBufferBytes - 1);
    const std::string tooLong = (dir / (std::string(room - 5, 'n') + "\xC3\xA9.ac3")).string();

    FormatHandle handle = CreateAc3File(quellory::Utf8ToUtf16(fits).c_str(), &params);
    ASSERT_NE(handle, nullptr);
    CloseAc3File(handle);
    EXPECT_TRUE(std::filesystem::exists(fits));

    EXPECT_EQ(CreateAc3File(quellory::Utf8ToUtf16(tooLong).c_str(), &params), nullptr);
    EXPECT_FALSE(std::filesystem::exists(tooLong));
    EXPECT_THAT(folder.LogTexts(), ElementsAre("a52enc::Create file[" + tooLong + "] failure."));
}

TEST_F(FileFormatTest, TheRestOfTheFileOperations) {
    File file;
    char byte = 0;
    EXPECT_EQ(file.Write("x", 1), 0u);
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_EQ(file.Seek(0, File::kFromStart), -1);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Placeholder(7), 0);

    const std::u16string path = Wide(folder / "ops.bin");
    ASSERT_EQ(file.OpenFile(path.c_str(), "w+b"), 1);
    EXPECT_EQ(file.Write("abcdef", 6), 6u);
    EXPECT_EQ(file.Seek(2, File::kFromStart), 0);
    EXPECT_EQ(file.GetSize(), 6);
    EXPECT_EQ(file.Tell(), 2);  // GetSize leaves the position where it was
    EXPECT_EQ(file.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'c');
    // Opening again closes the first stream; the file keeps what was flushed.
    file.Flush();
    ASSERT_EQ(file.OpenFile(path.c_str(), "rb"), 1);
    EXPECT_EQ(file.GetSize(), 6);
    EXPECT_EQ(file.OpenFile(nullptr, "rb"), 0);
    EXPECT_EQ(file.Tell(), -1);
}

}  // namespace
}  // namespace a52enc
