// The Qt widgets behind the framework's controls.
#include "control.h"
#include "form.h"
#include "label.h"
#include "picture_control.h"
#include "qt_peers.h"
#include "rz_bmp_button.h"
#include "rz_label.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVariant>

#include <algorithm>

namespace quellory::framework {
namespace {

constexpr char kControlProperty[] = "quelloryControl";

QWidget* ParentWidget(TForm* owner) {
    return owner != nullptr ? Widget(owner) : nullptr;
}

// Static text, and the clickable labels of TRzLabel and TRzURLLabel.
class LabelWidget : public QLabel {
public:
    LabelWidget(TLabel& face, QWidget* parent) : QLabel(parent), face_(face) {
        setAutoFillBackground(false);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

protected:
    TRzLabel* Clickable() const { return dynamic_cast<TRzLabel*>(&face_); }

    bool event(QEvent* event) override {
        TrackKeyboardFocus(*this, *event);
        return QLabel::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (Clickable() != nullptr && event->button() == Qt::LeftButton) pressed_ = true;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        TRzLabel* label = Clickable();
        const bool click = label != nullptr && pressed_ && event->button() == Qt::LeftButton &&
                           rect().contains(event->position().toPoint());
        if (event->button() == Qt::LeftButton) pressed_ = false;
        event->accept();
        if (click) label->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // Qt would pass it on as a press, and a double click on an installed
        // entry then started its product again as soon as the first run ended.
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        TRzLabel* label = Clickable();
        const int key = event->key();
        if (label != nullptr && !event->isAutoRepeat() &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            event->accept();
            label->Click();
            return;
        }
        QLabel::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        if (Clickable() != nullptr && ShowsFocusFrame(*this)) DrawFocusFrame(*this, palette().color(QPalette::WindowText));
    }
    void enterEvent(QEnterEvent* event) override {
        QLabel::enterEvent(event);
        if (TRzLabel* label = Clickable()) label->MouseEnter();
    }
    void leaveEvent(QEvent* event) override {
        QLabel::leaveEvent(event);
        if (TRzLabel* label = Clickable()) label->MouseLeave();
    }

private:
    TLabel& face_;
    bool pressed_ = false;
};

class ImageWidget : public QWidget {
public:
    ImageWidget(TImage& face, QWidget* parent) : QWidget(parent), face_(face) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const TPicture& shown = face_.Shown();
        if (!shown.Empty()) painter.drawImage(0, 0, ToQImage(shown));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    TImage& face_;
};

class ButtonWidget : public QAbstractButton {
public:
    ButtonWidget(TRzBmpButton& face, QWidget* parent) : QAbstractButton(parent), face_(face) {
        setFocusPolicy(Qt::TabFocus);
        connect(this, &QAbstractButton::clicked, this, [this] { face_.Click(); });
    }

