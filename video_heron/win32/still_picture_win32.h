// The preview's picture: a BMP file that convhost --still wrote, drawn
// with GDI at its own size when it fits, else scaled down to fit.
#pragma once

#include <windows.h>

#include <filesystem>
#include <vector>

namespace quellory::heron {

class StillPicture {
public:
    // False, and empty, when the file is no BMP GDI can draw.
    bool Load(const std::filesystem::path& file);
    void Clear() { bytes_.clear(); }
    bool Empty() const { return bytes_.empty(); }
    int Width() const;
    int Height() const;
    // Draws it centred in `box`; false when there is nothing to draw.
    bool Draw(HDC dc, const RECT& box) const;

private:
    const BITMAPINFOHEADER* Header() const;
    std::vector<unsigned char> bytes_;
    std::size_t pixels_ = 0;  // offset of the pixel rows
};

}  // namespace quellory::heron
