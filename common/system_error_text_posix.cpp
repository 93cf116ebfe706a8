#include "system_error_text.h"

#include <cstring>

namespace quellory {

std::string SystemErrorText(unsigned long code) { return std::strerror(int(code)); }

}  // namespace quellory