    bool hot = false;

protected:
    bool event(QEvent* event) override {
        TrackKeyboardFocus(*this, *event);
        return QAbstractButton::event(event);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const TPicture& picture = face_.CurrentPicture();
        if (!picture.Empty()) painter.drawImage(0, 0, ToQImage(picture));
        if (!text().isEmpty()) {
            painter.setFont(font());
            painter.setPen(isEnabled() ? ToQColor(face_.FontColor()) : QColor(Qt::gray));
            // A pressed button shows its caption one pixel lower and right.
            const QRect box = isDown() ? rect().translated(1, 1) : rect();
            painter.drawText(box, Qt::AlignCenter, text());
        }
        if (ShowsFocusFrame(*this)) {
            painter.end();
            DrawFocusFrame(*this, text().isEmpty() ? QColor(Qt::white) : ToQColor(face_.FontColor()), 2);
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
            event->accept();
            animateClick();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }
    // Takes presses of every mouse button, though only the left one clicks:
    // none may reach the window beneath and start a drag.
    void mousePressEvent(QMouseEvent* event) override {
        QAbstractButton::mousePressEvent(event);
        event->accept();
    }
    void enterEvent(QEnterEvent* event) override {
        hot = true;
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        hot = false;
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    TRzBmpButton& face_;
};

template <typename WidgetType, typename Face>
std::unique_ptr<ControlPeer, ControlPeerDeleter> MakePeer(Face& face, TForm* owner) {
    std::unique_ptr<ControlPeer, ControlPeerDeleter> peer(new ControlPeer);
    auto* widget = new WidgetType(face, ParentWidget(owner));
    MarkAsControl(*widget, face);
    peer->widget = widget;
    return peer;
}

}  // namespace

void ControlPeerDeleter::operator()(ControlPeer* peer) const {
    delete peer;
}

void MarkAsControl(QWidget& widget, TControl& control) {
    widget.setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(&control)));
}

QWidget* Widget(const TControl* control) {
    return control != nullptr && control->Peer() != nullptr ? control->Peer()->widget.data() : nullptr;
}

TControl* ControlOf(const QWidget* widget) {
    if (widget == nullptr) return nullptr;
    return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor ColorToRGB(TColor color) {
    if (color == clBtnHighlight || color == clBtnText) {
        const QColor system = QGuiApplication::palette().color(color == clBtnHighlight ? QPalette::Light
                                                                                        : QPalette::ButtonText);
        return RGB(system.red(), system.green(), system.blue());
    }
    return color;
}

TControl::~TControl() {
    if (owner_ != nullptr) {
        auto& owned = owner_->components_;
        owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    bounds_ = Bounds(left, top, width, height);
    if (QWidget* widget = Widget(this)) widget->setGeometry(left, top, width, height);
}

void TControl::SetVisible(bool visible) {
    visible_ = visible;
    if (QWidget* widget = Widget(this)) widget->setVisible(visible);
}

void TControl::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    QWidget* widget = Widget(this);
    if (widget == nullptr) return;
    if (cursor == TCursor::crHandPoint) {
        widget->setCursor(Qt::PointingHandCursor);
    } else {
        widget->unsetCursor();
    }
}

void TControl::SetAccessibleName(const std::string& name) {
    accessibleName_ = name;
    if (QWidget* widget = Widget(this)) widget->setAccessibleName(QString::fromStdString(name));
}

void TControl::SetAccessibleDescription(const std::string& description) {
    if (QWidget* widget = Widget(this)) widget->setAccessibleDescription(QString::fromStdString(description));
}

TLabel::TLabel(TForm* owner) : TControl(owner) {
    peer_ = MakePeer<LabelWidget>(*this, owner);
    Changed();
}

void TLabel::Changed() {
    auto* label = static_cast<QLabel*>(Widget(this));
    label->setText(QString::fromStdString(caption_));
    label->setFont(ToQFont(font_));
    label->setWordWrap(wordWrap_);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, ToQColor(fontColor_));
    // The colour is the palette's only where it shows; a transparent label
    // keeps the last one it showed.
    if (!transparent_) colours.setColor(QPalette::Window, ToQColor(color_));
    label->setPalette(colours);
    label->setAutoFillBackground(!transparent_);
    if (auto* rz = dynamic_cast<TRzLabel*>(this)) {
        // Only the keyboard gives it focus: a click never leaves a frame behind.
        label->setFocusPolicy(Qt::TabFocus);
        label->setToolTip(QString::fromStdString(rz->ToolTip()));
    }
    if (autoSize_) SetSize(label->sizeHint().width(), Height());
    label->update();
}

TImage::TImage(TForm* owner) : TControl(owner) {
    peer_ = MakePeer<ImageWidget>(*this, owner);
}

void TImage::Changed() {
    Widget(this)->update();
}

TRzBmpButton::TRzBmpButton(TForm* owner) : TControl(owner) {
    peer_ = MakePeer<ButtonWidget>(*this, owner);
}

void TRzBmpButton::Changed() {
    auto* button = static_cast<ButtonWidget*>(Widget(this));
    button->setText(QString::fromStdString(caption_));
    button->setFont(ToQFont(font_));
    button->update();
}

const TPicture& TRzBmpButton::CurrentPicture() const {
    const auto* button = static_cast<const ButtonWidget*>(Widget(this));
    return PictureFor(button->isEnabled(), button->isDown(), button->hot);
}

void DrawFocusFrame(QWidget& widget, const QColor& color, int inset) {
    QPainter painter(&widget);
    painter.setPen(QPen(color, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(widget.rect().adjusted(inset, inset, -inset - 1, -inset - 1));
}

namespace {
constexpr char kKeyboardFocusProperty[] = "quelloryKeyboardFocus";
}

bool ShowsFocusFrame(const QWidget& widget) {
    return widget.hasFocus() && widget.property(kKeyboardFocusProperty).toBool();
}

void TrackKeyboardFocus(QWidget& widget, const QEvent& event) {
    switch (event.type()) {
        case QEvent::FocusIn: {
            const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
            widget.setProperty(kKeyboardFocusProperty, reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                                           reason == Qt::ShortcutFocusReason);
            break;
        }
        case QEvent::FocusOut: widget.setProperty(kKeyboardFocusProperty, false); break;
        case QEvent::KeyPress:
            if (!widget.property(kKeyboardFocusProperty).toBool()) {
                widget.setProperty(kKeyboardFocusProperty, true);
                widget.update();
            }
            break;
        default: break;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers) {
    return TShiftState{modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
                       modifiers.testFlag(Qt::AltModifier)};
}

}  // namespace quellory::framework
