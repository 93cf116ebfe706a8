#include "error_box.h"

#include "platform/win32_text.h"
#include "win32_peers.h"

namespace quellory::framework {

void ShowMessageBox(const std::string& message) {
    MessageBoxW(GetActiveWindow(), platform::Utf8ToWide(message).c_str(), ApplicationTitle().c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace quellory::framework
