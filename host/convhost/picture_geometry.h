// The size a picture is shown at and the size it is written at: turned
// upright, with square pixels, scaled to --size or fitted into --fit.
#pragma once

#include <string>

#include "options.h"

namespace quellory::convhost {

// The source's own picture as the decoder gives it.
struct SourcePicture {
    int width = 0;
    int height = 0;
    double sampleAspect = 1;  // pixel width / pixel height
    int rotation = 0;         // clockwise degrees it must turn to stand upright: 0, 90, 180 or 270
};

// Square pixels (the height kept, the width scaled), then turned upright.
FrameSize DisplaySize(const SourcePicture& picture);

// The largest size of the picture's shape inside the box, at least 1x1.
FrameSize FitInside(FrameSize picture, FrameSize box);

// The clockwise turn a display matrix asks for, to the nearest quarter.
int RotationFromDisplayMatrix(const int32_t matrix[9]);

// The filters that turn a picture upright ("" for none).
std::string RotationFilters(int rotation);

}  // namespace quellory::convhost
