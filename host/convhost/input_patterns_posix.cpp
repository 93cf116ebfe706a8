#include "input_patterns.h"

namespace quellory::convhost {

// The shell has expanded them; a name with a * in it is a name.
std::vector<std::filesystem::path> ExpandInputPatterns(const std::vector<std::filesystem::path>& inputs) {
    return inputs;
}

}  // namespace quellory::convhost
