// TControl: what every control of a window design has: its owner (the form
// that frees it), its box in the form's client pixels, visibility, cursor
// and the names screen readers give it. Its toolkit object lives behind it.
#pragma once

#include "types.h"

#include <memory>
#include <string>

namespace quellory::framework {

class TForm;
struct ControlPeer;  // each toolkit's object behind a control
struct ControlPeerDeleter {
    void operator()(ControlPeer* peer) const;
};

class TControl : public TObject {
public:
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    TForm* Owner() const { return owner_; }

    int Left() const { return bounds_.Left; }
    int Top() const { return bounds_.Top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    TRect BoundsRect() const { return bounds_; }
    void SetBounds(int left, int top, int width, int height);
    void SetPosition(int left, int top) { SetBounds(left, top, Width(), Height()); }
    void SetSize(int width, int height) { SetBounds(Left(), Top(), width, height); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

    const std::string& AccessibleName() const { return accessibleName_; }
    void SetAccessibleName(const std::string& name);
    void SetAccessibleDescription(const std::string& description);

    ControlPeer* Peer() const { return peer_.get(); }

    // The window now draws at another scale: pictures loaded from files are
    // loaded again for it (TForm::ScaleChanged).
    virtual void ScaleChanged(int pictureScale) { (void)pictureScale; }

protected:
    // Joins the owner's components; the owner frees it unless it is freed
    // first.
    explicit TControl(TForm* owner);

    std::unique_ptr<ControlPeer, ControlPeerDeleter> peer_;

private:
    TForm* owner_;
    TRect bounds_;
    bool visible_ = true;
    TCursor cursor_ = TCursor::crDefault;
    std::string accessibleName_;
};

}  // namespace quellory::framework
