#include "form.h"

#include "application.h"
#include "error_box.h"
#include "fonts.h"
#include "label.h"
#include "rz_bmp_button.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace quellory::framework {

TForm::TForm(QWidget* owner, QSize clientSize)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint) {
    setFixedSize(clientSize);
    setFont(TahomaFont(11));
}

TForm::~TForm() = default;

void TForm::DoCreate() {
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ShowErrorBox(QString::fromStdString(error.what()));
    }
    if (!DesignFaceInUse()) FitCaptions();
}

void TForm::FitCaptions() {
    for (TLabel* label : findChildren<TLabel*>()) {
        if (label->AutoSize()) continue;  // it grows to its text instead
        const int flags = static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        label->setFont(FittedFont(label->font(), label->text(), label->contentsRect().size(), flags));
    }
    for (TRzBmpButton* button : findChildren<TRzBmpButton*>()) {
        button->setFont(FittedFont(button->font(), button->text(), button->size(), Qt::AlignCenter));
    }
}

QPoint TForm::FirstPosition() const {
    const QPoint halfSize(width() / 2, height() / 2);
    if (centerOn_ && centerOn_->isVisible() && !centerOn_->isMinimized()) {
        const QPoint wanted = centerOn_->frameGeometry().center() - halfSize;
        QScreen* screen = centerOn_->screen();
        if (screen == nullptr) return wanted;
        // Whole on the launcher's screen, even when the launcher is not.
        const QRect desktop = screen->availableGeometry();
        return QPoint(std::clamp(wanted.x(), desktop.left(), std::max(desktop.left(), desktop.right() + 1 - width())),
                      std::clamp(wanted.y(), desktop.top(), std::max(desktop.top(), desktop.bottom() + 1 - height())));
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().center() - halfSize : pos();
}

void TForm::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        move(FirstPosition());
        // The window itself holds the focus at first, so no control shows a
        // focus frame until Tab is pressed, and the first Tab reaches the
        // first control.
        setFocus(Qt::OtherFocusReason);
        if (centerOn_ && windowHandle() != nullptr) windowHandle()->setTransientParent(centerOn_->windowHandle());
    }
    QWidget::showEvent(event);
}

void TForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    loop.exec(QEventLoop::DialogExec);
    modalLoop_ = nullptr;
    hide();
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) RestoreApplication();
}

void TForm::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (modalLoop_ != nullptr) modalLoop_->quit();
}

}  // namespace quellory::framework
