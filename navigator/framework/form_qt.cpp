// The Qt window behind a form.
#include "form.h"

#include "application.h"
#include "control.h"
#include "label.h"
#include "qt_peers.h"
#include "rz_bmp_button.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace quellory::framework {

class FormWidget : public QWidget {
public:
    FormWidget(TForm& face, QWidget* owner) : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), face_(face) {}

    TForm& Face() const { return face_; }

    void BeginSystemMove() {
        if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
        QWindow* window = windowHandle();
        if (window != nullptr && window->startSystemMove()) return;
        // No window manager to move us: follow the mouse until the release.
        following_ = true;
        grabOffset_ = lastPress_ - frameGeometry().topLeft();
    }

    void RunModal() {
        setWindowModality(Qt::ApplicationModal);
        show();
        QEventLoop loop;
        modalLoop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        modalLoop_ = nullptr;
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // Outside the shape the window stays transparent, for compositors
        // that ignore the shape.
        if (!mask().isEmpty()) painter.setClipRegion(mask());
        CanvasPeer peer{painter};
        TCanvas canvas(peer);
        face_.Paint(canvas);
    }
    void mousePressEvent(QMouseEvent* event) override {
        event->accept();
        lastPress_ = event->globalPosition().toPoint();
        const TMouseButton button = event->button() == Qt::RightButton    ? TMouseButton::mbRight
                                    : event->button() == Qt::MiddleButton ? TMouseButton::mbMiddle
                                                                          : TMouseButton::mbLeft;
        face_.MouseDown(button, ShiftOf(event->modifiers()), event->position().toPoint().x(),
                        event->position().toPoint().y());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!following_) return;
        move(event->globalPosition().toPoint() - grabOffset_);
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->buttons() == Qt::NoButton) following_ = false;
        event->accept();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (const TKey key = KeyOf(event->key()); key != 0 && face_.KeyDown(key, ShiftOf(event->modifiers()))) {
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void showEvent(QShowEvent* event) override {
        if (!placed_) {
            placed_ = true;
            move(FirstPosition());
            // The window itself holds the focus at first, so no control shows
            // a focus frame until Tab is pressed, and the first Tab reaches
            // the first control.
            setFocus(Qt::OtherFocusReason);
            QWidget* centerOn = Widget(face_.CenteredOn());
            if (centerOn != nullptr && windowHandle() != nullptr) {
                windowHandle()->setTransientParent(centerOn->windowHandle());
            }
        }
        QWidget::showEvent(event);
    }
    // A window restored from its minimised state brings the whole
    // application back, a modal prompt included.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() != QEvent::WindowStateChange) return;
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) RestoreApplication();
    }
    void closeEvent(QCloseEvent* event) override {
        QWidget::closeEvent(event);
        if (modalLoop_ != nullptr) modalLoop_->quit();
    }

private:
    static TKey KeyOf(int key) {
        switch (key) {
            case Qt::Key_Escape: return VK_ESCAPE_KEY;
            case Qt::Key_F4: return VK_F4_KEY;
            case Qt::Key_Tab: return VK_TAB_KEY;
            case Qt::Key_Return:
            case Qt::Key_Enter: return VK_RETURN_KEY;
            case Qt::Key_Space: return VK_SPACE_KEY;
            default: return key >= Qt::Key_A && key <= Qt::Key_Z ? static_cast<TKey>(key) : 0;
        }
    }

    QPoint FirstPosition() const {
        const QPoint halfSize(width() / 2, height() / 2);
        const QWidget* centerOn = Widget(face_.CenteredOn());
        if (centerOn != nullptr && centerOn->isVisible() && !centerOn->isMinimized()) {
            const QPoint wanted = centerOn->frameGeometry().center() - halfSize;
            QScreen* screen = centerOn->screen();
            if (screen == nullptr) return wanted;
            // Whole on the launcher's screen, even when the launcher is not.
            const QRect desktop = screen->availableGeometry();
            return QPoint(
                std::clamp(wanted.x(), desktop.left(), std::max(desktop.left(), desktop.right() + 1 - width())),
                std::clamp(wanted.y(), desktop.top(), std::max(desktop.top(), desktop.bottom() + 1 - height())));
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->availableGeometry().center() - halfSize : pos();
    }

    TForm& face_;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;
    // Set while the window follows the mouse itself, where the window
    // system offers no interactive move.
    bool following_ = false;
    QPoint grabOffset_;
    QPoint lastPress_;
};

