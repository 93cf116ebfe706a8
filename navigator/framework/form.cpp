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

void TForm::showEvent(QShowEvent* event) {
    if (!placed_) {
        placed_ = true;
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect desktop = screen->availableGeometry();
            move(desktop.center() - QPoint(width() / 2, height() / 2));
        }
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
