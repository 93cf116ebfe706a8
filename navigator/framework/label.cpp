// TLabel's properties: each setter stores its value and lets the toolkit
// body show the change.
#include "label.h"

namespace quellory::framework {

void TLabel::SetCaption(const std::string& text) {
    caption_ = text;
    Changed();
}

void TLabel::SetFont(const TFont& font) {
    font_ = font;
    Changed();
}

void TLabel::SetFontColor(TColor color) {
    fontColor_ = color;
    Changed();
}

void TLabel::SetTransparent(bool transparent) {
    transparent_ = transparent;
    Changed();
}

void TLabel::SetColor(TColor color) {
    color_ = color;
    Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    Changed();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    Changed();
}

}  // namespace quellory::framework
