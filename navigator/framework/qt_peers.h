// Inside the Qt body of the framework: the widgets behind the framework's
// controls and forms, and the Qt forms of its values.
#pragma once

#include "form.h"
#include "qt_bridge.h"
#include "types.h"

#include <QEventLoop>
#include <QFont>
#include <QPointer>
#include <QWidget>

namespace quellory::framework {

struct ControlPeer {
    virtual ~ControlPeer() { delete widget.data(); }
    QPointer<QWidget> widget;
};

class FormWidget;

struct FormPeer {
    ~FormPeer();
    QPointer<FormWidget> widget;
};

// Tahoma (or the fallback) at the font's pixel height.
QFont ToQFont(const TFont& font);

// `font`, made smaller one pixel at a time until `text`, laid out with the
// Qt::AlignmentFlag and Qt::TextFlag values of `flags`, fits `box`; never
// below kSmallestCaptionPixels.
QFont FittedFont(const QFont& font, const QString& text, QSize box, int flags);

// A dotted one-pixel rectangle `inset` pixels inside the widget's edge.
void DrawFocusFrame(QWidget& widget, const QColor& color, int inset = 0);
// Whether a control shows that frame: it has the focus, and the keyboard
// gave it (Tab, Shift+Tab, a shortcut) or a key was pressed since. Focus
// that comes back with the window (after a product ends, say) shows none.
bool ShowsFocusFrame(const QWidget& widget);
// Keeps what ShowsFocusFrame needs; each control's event() passes its
// events through here.
void TrackKeyboardFocus(QWidget& widget, const QEvent& event);

// Records which control a widget shows.
void MarkAsControl(QWidget& widget, TControl& control);

// The shift keys of Qt's modifiers.
TShiftState ShiftOf(Qt::KeyboardModifiers modifiers);

}  // namespace quellory::framework
