#include "product_data.h"

namespace quellory::navigator {

using enum ProductGroup;

const std::array<CatalogueEntry, 48> kCatalogue = {{
    {113, Dvd, 184, "DVD Ripper Kestrel"},
    {114, Dvd, 201, "DVD Ripper Kestrel Pro"},
    {115, Dvd, 219, "DVD to AVI Kestrel"},
    {116, Dvd, 238, "DVD to MP4 Kestrel"},
    {117, Dvd, 257, "DVD to MKV Kestrel"},
    {118, Dvd, 277, "DVD to WebM Kestrel"},
    {119, Dvd, 296, "DVD to Phone Kestrel"},
    {120, Dvd, 315, "DVD to Tablet Kestrel"},
    {122, Dvd, 334, "DVD Audio Kestrel"},
    {202, Dvd, 352, "DVD Copy Kestrel"},
    {199, Dvd, 372, "DVD Author Kestrel"},
    {225, Dvd, 391, "DVD Menu Kestrel"},
    {227, Dvd, 410, "DVD Burn Kestrel"},
    {248, Dvd, 431, "DVD Subtitle Kestrel"},

    {123, Video, 184, "Video Heron"},
    {124, Video, 201, "Video Heron Pro"},
    {125, Video, 219, "Video to Audio Heron"},
    {126, Video, 238, "AVI Heron"},
    {127, Video, 257, "MP4 Heron"},
    {128, Video, 277, "MKV Heron"},
    {129, Video, 296, "WebM Heron"},
    {130, Video, 315, "Phone Video Heron"},
    {133, Video, 334, "Tablet Video Heron"},
    {200, Video, 352, "GIF Heron"},
    {203, Video, 372, "Video Joiner Heron"},
    {226, Video, 391, "Video Splitter Heron"},
    {228, Video, 410, "Video Cutter Heron"},

    {134, Suite, 184, "Media Suite Plover"},
    {135, Suite, 201, "DVD Suite Plover"},
    {136, Suite, 219, "Video Suite Plover"},
    {137, Suite, 238, "Phone Suite Plover"},
    {138, Suite, 257, "Tablet Suite Plover"},
    {139, Suite, 277, "Audio Suite Plover"},
    {140, Suite, 296, "Burner Suite Plover"},
    {142, Suite, 315, "Studio Suite Plover"},
    {143, Suite, 333, "Home Suite Plover"},
    {147, Suite, 352, "Travel Suite Plover"},
    {150, Suite, 372, "Creator Suite Plover"},
    {153, Suite, 391, "Backup Suite Plover"},
    {156, Suite, 410, "Ultimate Plover"},

    {121, Audio, 184, "Audio Wren"},
    {131, Audio, 201, "CD Ripper Wren"},
    {132, Audio, 219, "Audio Joiner Wren"},
    {141, Audio, 238, "Ringtone Wren"},

    {282, Mac, 184, "DVD Ripper for Mac"},
    {207, Mac, 201, "Video Heron for Mac"},
    {295, Mac, 219, "Audio Wren for Mac"},
    {286, Mac, 238, "Media Suite for Mac"},
}};

int ColumnLeft(ProductGroup group) {
    switch (group) {
        case Dvd: return 37;
        case Video: return 203;
        case Suite: return 377;
        case Audio: return 546;
        case Mac: return 718;
    }
    return 0;
}

}  // namespace quellory::navigator
