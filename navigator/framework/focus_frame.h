// The frame that shows which control has the keyboard focus.
#pragma once

#include <QColor>

class QWidget;

namespace quellory::framework {

// A dotted one-pixel rectangle `inset` pixels inside the widget's edge.
void DrawFocusFrame(QWidget& widget, const QColor& color, int inset = 0);

}  // namespace quellory::framework
