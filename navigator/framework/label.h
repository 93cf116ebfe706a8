// TLabel: static text of a window design. Like every control it takes the
// mouse presses made on it, so a press on text never drags the window.
#pragma once

#include <QLabel>

namespace quellory::framework {

class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* owner);

    // Text colour and font of the design.
    void SetFontColor(const QColor& color);

    // With a transparent background the window's picture shows through;
    // otherwise the label fills its box with its colour.
    void SetTransparent(bool transparent);
    bool Transparent() const { return !autoFillBackground(); }
    void SetColor(const QColor& color);
    QColor Color() const;

    // An auto-sized label takes the width of its one line of text.
    void SetAutoSize(bool autoSize);
    bool AutoSize() const { return autoSize_; }
    void SetCaption(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool autoSize_ = false;
};

}  // namespace quellory::framework
