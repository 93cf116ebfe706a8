#include "shared_test_support.h"

#include <fstream>
#include <iterator>

namespace quellory::testing {

std::vector<std::string> ScratchFolder::LogTexts() const {
    std::vector<std::string> texts;
    std::ifstream in(path_ / "trace.log");
    for (std::string line; std::getline(in, line);) {
        const auto end = line.find("] ");
        texts.push_back(end == std::string::npos ? line : line.substr(end + 2));
    }
    return texts;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace quellory::testing
