#include "rz_url_label.h"

#include "platform/shell_open.h"

namespace quellory::framework {

TRzURLLabel::TRzURLLabel(TForm* owner) : TRzLabel(owner) {
    SetCursor(TCursor::crHandPoint);
    UpdateColor();
}

void TRzURLLabel::SetUnvisitedColor(TColor color) {
    unvisited_ = color;
    UpdateColor();
}

void TRzURLLabel::SetVisitedColor(TColor color) {
    visitedColor_ = color;
    UpdateColor();
}

void TRzURLLabel::UpdateColor() {
    SetFontColor(visited_ ? visitedColor_ : unvisited_);
}

void TRzURLLabel::Click() {
    platform::OpenWebAddress(url_);
    visited_ = true;
    UpdateColor();
    TRzLabel::Click();
}

}  // namespace quellory::framework
