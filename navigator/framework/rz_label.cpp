#include "rz_label.h"

namespace quellory::framework {

TRzLabel::TRzLabel(TForm* owner) : TLabel(owner) {
    // Only now is it a TRzLabel: the toolkit gives it what such labels have.
    Changed();
}

void TRzLabel::SetHint(const std::string& hint) {
    hint_ = hint;
    Changed();
}

void TRzLabel::SetShowHint(bool show) {
    showHint_ = show;
    Changed();
}

void TRzLabel::Click() {
    if (OnClick) OnClick(this);
}

void TRzLabel::MouseEnter() {
    if (OnMouseEnter) OnMouseEnter(this);
}

void TRzLabel::MouseLeave() {
    if (OnMouseLeave) OnMouseLeave(this);
}

}  // namespace quellory::framework
