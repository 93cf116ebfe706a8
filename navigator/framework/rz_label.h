// TRzLabel: a label with an integer tag, a hint text and handlers for click,
// mouse enter and mouse leave. Catalogue entries and header areas are these.
// Tab reaches it, a dotted frame shows the focus, and Enter or Space clicks.
#pragma once

#include "label.h"

#include <string>

namespace quellory::framework {

class TRzLabel : public TLabel {
public:
    explicit TRzLabel(TForm* owner);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // The hint is shown as a tooltip only while ShowHint is on.
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);
    // The tooltip the hint gives now: empty while ShowHint is off.
    std::string ToolTip() const { return showHint_ ? hint_ : std::string(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // What the toolkit calls: a click (the left button pressed and released
    // over the label, or Enter or Space with the focus), the mouse coming in
    // and going out.
    virtual void Click();
    void MouseEnter();
    void MouseLeave();

private:
    int tag_ = 0;
    std::string hint_;
    bool showHint_ = true;
};

}  // namespace quellory::framework
