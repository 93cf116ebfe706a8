#include "fonts.h"

#include "win32_peers.h"

#include <map>
#include <tuple>

namespace quellory::framework {
namespace {

int CALLBACK FoundFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

}  // namespace

// Windows brings Tahoma itself; there is nothing to add.
void RegisterDesignFonts(const std::string&) {}

bool DesignFaceInUse() {
    static const bool found = [] {
        bool any = false;
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        wcscpy(wanted.lfFaceName, L"Tahoma");
        HDC screen = GetDC(nullptr);
        EnumFontFamiliesExW(screen, &wanted, FoundFace, reinterpret_cast<LPARAM>(&any), 0);
        ReleaseDC(nullptr, screen);
        return any;
    }();
    return found;
}

HFONT FontFor(const TFont& font) {
    static std::map<std::tuple<int, bool, bool>, HFONT> fonts;
    const auto key = std::make_tuple(font.Height, font.Bold, font.Underline);
    auto it = fonts.find(key);
    if (it == fonts.end()) {
        // A negative height asks for the character height, as the designs
        // give it.
        HFONT made = CreateFontW(-font.Height, 0, 0, 0, font.Bold ? FW_BOLD : FW_NORMAL, FALSE, font.Underline, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 DEFAULT_PITCH | FF_SWISS, L"Tahoma");
        it = fonts.emplace(key, made).first;
    }
    return it->second;
}

}  // namespace quellory::framework
