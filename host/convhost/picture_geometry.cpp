#include "picture_geometry.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace quellory::convhost {

FrameSize DisplaySize(const SourcePicture& picture) {
    double aspect = picture.sampleAspect > 0 && std::isfinite(picture.sampleAspect) ? picture.sampleAspect : 1;
    FrameSize size{std::max(1, int(std::lround(picture.width * aspect))), picture.height};
    if (picture.rotation == 90 || picture.rotation == 270) std::swap(size.width, size.height);
    return size;
}

FrameSize FitInside(FrameSize picture, FrameSize box) {
    if (picture.width <= 0 || picture.height <= 0) return box;
    // Compare the two aspects exactly in integers: the side that limits
    // takes the box's size, the other follows.
    if (int64_t(picture.width) * box.height >= int64_t(box.width) * picture.height) {
        int height = int(std::lround(double(box.width) * picture.height / picture.width));
        return {box.width, std::clamp(height, 1, box.height)};
    }
    int width = int(std::lround(double(box.height) * picture.width / picture.height));
    return {std::clamp(width, 1, box.width), box.height};
}

int RotationFromDisplayMatrix(const int32_t matrix[9]) {
    double counterClockwise = av_display_rotation_get(matrix);
    if (!std::isfinite(counterClockwise)) return 0;
    int quarters = int(std::lround(-counterClockwise / 90));
    return ((quarters % 4) + 4) % 4 * 90;
}

std::string RotationFilters(int rotation) {
    switch (rotation) {
        case 90: return "transpose=clock";
        case 180: return "hflip,vflip";
        case 270: return "transpose=cclock";
        default: return "";
    }
}

}  // namespace quellory::convhost
