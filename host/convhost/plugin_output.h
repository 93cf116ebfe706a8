// The slots of one conversion, each call checked: a file format's handle
// from Create to Close, and an encoder's stream from Open to Close.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "plugin_interface.h"

namespace quellory::convhost {

// Why a write into `output` stored less than it was given: "no space left
// on device" when errno or the file system says so, the size limit, else
// errno's text; empty when nothing tells.
std::string WriteFailureReason(int error, const std::filesystem::path& output);

// A file created through a format's Create slot. Every write must be taken
// whole; anything else throws ConversionError naming the plugin and slot.
class PluginOutputFile {
public:
    // Throws ConversionError when Create returns no handle.
    PluginOutputFile(std::string pluginName, const FileFormatDescriptor& format,
                     const std::filesystem::path& path, const MediaParams& params);
    PluginOutputFile(const PluginOutputFile&) = delete;
    PluginOutputFile& operator=(const PluginOutputFile&) = delete;
    ~PluginOutputFile();  // closes the handle if Close() was not called

    void WriteAudio(std::span<const uint8_t> bytes);
    void WriteVideo(std::span<const uint8_t> bytes);
    void Close();

    const std::filesystem::path& path() const { return path_; }

private:
    void Write(WriteSlot slot, const char* slotName, std::span<const uint8_t> bytes);

    std::string pluginName_;
    const FileFormatDescriptor& format_;
    std::filesystem::path path_;
    FormatHandle handle_ = nullptr;
};

// An encoder with an encoding step (`direct` 0): Open, Encode, Close.
class PluginEncoderStream {
public:
    PluginEncoderStream(std::string pluginName, const EncoderDescriptor& encoder, const MediaParams& params);
    PluginEncoderStream(const PluginEncoderStream&) = delete;
    PluginEncoderStream& operator=(const PluginEncoderStream&) = delete;
    ~PluginEncoderStream();

    // Feeds PCM; returns the encoded bytes this call produced (may be none),
    // valid until the next call. An encoder that has turned a second of
    // sound (or, at the end, the whole stream) into nothing has failed:
    // that throws ConversionError rather than leave an empty file.
    std::span<const uint8_t> Encode(std::span<const uint8_t> pcm);
    void CheckProducedOutput() const;

    // The encoder's own block in bytes from GetOutput, 0 when it has none;
    // the end of a stream is padded to it so that no input is dropped.
    int32_t BlockBytes() const { return blockBytes_; }

    void Close();

private:
    std::string pluginName_;
    const EncoderDescriptor& encoder_;
    std::vector<uint8_t> output_;
    AudioParams audio_;
    uint64_t fedBytes_ = 0;
    uint64_t producedBytes_ = 0;
    int32_t blockBytes_ = 0;
    bool open_ = false;
};

}  // namespace quellory::convhost
