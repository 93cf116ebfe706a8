// The Qt side of the framework's face, for the Qt bodies and for tests of
// the Linux program: the Qt object behind each framework object, and the
// conversions between the framework's values and Qt's.
#pragma once

#include "canvas.h"
#include "form.h"
#include "picture_file.h"
#include "region.h"
#include "types.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace quellory::framework {

class TControl;

// The painter a canvas draws with.
struct CanvasPeer {
    QPainter& painter;
};

QColor ToQColor(TColor color);
QImage ToQImage(const TPicture& picture);  // shares the pixels, read-only
TPicture FromQImage(const QImage& image);   // the device pixel ratio becomes the scale
QRegion ToQRegion(const TRegion& region);

// The widget that shows a control or a form; the framework object a widget
// shows (null for other widgets).
QWidget* Widget(const TControl* control);
QWidget* Widget(const TForm* form);
TControl* ControlOf(const QWidget* widget);
TForm* FormOf(const QWidget* widget);

}  // namespace quellory::framework
