#include "still_picture_win32.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace quellory::heron {

bool StillPicture::Load(const std::filesystem::path& file) {
    bytes_.clear();
    FILE* in = _wfopen(file.c_str(), L"rb");
    if (!in) return false;
    std::vector<unsigned char> bytes;
    unsigned char block[65536];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;) bytes.insert(bytes.end(), block, block + n);
    std::fclose(in);
    // BITMAPFILEHEADER is 14 bytes: "BM", size, two reserved words, offset.
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + sizeof(BITMAPINFOHEADER) || bytes[0] != 'B' || bytes[1] != 'M') return false;
    std::uint32_t offset;
    std::memcpy(&offset, bytes.data() + 10, sizeof offset);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data() + kFileHeader, sizeof header);
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1) return false;
    std::uint64_t stride = ((std::uint64_t(header.biWidth) * header.biBitCount + 31) / 32) * 4;
    std::uint64_t rows = std::uint64_t(header.biHeight < 0 ? -std::int64_t(header.biHeight) : header.biHeight);
    if (offset < kFileHeader + header.biSize || offset + stride * rows > bytes.size()) return false;
    bytes_.assign(bytes.begin() + kFileHeader, bytes.end());
    pixels_ = offset - kFileHeader;
    return true;
}

const BITMAPINFOHEADER* StillPicture::Header() const {
    return bytes_.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(bytes_.data());
}

int StillPicture::Width() const { return Header() ? Header()->biWidth : 0; }
int StillPicture::Height() const { return Header() ? std::abs(Header()->biHeight) : 0; }

bool StillPicture::Draw(HDC dc, const RECT& box) const {
    if (bytes_.empty()) return false;
    int boxW = box.right - box.left, boxH = box.bottom - box.top;
    int w = Width(), h = Height();
    // Its own pixels when it fits, so the preview is exactly what is written.
    if (w > boxW || h > boxH) {
        double scale = std::min(double(boxW) / w, double(boxH) / h);
        w = std::max(1, int(w * scale));
        h = std::max(1, int(h * scale));
    }
    int x = box.left + (boxW - w) / 2, y = box.top + (boxH - h) / 2;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    return StretchDIBits(dc, x, y, w, h, 0, 0, Width(), Height(), bytes_.data() + pixels_,
                         reinterpret_cast<const BITMAPINFO*>(bytes_.data()), DIB_RGB_COLORS, SRCCOPY) != 0;
}

}  // namespace quellory::heron
