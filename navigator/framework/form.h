// TForm: a window with a stored design. The concrete form builds its
// controls, then calls DoCreate, which runs FormCreate; an error raised there
// is shown in the standard error box and the start goes on with the window
// as far as it got.
#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class QEventLoop;

namespace quellory::framework {

class TForm : public QWidget {
public:
    // A frameless top-level window with a fixed client size, the designs'
    // default font (Tahoma −11), centred on the desktop when first shown.
    TForm(QWidget* owner, QSize clientSize);
    ~TForm() override;

    // Shows the window modal to the whole program and returns when it closes.
    void ShowModal();

    // When first shown, the window is centred on `window` (and kept above it)
    // instead of on the desktop.
    void CenterOn(QWidget* window) { centerOn_ = window; }

protected:
    // Runs FormCreate; then, where the design face is missing, makes every
    // caption of a fixed box small enough to show whole.
    void DoCreate();
    virtual void FormCreate() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A window restored from its minimised state brings the whole
    // application back, a modal prompt included.
    void changeEvent(QEvent* event) override;

private:
    void FitCaptions();

    QPoint FirstPosition() const;

    QPointer<QWidget> centerOn_;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;
};

}  // namespace quellory::framework
