#include "yuv_to_rgb565.h"

namespace quellory::rgbmovie {

void ConvertRowAvx2(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2,
                    uint16_t* out, int count) {
    ConvertRowScalar(luma, chroma1, chroma2, out, count);
}

}  // namespace quellory::rgbmovie
