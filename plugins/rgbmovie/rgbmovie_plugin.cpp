// The plugin's exports: the encoder and file format tables, the two
// parameter adjustments, and the slots that lead into the AVI writer.
#include "avi_writer_state.h"
#include "parameter_adjustments.h"
#include "plugin_interface.h"

namespace {

using quellory::rgbmovie::AviWriter;

FormatHandle QUELLORY_SLOT ZaviCreate(const char16_t* path, const MediaParams* params) {
    try {
        return quellory::rgbmovie::Create(path, params);
    } catch (...) {
        return nullptr;
    }
}

int32_t QUELLORY_SLOT ZaviWriteAudio(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    try {
        return quellory::rgbmovie::WriteAudio(static_cast<AviWriter*>(handle), data, bytes);
    } catch (...) {
        return bytes;
    }
}

int32_t QUELLORY_SLOT ZaviWriteVideo(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    try {
        return quellory::rgbmovie::WriteVideo(static_cast<AviWriter*>(handle), data, bytes);
    } catch (...) {
        return bytes;
    }
}

void QUELLORY_SLOT ZaviClose(FormatHandle handle, Reserved, Reserved) {
    try {
        quellory::rgbmovie::Close(static_cast<AviWriter*>(handle));
    } catch (...) {
    }
}

int32_t QUELLORY_SLOT ApcmAdjustAudioParams(AudioParams* audio) {
    return quellory::rgbmovie::AdjustImaAudioParams(audio);
}

int32_t QUELLORY_SLOT Rgb565AdjustVideoParams(VideoParams* video) {
    return quellory::rgbmovie::AdjustRgb565VideoParams(video);
}

constexpr EncoderRef kAudioEncoders[] = {{FourCC("APCM"), 1}, {}};
constexpr EncoderRef kVideoEncoders[] = {{FourCC("565 "), 1}, {}};

const EncoderDescriptor kEncoders[] = {
    {FourCC("APCM"), u"IMA ADPCM", u"IMA ADPCM", kAudioEncoder, nullptr, nullptr, nullptr, nullptr,
     nullptr, ApcmAdjustAudioParams, nullptr},
    {FourCC("565 "), u"RGB565", u"RGB565 no compress", kVideoEncoder, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, Rgb565AdjustVideoParams},
    {},
};

const FileFormatDescriptor kFormats[] = {
    {FourCC("ZAVI"), u".avi", u"AVI", u"Zar Avi", kAudioEncoders, kVideoEncoders, ZaviCreate,
     ZaviWriteAudio, ZaviWriteVideo, ZaviClose, 0},
    {},
};

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() { return kFormats; }
