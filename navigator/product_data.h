// The launcher's configuration data in one place: the catalogue of products
// (id, group, row, display name), the name of the Mac link and the seven web
// addresses.
#pragma once

#include <array>
#include <string_view>

namespace quellory::navigator {

enum class ProductGroup { Dvd, Video, Suite, Audio, Mac };

struct CatalogueEntry {
    int id;
    ProductGroup group;
    int top;
    std::string_view displayName;
};

extern const std::array<CatalogueEntry, 48> kCatalogue;

// Left edge of a group's column of entries.
int ColumnLeft(ProductGroup group);

// Name of the Mac group's product shown in the bottom links.
inline constexpr std::string_view kMacLinkName = "Kestrel Mac";

inline constexpr std::string_view HomePageUrl = "https://www.quellory.example/";
inline constexpr std::string_view SupportPageUrl = "https://www.quellory.example/support/";
inline constexpr std::string_view DvdCategoryUrl = "https://www.quellory.example/products/dvd/";
inline constexpr std::string_view VideoCategoryUrl = "https://www.quellory.example/products/video/";
inline constexpr std::string_view SuiteCategoryUrl = "https://www.quellory.example/products/suites/";
inline constexpr std::string_view MacSiteUrl = "https://mac.quellory.example/";
inline constexpr std::string_view PartnerSiteUrl = "https://www.larkspur-media.example/";

}  // namespace quellory::navigator
