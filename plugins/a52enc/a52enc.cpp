// The a52enc plugin: one AC-3 encoder and the `.ac3` file format, exported
// through the two table functions of the plugin contract.
#include "encoder_state.h"
#include "file_format.h"
#include "plugin_interface.h"
#include "tracekit.h"

namespace {

using a52enc::EncoderState;

// One encoding state for the whole loaded module: the host serialises the
// encoder slots, and a new Open abandons any stream still open. Constant
// initialisation keeps loading the module free of work.
constinit EncoderState gEncoder;

int32_t QUELLORY_SLOT Open(Reserved, const MediaParams* params) noexcept {
    return gEncoder.Open(params);
}

int32_t QUELLORY_SLOT Encode(Reserved, const void* input, int32_t inputBytes, void* output,
                             Reserved, Reserved, Reserved) noexcept {
    return gEncoder.Encode(input, inputBytes, output);
}

void QUELLORY_SLOT CloseEncoder(Reserved) noexcept { gEncoder.Close(); }

void QUELLORY_SLOT GetOutput(Reserved, void** buffer, int32_t* bytes) noexcept {
    gEncoder.GetOutput(buffer, bytes);
}

// Every record is acceptable as it stands; the library has the last word at
// Open.
int32_t QUELLORY_SLOT AdjustAudioParams(AudioParams*) noexcept { return 1; }

FormatHandle QUELLORY_SLOT Create(const char16_t* path, const MediaParams* params) noexcept {
    return a52enc::CreateAc3File(path, params);
}

int32_t QUELLORY_SLOT WriteAudio(FormatHandle handle, const void* data, int32_t bytes,
                                 Reserved) noexcept {
    return a52enc::WriteAc3Audio(handle, data, bytes);
}

void QUELLORY_SLOT CloseFile(FormatHandle handle, Reserved, Reserved) noexcept {
    a52enc::CloseAc3File(handle);
}

const EncoderDescriptor kEncoders[] = {
    {FourCC("AC3 "), u"AC-3 Audio", u"AC-3 Audio", kAudioEncoder, Open, Encode, CloseEncoder,
     GetOutput, nullptr, AdjustAudioParams, nullptr},
    {},
};

const EncoderRef kAudioEncoders[] = {{FourCC("AC3 "), 0}, {}};

const FileFormatDescriptor kFileFormats[] = {
    {FourCC("ac3 "), u".ac3", u"AC3", u"AC-3 Audio File", kAudioEncoders, nullptr, Create,
     WriteAudio, nullptr, CloseFile, 0},
    {},
};

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }

QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() {
    LogFormat(u"a52enc.dll: Return file formats...");
    return kFileFormats;
}
