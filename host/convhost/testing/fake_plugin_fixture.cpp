// A plugin whose slots fail on request, so the tests can see how the host
// reports each failure. Format "FAKE" (".fake") stores what WriteVideo
// gets; a path containing "create-fails" makes Create return null after
// creating the file, one containing "short-write" makes the second write
// store one byte less. Format "MUTE" (".mute") has an audio encoder with
// an encoding step that never yields a byte.
#include <cstdio>
#include <cstring>

#include "plugin_interface.h"
#include "utf16.h"

namespace {

struct FakeOutput {
    std::FILE* file = nullptr;
    bool shortWrite = false;
    int writes = 0;
};

FormatHandle QUELLORY_SLOT Create(const char16_t* path, const MediaParams*) {
    std::string name = quellory::Utf16ToUtf8(path);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return nullptr;
    if (name.find("create-fails") != std::string::npos) {
        std::fclose(file);
        return nullptr;
    }
    return new FakeOutput{file, name.find("short-write") != std::string::npos};
}

int32_t QUELLORY_SLOT WriteVideo(FormatHandle handle, const void* data, int32_t bytes, Reserved) {
    auto* out = static_cast<FakeOutput*>(handle);
    int32_t take = (out->shortWrite && ++out->writes == 2) ? bytes - 1 : bytes;
    return int32_t(std::fwrite(data, 1, std::size_t(take), out->file));
}

void QUELLORY_SLOT Close(FormatHandle handle, Reserved, Reserved) {
    auto* out = static_cast<FakeOutput*>(handle);
    if (!out) return;
    std::fclose(out->file);
    delete out;
}

int32_t QUELLORY_SLOT OpenSilent(Reserved, const MediaParams*) { return 100; }
int32_t QUELLORY_SLOT EncodeNothing(Reserved, const void*, int32_t, void*, Reserved, Reserved, Reserved) { return 0; }
void QUELLORY_SLOT CloseSilent(Reserved) {}

const EncoderDescriptor kEncoders[] = {
    {FourCC("SCPY"), u"Copy", u"Copy", kVideoEncoder, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {FourCC("SLNT"), u"Silent", u"Silent", kAudioEncoder, OpenSilent, EncodeNothing, CloseSilent, nullptr, nullptr,
     nullptr, nullptr},
    {}};
const EncoderRef kVideoList[] = {{FourCC("SCPY"), 1}, {}};
const EncoderRef kAudioList[] = {{FourCC("SLNT"), 0}, {}};
const FileFormatDescriptor kFormats[] = {
    {FourCC("FAKE"), u".fake", u"Fake", u"Fails on request", nullptr, kVideoList, Create, nullptr, WriteVideo, Close, 0},
    {FourCC("MUTE"), u".mute", u"Mute", u"Encodes nothing", kAudioList, nullptr, Create, WriteVideo, nullptr, Close, 0},
    {}};

}  // namespace

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats() { return kFormats; }
