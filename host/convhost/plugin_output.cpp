#include "plugin_output.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>

#include "errors.h"
#include "output_access.h"
#include "plugin_library.h"
#include "utf16.h"

namespace quellory::convhost {
namespace {

// An encoder's call yields at most one frame per 1536 samples of the
// narrowest input (mono), each at most 3840 bytes (the largest A/52 frame);
// besides this call's bytes up to one block of eight channels may be staged.
constexpr std::size_t kMaxFrameBytes = 3840;
constexpr std::size_t kMinBlockBytes = 1536 * 2;
constexpr std::size_t kMaxStagedBytes = 1536 * 2 * 8;

std::size_t OutputCapacity(std::size_t inputBytes) {
    return ((inputBytes + kMaxStagedBytes) / kMinBlockBytes + 1) * kMaxFrameBytes;
}

}  // namespace

std::string WriteFailureReason(int error, const std::filesystem::path& output) {
    if (error == ENOSPC) return "no space left on device";
#ifdef EDQUOT
    if (error == EDQUOT) return "no space left on device";
#endif
    if (error == EFBIG) return "the file has reached the largest size allowed (ulimit -f or the file system's limit)";
    // The write slots return only a count and a plugin may not leave errno
    // as the failed write set it: the file system itself says whether it is full.
    std::filesystem::path folder = output.parent_path().empty() ? "." : output.parent_path();
    std::error_code unknown;
    if (std::filesystem::space(folder, unknown).available == 0 && !unknown) return "no space left on device";
    if (error != 0 && error != EINTR && error != EAGAIN) return std::strerror(error);
    return {};
}

PluginOutputFile::PluginOutputFile(std::string pluginName, const FileFormatDescriptor& format,
                                   const std::filesystem::path& path, const MediaParams& params)
    : pluginName_(std::move(pluginName)), format_(format), path_(path) {
    std::u16string widePath = Utf8ToUtf16(path.string());
    std::error_code error;
    auto before = std::filesystem::last_write_time(path_, error);
    bool existed = !error;
    handle_ = format_.Create(widePath.c_str(), &params);
    if (!handle_) {
        // A plugin says nothing of why; the system does, asked the same.
        if (std::string refusal = WriteRefusal(path_); !refusal.empty())
            throw ConversionError("cannot write '" + path_.string() + "': " + refusal);
        std::string text = "plugin " + pluginName_ + ": Create of '" + host::FourCCText(format_.fourcc) +
                           "' returned no handle for '" + path_.string() + "'";
        // Name the file only when the failed Create made or touched it.
        auto after = std::filesystem::last_write_time(path_, error);
        if (!error && (!existed || after != before)) text += "; partial output kept in '" + path_.string() + "'";
        throw ConversionError(text);
    }
}

PluginOutputFile::~PluginOutputFile() { Close(); }

void PluginOutputFile::Close() {
    if (!handle_) return;
    format_.Close(handle_, 0, 0);
    handle_ = nullptr;
}

void PluginOutputFile::WriteAudio(std::span<const uint8_t> bytes) { Write(format_.WriteAudio, "WriteAudio", bytes); }
void PluginOutputFile::WriteVideo(std::span<const uint8_t> bytes) { Write(format_.WriteVideo, "WriteVideo", bytes); }

void PluginOutputFile::Write(WriteSlot slot, const char* slotName, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes.size() > INT32_MAX)
        throw ConversionError("a block of " + std::to_string(bytes.size()) + " bytes for " + slotName +
                              " does not fit the plugin contract");
    int32_t count = int32_t(bytes.size());
    errno = 0;
    int32_t stored = slot(handle_, bytes.data(), count, 0);
    if (stored != count) {
        std::string reason = WriteFailureReason(errno, path_);
        throw ConversionError("plugin " + pluginName_ + ": " + slotName + " stored " + std::to_string(stored) +
                              " of " + std::to_string(count) + " bytes in '" + path_.string() + "'" +
                              (reason.empty() ? "" : ": " + reason));
    }
}

PluginEncoderStream::PluginEncoderStream(std::string pluginName, const EncoderDescriptor& encoder,
                                         const MediaParams& params)
    : pluginName_(std::move(pluginName)), encoder_(encoder), audio_(params.audio) {
    // The encoder's result (100 for AC-3) carries no meaning for the host.
    encoder_.Open(0, &params);
    open_ = true;
    if (encoder_.GetOutput) {
        void* buffer = nullptr;
        int32_t size = 0;
        encoder_.GetOutput(0, &buffer, &size);
        if (buffer && size > 0) blockBytes_ = size;
    }
}

PluginEncoderStream::~PluginEncoderStream() { Close(); }

std::span<const uint8_t> PluginEncoderStream::Encode(std::span<const uint8_t> pcm) {
    if (pcm.empty()) return {};
    std::size_t capacity = OutputCapacity(pcm.size());
    if (output_.size() < capacity) output_.resize(capacity);
    int32_t produced = encoder_.Encode(0, pcm.data(), int32_t(pcm.size()), output_.data(), 0, 0, 0);
    if (produced < 0 || std::size_t(produced) > capacity)
        throw ConversionError("plugin " + pluginName_ + ": Encode of '" + host::FourCCText(encoder_.fourcc) +
                              "' returned " + std::to_string(produced) + " bytes");
    fedBytes_ += pcm.size();
    producedBytes_ += std::size_t(produced);
    if (fedBytes_ >= uint64_t(audio_.sampleRate) * audio_.channels * 2) CheckProducedOutput();
    return {output_.data(), std::size_t(produced)};
}

void PluginEncoderStream::CheckProducedOutput() const {
    if (fedBytes_ == 0 || producedBytes_ > 0) return;
    throw ConversionError("plugin " + pluginName_ + ": Encode of '" + host::FourCCText(encoder_.fourcc) +
                          "' turned " + std::to_string(fedBytes_) + " bytes of sound into nothing; it may not take " +
                          std::to_string(audio_.sampleRate) + " Hz, " + std::to_string(audio_.channels) +
                          (audio_.channels == 1 ? " channel" : " channels") + " at " + std::to_string(audio_.bitRate) +
                          " bit/s (see --bitrate)");
}

void PluginEncoderStream::Close() {
    if (!open_) return;
    encoder_.Close(0);
    open_ = false;
}

}  // namespace quellory::convhost
