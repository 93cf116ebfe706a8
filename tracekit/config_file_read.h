// Reading a configuration file's bytes.
#pragma once

#include <cstddef>
#include <string>

namespace tracekit {

// Reads the whole file at the UTF-16 path into bytes. False, at once, for
// anything but a regular file of at most max_bytes: a folder, a device or a
// pipe (which would block until a writer came) is no configuration file.
bool ReadConfigFileBytes(const char16_t* path, std::size_t max_bytes, std::string& bytes);

}  // namespace tracekit
