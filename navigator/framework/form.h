// TForm: a window with a stored design. The concrete form builds its
// controls, then calls DoCreate, which runs FormCreate; an error raised there
// is shown in the standard error box and the start goes on with the window
// as far as it got.
#pragma once

#include "canvas.h"
#include "region.h"
#include "types.h"

#include <memory>
#include <string>
#include <vector>

namespace quellory::framework {

class TControl;
struct FormPeer;  // each toolkit's window behind a form

class TForm : public TObject {
public:
    // A frameless top-level window with a fixed client size and the designs'
    // default font (Tahoma -11), centred on the desktop when first shown.
    // `className` names the kind of window to the window system (the window
    // class on Windows, the object name in Qt).
    TForm(TForm* owner, TSize clientSize, const std::string& className);
    ~TForm() override;
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    void SetCaption(const std::string& caption);
    TSize ClientSize() const { return clientSize_; }
    TRect ClientRect() const { return TRect{0, 0, clientSize_.Width, clientSize_.Height}; }
    // Where the window stands on the desktop.
    TRect BoundsRect() const;

    void Show();
    void Close();
    bool Visible() const;
    bool Minimized() const;
    // Shows the window modal to the whole program (every other window
    // disabled) and returns when it closes.
    void ShowModal();
    // When first shown, the window is centred on `window` (and kept above it)
    // instead of on the desktop.
    void CenterOn(TForm* window) { centerOn_ = window; }
    TForm* CenteredOn() const { return centerOn_; }

    // The scale of the pictures the window's screen wants: 2 on a
    // high-density screen, else 1.
    int PictureScale() const;
    // Device pixels per design pixel that this window maps itself. Qt
    // scales its windows itself (1 there); on Windows the program does, by
    // the window's DPI (DesignScaleForDpi).
    int PixelScale() const;
    // What the toolkit calls when the window's screen wants its pictures at
    // another scale: each control loads its pictures again at that scale.
    virtual void ScaleChanged(int pictureScale);

    // The window's shape from now on, in pixels of a picture at
    // `regionScale` (1: design pixels; else the window's PixelScale); the
    // window owns it.
    void SetWindowRgn(const TRegion& region, int regionScale = 1);
    // Releases the mouse and starts the desktop's interactive move, as a
    // drag on a caption bar would.
    void BeginSystemMove();
    void Invalidate();
    // The order Tab takes through the controls.
    void SetTabOrder(const std::vector<TControl*>& controls);

    // The controls this form owns, in the order they were made.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TControl* Components(int index) const { return components_[static_cast<std::size_t>(index)]; }

    FormPeer* Peer() const { return peer_.get(); }

    // What the toolkit calls: paint the background, a press on the bare
    // background, a key no control took (true: handled).
    virtual void Paint(TCanvas& canvas) { (void)canvas; }
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual bool KeyDown(TKey key, TShiftState shift) { (void)key, (void)shift; return false; }

protected:
    // Runs FormCreate; then, where the design face is missing, makes every
    // caption of a fixed box small enough to show whole.
    void DoCreate();
    virtual void FormCreate() {}

private:
    friend class TControl;
    void FitCaptions();

    TSize clientSize_;
    TForm* centerOn_ = nullptr;
    std::vector<TControl*> components_;
    std::unique_ptr<FormPeer> peer_;
};

}  // namespace quellory::framework
