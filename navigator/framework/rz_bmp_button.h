// TRzBmpButton: a button drawn from four state pictures (up, hot, down,
// disabled) whose pixels of the transparent colour do not show, with an
// optional caption centred over the picture. Tab reaches it, a dotted frame
// shows the focus, and Enter or Space presses it; the mouse never focuses
// it, so clicking leaves no focus frame.
#pragma once

#include "control.h"
#include "picture_file.h"

#include <string>

namespace quellory::framework {

class TRzBmpButton : public TControl {
public:
    struct Pictures {
        TPicture Up;
        TPicture Hot;
        TPicture Down;
        TPicture Disabled;
    };

    explicit TRzBmpButton(TForm* owner);

    // Sets one state picture; the transparent colour is keyed out once here.
    void SetUp(const TPicture& picture);
    void SetHot(const TPicture& picture);
    void SetDown(const TPicture& picture);
    void SetDisabled(const TPicture& picture);
    const Pictures& Bitmaps() const { return bitmaps_; }
    // The state pictures loaded from files are loaded again at the new
    // scale; where that fails a picture stays.
    void ScaleChanged(int pictureScale) override;

    void SetTransparentColor(TColor color) { transparent_ = color; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    TColor FontColor() const { return fontColor_; }
    void SetFontColor(TColor color);

    // The picture for a state: the up picture where that state has none.
    const TPicture& PictureFor(bool enabled, bool down, bool hot) const;
    // The picture the button shows in its present state.
    const TPicture& CurrentPicture() const;

    TNotifyEvent OnClick;
    // What the toolkit calls when the button is clicked.
    void Click();

private:
    void Changed();

    Pictures bitmaps_;
    TColor transparent_ = clFuchsia;
    std::string caption_;
    TFont font_;
    TColor fontColor_ = clBlack;
};

}  // namespace quellory::framework
