#include "control.h"

#include "form.h"

namespace quellory::framework {

TControl::TControl(TForm* owner) : owner_(owner) {
    if (owner_ != nullptr) owner_->components_.push_back(this);
}

}  // namespace quellory::framework
