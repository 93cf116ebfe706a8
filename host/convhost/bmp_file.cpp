#include "bmp_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "errors.h"
#include "file_stream.h"
#include "rgb565_frame.h"

namespace quellory::convhost {
namespace {

// BITMAPFILEHEADER, then BITMAPINFOHEADER and its three colour masks.
constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoBytes = 40 + 3 * 4;

}  // namespace

void WriteRgb565Bmp(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> rows) {
    using namespace rgbmovie;
    if (rows.size() != std::size_t(DibRowBytes(width)) * std::size_t(height))
        throw ConversionError("a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                              " pixels does not fit " + std::to_string(rows.size()) + " bytes");
    const BitmapFormat format = Rgb565DibFormat(width, height);
    const auto info = format.Serialize();  // the AVI's 56 bytes; the BMP takes 52 of them
    const uint32_t offset = uint32_t(kFileHeaderBytes + kInfoBytes);
    uint8_t header[kFileHeaderBytes + kInfoBytes] = {'B', 'M'};
    StoreLe32(header + 2, offset + format.biSizeImage);
    StoreLe32(header + 10, offset);
    std::memcpy(header + kFileHeaderBytes, info.data(), kInfoBytes);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(OpenFileStream(path.u16string().c_str(), "wb"), std::fclose);
    auto reason = [&](int error) { return ConversionError("cannot write '" + path.string() + "': " + std::strerror(error)); };
    if (!out) throw reason(errno);
    // A file cut short is no picture: it goes.
    auto fail = [&](int error) {
        out.reset();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return reason(error);
    };
    if (std::fwrite(header, 1, sizeof header, out.get()) != sizeof header ||
        std::fwrite(rows.data(), 1, rows.size(), out.get()) != rows.size())
        throw fail(errno);
    if (std::fclose(out.release()) != 0) throw fail(errno);
}

}  // namespace quellory::convhost
