// TRzBmpButton: a button drawn from four state pictures (up, hot, down,
// disabled) whose pixels of the transparent colour do not show, with an
// optional caption centred over the picture. Tab reaches it, a dotted frame
// shows the focus, and Enter or Space presses it; the mouse never focuses
// it, so clicking leaves no focus frame.
#pragma once

#include "colors.h"

#include <QAbstractButton>
#include <QImage>

#include <functional>

namespace quellory::framework {

class TRzBmpButton : public QAbstractButton {
public:
    using Handler = std::function<void(QObject* sender)>;

    struct Pictures {
        QImage Up;
        QImage Hot;
        QImage Down;
        QImage Disabled;
    };

    explicit TRzBmpButton(QWidget* owner);

    // Sets one state picture; the transparent colour is keyed out once here.
    void SetUp(const QImage& picture);
    void SetHot(const QImage& picture);
    void SetDown(const QImage& picture);
    void SetDisabled(const QImage& picture);
    const Pictures& Bitmaps() const { return bitmaps_; }

    void SetTransparentColor(TColor color) { transparent_ = color; }
    void SetCaption(const QString& caption);
    void SetFontColor(const QColor& color);
    QColor FontColor() const { return fontColor_; }

    // The picture the button shows in its present state.
    const QImage& CurrentPicture() const;

    Handler OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes presses of every mouse button, though only the left one clicks:
    // none may reach the window beneath and start a drag.
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage Keyed(const QImage& picture) const;

    Pictures bitmaps_;
    TColor transparent_ = clFuchsia;
    QColor fontColor_ = Qt::black;
    bool hot_ = false;
};

}  // namespace quellory::framework
