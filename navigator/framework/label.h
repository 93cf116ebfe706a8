// TLabel: static text of a window design. Like every control it takes the
// mouse presses made on it, so a press on text never drags the window.
#pragma once

#include "control.h"

#include <string>

namespace quellory::framework {

class TLabel : public TControl {
public:
    explicit TLabel(TForm* owner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& text);

    // Tahoma at the design's height; the text's colour.
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    // With a transparent background the window's picture shows through;
    // otherwise the label fills its box with its colour.
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    TColor Color() const { return color_; }
    void SetColor(TColor color);

    // An auto-sized label takes the width of its one line of text.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap);

    // An auto-sized label measures its text again at the new scale.
    void ScaleChanged(int) override { Changed(); }

protected:
    // The toolkit shows the changed state (and sizes an auto-sized label).
    void Changed();

private:
    std::string caption_;
    TFont font_;
    TColor fontColor_ = clBlack;
    TColor color_ = clWhite;
    bool transparent_ = true;
    bool autoSize_ = false;
    bool wordWrap_ = false;
};

}  // namespace quellory::framework
