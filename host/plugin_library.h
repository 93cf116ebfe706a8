// Loads one output plugin and gives typed views of its static tables.
#pragma once

#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

#include "plugin_interface.h"

namespace quellory::host {

// A library or one of its two exports could not be loaded; what() names the
// path and carries the loader's own message.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginLibrary {
public:
    // The library loaded (dlopen(RTLD_NOW | RTLD_LOCAL), or LoadLibraryW), then
    // both exports bound by name and both tables read once. Throws PluginError.
    static PluginLibrary Open(const std::filesystem::path& path);

    PluginLibrary(PluginLibrary&& other) noexcept;
    PluginLibrary& operator=(PluginLibrary&& other) noexcept;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    const std::filesystem::path& path() const { return path_; }
    GetEncodersFn getEncoders() const { return getEncoders_; }
    GetFileFormatsFn getFileFormats() const { return getFileFormats_; }

    // The records before the terminating zero record, in table order.
    std::span<const EncoderDescriptor> encoders() const { return encoders_; }
    std::span<const FileFormatDescriptor> formats() const { return formats_; }

    const EncoderDescriptor* FindEncoder(FourCC code) const;
    const FileFormatDescriptor* FindFormat(FourCC code) const;

private:
    PluginLibrary() = default;

    std::filesystem::path path_;
    void* handle_ = nullptr;
    GetEncodersFn getEncoders_ = nullptr;
    GetFileFormatsFn getFileFormats_ = nullptr;
    std::span<const EncoderDescriptor> encoders_;
    std::span<const FileFormatDescriptor> formats_;
};

// The entries of an EncoderRef list before its zero entry; empty for null.
std::span<const EncoderRef> EncoderRefs(const EncoderRef* list);

// "AC3 " for FourCC("AC3 "); bytes outside printable ASCII appear as '?'.
std::string FourCCText(FourCC code);

// A text field as UTF-8, up to its terminator (or the end of the array).
std::string FieldText(const char16_t* units, std::size_t capacity);
template <std::size_t N>
std::string FieldText(const TextField<N>& field) {
    return FieldText(field.units, N);
}

}  // namespace quellory::host
