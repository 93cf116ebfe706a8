// The plugin's exports: the encoder and file format tables, the two
// parameter adjustments, and the slots that lead into the AVI writer.
#include "avi_writer_state.h"
#include "parameter_adjustments.h"
#include "plugin_interface.h"

namespace {

using quellory::rgbmovie::AviWriter;

FormatHandle QUELLORY_SLOT CreateSlot(const char16_t* path, const MediaParams* params) {
    try {
        return quellory::rgbmovie::CreateWriter(path, params);
    } catch (...) {
        return nullptr;
    }
}

int32_t QUELLORY_SLOT WriteAudioSlot(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    try {
        return quellory::rgbmovie::WriteAudioData(static_cast<AviWriter*>(handle), data, bytes);
    } catch (...) {
        return bytes;
    }
}

int32_t QUELLORY_SLOT WriteVideoSlot(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    try {
        return quellory::rgbmovie::WriteVideoFrame(static_cast<AviWriter*>(handle), data, bytes);
    } catch (...) {
        return bytes;
    }
}

void QUELLORY_SLOT CloseSlot(FormatHandle handle, Reserved, Reserved) {
    try {
        quellory::rgbmovie::CloseWriter(static_cast<AviWriter*>(handle));
    } catch (...) {
    }
}

int32_t QUELLORY_SLOT AdjustAudioSlot(AudioParams* audio) {
    return quellory::rgbmovie::AdjustImaAudioParams(audio);
}

int32_t QUELLORY_SLOT AdjustVideoSlot(VideoParams* video) {
    return quellory::rgbmovie::AdjustRgb565VideoParams(video);
}

constexpr EncoderRef kAudioEncoders[] = {{FourCC("APCM"), 1}, {}};
constexpr EncoderRef kVideoEncoders[] = {{FourCC("565 "), 1}, {}};

const EncoderDescriptor kEncoders[] = {
    {FourCC("APCM"), u"IMA ADPCM", u"IMA ADPCM", kAudioEncoder, nullptr, nullptr, nullptr, nullptr,
     nullptr, AdjustAudioSlot, nullptr},
    {FourCC("565 "), u"RGB565", u"RGB565 no compress", kVideoEncoder, nullptr, nullptr, nullptr,
     nullptr, nullptr, nullptr, AdjustVideoSlot},
    {},
};

const FileFormatDescriptor kFormats[] = {
    {FourCC("ZAVI"), u".avi", u"AVI", u"Zar Avi", kAudioEncoders, kVideoEncoders, CreateSlot,
     WriteAudioSlot, WriteVideoSlot, CloseSlot, 0},
    {},
};

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() { return kFormats; }
