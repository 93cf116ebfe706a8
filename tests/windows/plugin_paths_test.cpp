// Output paths on Windows: every plugin creates the file its UTF-16 path
// names, also when the ANSI code page cannot hold the name, and the AVI
// plugin's removal of an old file takes files only.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "built_plugins.h"
#include "plugin_library.h"
#include "shared_test_support.h"

namespace {

using quellory::host::EncoderRefs;
using quellory::host::PluginLibrary;

// A format's Create with the parameters its encoders leave.
FormatHandle CreateThrough(const PluginLibrary& plugin, const FileFormatDescriptor& format,
                           const std::wstring& path) {
    MediaParams params{};
    params.video = {FourCC(), 64, 48, 0, 25.0, 0, 0, {}};
    params.audio = {FourCC(), 48000, 2, 192000, 0, 0, 16};
    for (const EncoderRef& ref : EncoderRefs(format.audioEncoders)) {
        const EncoderDescriptor* e = plugin.FindEncoder(ref.fourcc);
        params.audio.fourcc = ref.fourcc;
        if (e && e->AdjustAudioParams) e->AdjustAudioParams(&params.audio);
    }
    for (const EncoderRef& ref : EncoderRefs(format.videoEncoders)) {
        const EncoderDescriptor* e = plugin.FindEncoder(ref.fourcc);
        params.video.fourcc = ref.fourcc;
        if (e && e->AdjustVideoParams) e->AdjustVideoParams(&params.video);
    }
    return format.Create(reinterpret_cast<const char16_t*>(path.c_str()), &params);
}

class OutputPaths : public ::testing::TestWithParam<contract::BuiltPlugin> {
protected:
    void SetUp() override { plugin_.emplace(PluginLibrary::Open(GetParam().path)); }

    quellory::testing::ScratchFolder scratch_{"paths"};
    std::optional<PluginLibrary> plugin_;
};

TEST_P(OutputPaths, NameOutsideTheAnsiCodePageIsCreatedAsAsked) {
    // CJK has no form in the Western code pages; "?" stands in, which no
    // file name may hold, so an ANSI open would fail or name another file.
    const std::wstring name = L"\u65e5\u672c-\u0101";
    for (const FileFormatDescriptor& format : plugin_->formats()) {
        const std::filesystem::path path = scratch_.path() / (name + reinterpret_cast<const wchar_t*>(format.extension.units));
        FormatHandle handle = CreateThrough(*plugin_, format, path.wstring());
        ASSERT_NE(handle, nullptr) << "code page " << GetACP();
        format.Close(handle, 0, 0);
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        std::vector<std::wstring> outputs;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
            if (entry.path().filename() != L"trace.log") outputs.push_back(entry.path().filename().wstring());
        EXPECT_EQ(outputs, std::vector<std::wstring>{path.filename().wstring()});
        std::filesystem::remove(path);
    }
}

TEST_P(OutputPaths, AnExistingFileIsReplacedAndAFolderIsLeftAlone) {
    for (const FileFormatDescriptor& format : plugin_->formats()) {
        const std::filesystem::path file = scratch_.path() / L"old.out";
        std::ofstream(file, std::ios::binary) << std::string(100000, 'x');
        FormatHandle handle = CreateThrough(*plugin_, format, file.wstring());
        ASSERT_NE(handle, nullptr);
        format.Close(handle, 0, 0);
        EXPECT_LT(std::filesystem::file_size(file), 100000u) << "the old bytes are gone";

        const std::filesystem::path folder = scratch_.path() / L"folder.out";
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "kept") << "kept";
        EXPECT_EQ(CreateThrough(*plugin_, format, folder.wstring()), nullptr);
        EXPECT_TRUE(std::filesystem::exists(folder / "kept"));
    }
}

INSTANTIATE_TEST_SUITE_P(Built, OutputPaths, ::testing::ValuesIn(contract::kBuiltPlugins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
