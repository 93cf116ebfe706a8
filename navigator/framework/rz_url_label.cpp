#include "rz_url_label.h"

#include "platform/shell_open.h"

namespace quellory::framework {

TRzURLLabel::TRzURLLabel(QWidget* owner) : TRzLabel(owner) {
    setCursor(Qt::PointingHandCursor);
    UpdateColor();
}

void TRzURLLabel::SetUnvisitedColor(const QColor& color) {
    unvisited_ = color;
    UpdateColor();
}

void TRzURLLabel::SetVisitedColor(const QColor& color) {
    visited_color_ = color;
    UpdateColor();
}

void TRzURLLabel::UpdateColor() {
    SetFontColor(visited_ ? visited_color_ : unvisited_);
}

void TRzURLLabel::Click() {
    platform::OpenWebAddress(url_);
    visited_ = true;
    UpdateColor();
    TRzLabel::Click();
}

}  // namespace quellory::framework
