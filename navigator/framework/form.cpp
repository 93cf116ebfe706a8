#include "form.h"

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

}  // namespace quellory::framework
