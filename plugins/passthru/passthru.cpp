// Lossless copy: the bytes handed to WriteVideo, appended to the output
// file unchanged, with no header and no trailer.
#include <cstdio>
#include <new>

#include "file_stream.h"
#include "plugin_interface.h"
#include "tracekit.h"

namespace {

// The state behind a handle: the open output stream, null once closed.
struct CopyOutput {
    FILE* stream = nullptr;
};

FormatHandle QUELLORY_SLOT Create(const char16_t* path, const MediaParams* /*params, not examined*/) {
    if (!path) return nullptr;
    CopyOutput* output = new (std::nothrow) CopyOutput;
    if (!output) {
        LogMessage(u"passthru::Out of memory!");
        return nullptr;
    }
    // The path as it stands: "wb" truncates or creates.
    FILE* stream = quellory::OpenFileStream(path, "wb");
    if (!stream) {
        delete output;
        LogFormat(u"passthru::Create file[%s] failure.", path);
        return nullptr;
    }
    output->stream = stream;
    return output;
}

int32_t QUELLORY_SLOT WriteVideo(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    auto* output = static_cast<CopyOutput*>(handle);
    if (!output || !output->stream || !data || bytes <= 0) return 0;
    return int32_t(std::fwrite(data, 1, std::size_t(bytes), output->stream));
}

void QUELLORY_SLOT Close(FormatHandle handle, Reserved, Reserved) {
    auto* output = static_cast<CopyOutput*>(handle);
    if (!output) return;
    if (output->stream) {
        std::fclose(output->stream);
        output->stream = nullptr;
    }
    delete output;
}

constexpr EncoderRef kVideoEncoders[] = {{FourCC("SCPY"), 1}, {}};

constexpr EncoderDescriptor kEncoders[] = {
    {FourCC("SCPY"), u"Lossless Copy", u"Lossless Copy", kVideoEncoder,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {},
};

constexpr FileFormatDescriptor kFormats[] = {
    {FourCC("COPY"), u".vob", u"Lossless Copy", u"Lossless Copy", nullptr, kVideoEncoders,
     Create, nullptr, WriteVideo, Close, 0},
    {},
};

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() { return kFormats; }