FormPeer::~FormPeer() {
    delete widget.data();
}

QWidget* Widget(const TForm* form) {
    return form != nullptr && form->Peer() != nullptr ? form->Peer()->widget.data() : nullptr;
}

TForm* FormOf(const QWidget* widget) {
    const auto* form = dynamic_cast<const FormWidget*>(widget);
    return form != nullptr ? &form->Face() : nullptr;
}

TForm::TForm(TForm* owner, TSize clientSize, const std::string& className)
    : clientSize_(clientSize), peer_(std::make_unique<FormPeer>()) {
    auto* widget = new FormWidget(*this, Widget(owner));
    widget->setObjectName(QString::fromStdString(className));
    widget->setFixedSize(clientSize.Width, clientSize.Height);
    widget->setFont(ToQFont(TFont{}));
    // Compositors that ignore a window's shape (every Wayland one) show the
    // desktop where the painting leaves the window transparent.
    widget->setAttribute(Qt::WA_TranslucentBackground);
    peer_->widget = widget;
}

TForm::~TForm() {
    while (!components_.empty()) delete components_.back();
}

void TForm::SetCaption(const std::string& caption) {
    peer_->widget->setWindowTitle(QString::fromStdString(caption));
}

TRect TForm::BoundsRect() const {
    const QRect frame = peer_->widget->frameGeometry();
    return Bounds(frame.x(), frame.y(), frame.width(), frame.height());
}

void TForm::Show() { peer_->widget->show(); }
void TForm::Close() { peer_->widget->close(); }
bool TForm::Visible() const { return peer_->widget->isVisible(); }
bool TForm::Minimized() const { return peer_->widget->isMinimized(); }
void TForm::ShowModal() { peer_->widget->RunModal(); }
void TForm::Invalidate() { peer_->widget->update(); }
void TForm::BeginSystemMove() { peer_->widget->BeginSystemMove(); }

// Qt scales the window and its pictures itself: shapes stay in design
// pixels, and the double-size pictures serve on any screen scaled above 1.
int TForm::PictureScale() const {
    return qGuiApp != nullptr && qGuiApp->devicePixelRatio() > 1.0 ? 2 : 1;
}
int TForm::PixelScale() const { return 1; }

void TForm::SetWindowRgn(const TRegion& region, int) {
    peer_->widget->setMask(ToQRegion(region));
}

void TForm::SetTabOrder(const std::vector<TControl*>& controls) {
    for (std::size_t i = 1; i < controls.size(); ++i) QWidget::setTabOrder(Widget(controls[i - 1]), Widget(controls[i]));
}

void TForm::FitCaptions() {
    // The fitted height becomes the control's own font, so that later
    // changes (a visited link's colour, say) keep it.
    for (TControl* control : components_) {
        if (auto* label = dynamic_cast<TLabel*>(control)) {
            if (label->AutoSize()) continue;  // it grows to its text instead
            auto* widget = static_cast<QLabel*>(Widget(label));
            const int flags = static_cast<int>(widget->alignment()) | (widget->wordWrap() ? Qt::TextWordWrap : 0);
            TFont font = label->Font();
            font.Height = FittedFont(widget->font(), widget->text(), widget->contentsRect().size(), flags).pixelSize();
            label->SetFont(font);
        } else if (auto* button = dynamic_cast<TRzBmpButton*>(control)) {
            QWidget* widget = Widget(button);
            TFont font = button->Font();
            font.Height = FittedFont(widget->font(), QString::fromStdString(button->Caption()), widget->size(),
                                     Qt::AlignCenter)
                              .pixelSize();
            button->SetFont(font);
        }
    }
}

QRegion ToQRegion(const TRegion& region) {
    std::vector<QRect> rects;
    rects.reserve(region.size());
    for (const TRect& r : region) rects.emplace_back(r.Left, r.Top, r.Width(), r.Height());
    QRegion result;
    result.setRects(rects.data(), static_cast<int>(rects.size()));
    return result;
}

}  // namespace quellory::framework
