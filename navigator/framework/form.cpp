#include "form.h"

#include "control.h"
#include "error_box.h"
#include "fonts.h"

#include <exception>

namespace quellory::framework {

void TForm::DoCreate() {
    try {
        FormCreate();
    } catch (const std::exception& error) {
        ShowErrorBox(error.what());
    }
    if (!DesignFaceInUse()) FitCaptions();
}

void TForm::ScaleChanged(int pictureScale) {
    for (TControl* control : components_) control->ScaleChanged(pictureScale);
    Invalidate();
}

}  // namespace quellory::framework
