// Helpers shared by the rgbmovie tests: the outside readers, test pictures
// and signals, and a RIFF chunk walker for the layout details no reader
// reports.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "avi_writer_state.h"
#include "ima_quality.h"
#include "shared_test_support.h"

namespace quellory::rgbmovie::testing {

using quellory::testing::ProbeStreams;
using quellory::testing::ProgramResult;
using quellory::testing::ReadFileBytes;
using quellory::testing::RunProgram;
using quellory::testing::ScratchFolder;

// Media parameters as a host sends them after both adjustments.
MediaParams AdjustedParams(int width, int height, double fps, int sampleRate, int channels);

// A planar 4:2:0 picture with distinct, varying values in every plane.
std::vector<uint8_t> TestPicture(int width, int height, int seed);
// The picture converted by the scalar formula, rows top-down, 2 * width
// bytes each: what a decoder of the finished file must hand back.
std::vector<uint8_t> ExpectedRgb565(const std::vector<uint8_t>& picture, int width, int height);

void WriteFileBytes(const std::filesystem::path& path, const void* data, std::size_t bytes);

// A WAV file holding IMA ADPCM blocks as they come from the codec.
std::vector<uint8_t> ImaWav(const ImaAdpcmWaveFormat& format, const std::vector<uint8_t>& blocks,
                            uint32_t frames);

// One chunk or list of a RIFF file; lists carry their type and children.
struct RiffNode {
    std::string id;    // "RIFF", "LIST" or a chunk id
    std::string type;  // list type ("AVI ", "movi", ...) for RIFF and LIST
    uint64_t offset = 0;  // of the chunk header
    uint32_t size = 0;
    std::vector<RiffNode> children;
};
// The top-level chunks of the file; throws on a malformed structure.
std::vector<RiffNode> ParseRiff(const std::vector<uint8_t>& file);
const RiffNode* FindChild(const RiffNode& parent, const std::string& idOrType);

// What the header of an AVI file on disk declares. Throws when the sizes
// it declares run past the end of the file.
struct AviHeader {
    uint32_t totalFrames = 0;       // avih
    uint32_t flags = 0;             // avih
    std::vector<uint32_t> lengths;  // strh dwLength, per stream
    int64_t dmlhFrames = -1;        // -1: no odml list
    struct SuperIndexEntry {
        uint64_t offset;
        uint32_t size, duration;
    };
    std::vector<std::vector<SuperIndexEntry>> superIndex;  // per stream, empty without indx
    std::vector<RiffNode> parts;  // the RIFF parts whose sizes fit the file, in order
};
AviHeader ReadAviHeader(const std::vector<uint8_t>& file);

// The whole data chunks a reader finds walking the movi lists from the
// first one to the end of the file, whatever the sizes in the headers say
// (index chunks are skipped, a cut-off chunk ends the walk).
struct ScannedChunk {
    std::string id;
    uint64_t offset = 0;  // of the chunk header
    uint32_t size = 0;
    std::size_t part = 0;  // 0: RIFF 'AVI ', 1..: the RIFF 'AVIX' it follows
};
std::vector<ScannedChunk> ScanMovi(const std::vector<uint8_t>& file);
int64_t CountChunks(const std::vector<ScannedChunk>& chunks, const std::string& id);

// The "ZAVI" slots of the built plugin module, loaded with dlopen.
struct PluginSlots {
    CreateSlot Create = nullptr;
    WriteSlot WriteAudio = nullptr;
    WriteSlot WriteVideo = nullptr;
    FormatCloseSlot Close = nullptr;
};
PluginSlots LoadPluginSlots(const std::string& modulePath);

// A movie written the way a host writes one: a frame, then the audio of
// that frame's duration. Keeps what it fed in for the checks.
struct Movie {
    int width = 320, height = 240;
    double fps = 15.0;
    int sampleRate = 22050, channels = 2;
    int frames = 15;
    bool audio = true;
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<int16_t> pcm;
    // Frames and PCM that actually reached the file (whole blocks).
    int64_t audioFrames() const;
};
// Writes through the plugin's slots when `slots` is given, else through
// the writer directly with the given RIFF split size.
bool WriteMovie(Movie& movie, const std::filesystem::path& path, const PluginSlots* slots,
                uint64_t riffSplit = avi::kDefaultRiffSplit);


// The bytes of every ffmpeg-decoded frame of stream `select` ("v:0") in
// the given raw format.
std::string DecodeWithFfmpeg(const std::filesystem::path& file, const std::string& select,
                             const std::vector<std::string>& outputOptions);

}  // namespace quellory::rgbmovie::testing
