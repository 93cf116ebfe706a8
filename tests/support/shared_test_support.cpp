#include "shared_test_support.h"

#include <fstream>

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

namespace {

// The whole file in large reads (a byte at a time is slow for the
// hundreds of MiB some tests compare, above all under the sanitizers);
// empty when it cannot be opened.
template <class Bytes>
Bytes ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    Bytes bytes;
    constexpr std::size_t kPiece = 1 << 20;
    while (in) {
        const std::size_t at = bytes.size();
        bytes.resize(at + kPiece);
        in.read(reinterpret_cast<char*>(bytes.data() + at), std::streamsize(kPiece));
        bytes.resize(at + std::size_t(in.gcount()));
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) { return ReadWhole<std::vector<uint8_t>>(path); }

std::string ReadFileText(const std::filesystem::path& path) { return ReadWhole<std::string>(path); }

bool WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out.flush());
}

}  // namespace quellory::testing
