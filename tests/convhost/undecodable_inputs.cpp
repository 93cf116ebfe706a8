#include "undecodable_inputs.h"

#include <filesystem>

#include "media_check.h"
#include "shared_test_support.h"

namespace quellory::testing {
namespace {

const char kPicture[] = "testsrc2=size=160x120:rate=10:duration=1";
const char kSound[] = "sine=frequency=440:sample_rate=48000:duration=1";

}  // namespace

bool MakeTheoraWithDamagedHeaders(const std::string& path) {
    const std::string whole = path + ".whole.mkv";
    if (!Ffmpeg({"-f", "lavfi", "-i", kPicture, "-f", "lavfi", "-i", kSound, "-c:v", "libtheora", "-c:a", "flac",
                 whole}))
        return false;
    std::string bytes = ReadFileText(whole);
    std::filesystem::remove(whole);
    // The track's codec data laces Theora's three headers behind a count of
    // two more and the first header's 42 bytes; a count of three cannot be
    // split into headers, so the decoder refuses to open.
    const std::size_t identification = bytes.find("\x80theora");
    if (identification == std::string::npos || identification < 3 ||
        bytes.compare(identification - 3, 2, "\x02\x2a") != 0)
        return false;
    bytes[identification - 3] = '\x03';
    return WriteFileBytes(path, bytes);
}

bool MakeUndecodableVideo(const std::string& path) {
    // A sequence header, then ten pictures, each behind its start code.
    std::string stream("\x00\x00\x01\xb0\x20\x42\x80\xa0\x07\x81\x11\x00", 12);
    for (int picture = 0; picture < 10; ++picture) {
        stream += std::string("\x00\x00\x01", 3) + (picture == 0 ? '\xb3' : '\xb6');
        for (int i = 0; i < 200; ++i) stream += char(0x55 + picture + i % 7);
    }
    const std::string elementary = path + ".avs2";
    if (!WriteFileBytes(elementary, stream)) return false;
    // The raw stream has no time stamps; setts gives each packet one.
    bool made = Ffmpeg({"-f", "avs2", "-i", elementary, "-f", "lavfi", "-i", kSound, "-map", "0:v", "-map", "1:a",
                        "-c:v", "copy", "-bsf:v", "setts=ts=N*9000", "-c:a", "mp2", "-f", "mpegts", path});
    std::filesystem::remove(elementary);
    return made;
}

}  // namespace quellory::testing
