// TRzLabel: a label with an integer tag, a hint text and handlers for click,
// mouse enter and mouse leave. Catalogue entries and header areas are these.
// Tab reaches it, a dotted frame shows the focus, and Enter or Space clicks.
#pragma once

#include "label.h"

#include <functional>

namespace quellory::framework {

class TRzLabel : public TLabel {
public:
    using Handler = std::function<void(QObject* sender)>;

    explicit TRzLabel(QWidget* owner);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // The hint is shown as a tooltip only while ShowHint is on.
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool show);

    Handler OnClick;
    Handler OnMouseEnter;
    Handler OnMouseLeave;

protected:
    // A click: the left button pressed and released over the label.
    virtual void Click();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The second press of a double click is no new click.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateToolTip();

    int tag_ = 0;
    QString hint_;
    bool showHint_ = true;
    bool pressed_ = false;
};

}  // namespace quellory::framework
