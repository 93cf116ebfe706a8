// The binary contract between a converter host and its output plugins.
//
// A plugin is a shared object that exports exactly two functions,
// GetEncoders and GetFileFormats. Each returns the address of a static
// table of fixed-size records that ends with an all-zero record. The
// records carry function pointers ("slots") through which the host adjusts
// its parameters, encodes, creates an output file, writes into it and
// closes it.
//
// On 32-bit x86 the layout below is fixed to the byte (sizes 420, 440, 8,
// 112, 72, 28) and every slot removes its own arguments from the stack
// (stdcall). The 64-bit build keeps the same fields in the same order with
// pointers and slots widened to 8 bytes and natural alignment.
#pragma once

#include <cstddef>
#include <cstdint>

// Calling convention of every slot and export: the callee removes its
// arguments on 32-bit x86; x86-64 has a single convention.
#if defined(__i386__)
#define QUELLORY_SLOT __attribute__((stdcall))
#else
#define QUELLORY_SLOT
#endif

// Marks the two exports so they stay visible under -fvisibility=hidden.
#define QUELLORY_EXPORT extern "C" __attribute__((visibility("default")))

// Four ASCII characters stored in text order; read as a little-endian
// 32-bit integer "AC3 " is 0x20334341. Case and trailing blanks count.
struct FourCC {
    uint32_t code = 0;

    constexpr FourCC() = default;
    constexpr explicit FourCC(uint32_t value) : code(value) {}
    constexpr FourCC(const char (&text)[5])
        : code(uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 |
               uint32_t(uint8_t(text[2])) << 16 | uint32_t(uint8_t(text[3])) << 24) {}

    friend constexpr bool operator==(FourCC, FourCC) = default;
};
static_assert(FourCC("AC3 ").code == 0x20334341u);

// A fixed array of UTF-16 code units, NUL-terminated inside the array and
// zero after the terminator. The constructor takes a string literal and is
// consteval, so a text that does not leave room for its terminator fails to
// compile instead of producing an unterminated field.
template <std::size_t N>
struct TextField {
    char16_t units[N] = {};

    constexpr TextField() = default;
    template <std::size_t M>
    consteval TextField(const char16_t (&text)[M]) {
        static_assert(M <= N, "text does not fit its field with a terminator");
        for (std::size_t i = 0; i + 1 < M; ++i) units[i] = text[i];
    }

    constexpr const char16_t* data() const { return units; }
    static constexpr std::size_t capacity() { return N; }
};

// Arguments that the contract reserves: accepted and removed, read by no
// plugin. They are pointer-sized so the 64-bit build passes them in full.
using Reserved = uintptr_t;

// An opaque, non-null pointer to a plugin's per-file state.
using FormatHandle = void*;

struct alignas(8) VideoParams {
    FourCC fourcc;          // chosen video encoder; its adjustment writes its own code
    int32_t width;          // frame width in pixels
    int32_t height;         // frame height in pixels
    int32_t hostField0C;
    double frameRate;       // frames per second
    int32_t hostField18;
    int32_t hostField1C;    // the RGB565 adjustment sets it to 0
    uint8_t hostFields20[40];
};

struct AudioParams {
    FourCC fourcc;          // chosen audio encoder
    int32_t sampleRate;     // samples per second per channel
    int32_t channels;
    int32_t bitRate;        // bits per second for AC-3
    int32_t hostField10;    // the IMA ADPCM adjustment writes 0
    int32_t hostField14;    // the IMA ADPCM adjustment writes 22050
    int32_t bitsPerSample;  // of the PCM the host delivers
};

struct alignas(8) MediaParams {
    VideoParams video;
    AudioParams audio;
    int32_t suppressVideo;  // non-zero: no video stream in the output
    int32_t suppressAudio;  // non-zero: no audio stream in the output
    int32_t reserved;
};

// Encoder slots. The first argument of each is reserved for the host.
using OpenSlot = int32_t(QUELLORY_SLOT*)(Reserved, const MediaParams* params);
using EncodeSlot = int32_t(QUELLORY_SLOT*)(Reserved, const void* input, int32_t inputBytes,
                                           void* output, Reserved, Reserved, Reserved);
using EncoderCloseSlot = void(QUELLORY_SLOT*)(Reserved);
using GetOutputSlot = void(QUELLORY_SLOT*)(Reserved, void** buffer, int32_t* bytes);
using AdjustAudioSlot = int32_t(QUELLORY_SLOT*)(AudioParams* audio);
using AdjustVideoSlot = int32_t(QUELLORY_SLOT*)(VideoParams* video);

// File format slots.
using CreateSlot = FormatHandle(QUELLORY_SLOT*)(const char16_t* path, const MediaParams* params);
using WriteSlot = int32_t(QUELLORY_SLOT*)(FormatHandle handle, const void* data, int32_t bytes,
                                          Reserved);
using FormatCloseSlot = void(QUELLORY_SLOT*)(FormatHandle handle, Reserved, Reserved);

enum MediaType : int32_t { kAudioEncoder = 0, kVideoEncoder = 1 };

struct EncoderDescriptor {
    FourCC fourcc;                // 0 only in the terminating record
    TextField<64> name;
    TextField<128> description;
    int32_t mediaType;            // MediaType
    OpenSlot Open;                // null when the encoder has no encoding step
    EncodeSlot Encode;
    EncoderCloseSlot Close;
    GetOutputSlot GetOutput;
    void* reservedSlot;           // null in every plugin
    AdjustAudioSlot AdjustAudioParams;  // null for video encoders
    AdjustVideoSlot AdjustVideoParams;  // null for audio encoders
};

// One entry of a format's list of accepted encoders.
struct EncoderRef {
    FourCC fourcc;   // an encoder of the same plugin
    int32_t direct;  // 1: the write slot takes the raw stream; 0: Encode's output
};

struct alignas(8) FileFormatDescriptor {
    FourCC fourcc;                      // 0 only in the terminating record
    TextField<10> extension;            // with the leading dot
    TextField<64> shortName;
    TextField<128> description;
    const EncoderRef* audioEncoders;    // null when the format takes no audio
    const EncoderRef* videoEncoders;    // null when the format takes no video
    CreateSlot Create;
    WriteSlot WriteAudio;               // null when the format takes no audio
    WriteSlot WriteVideo;               // null when the format takes no video
    FormatCloseSlot Close;
    uint64_t reserved;                  // zero in every plugin
};

using GetEncodersFn = const EncoderDescriptor*(QUELLORY_SLOT*)();
using GetFileFormatsFn = const FileFormatDescriptor*(QUELLORY_SLOT*)();

// The layout is the contract: any change here breaks every compiled host.
#define QUELLORY_CHECK_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "." #field " moved")

QUELLORY_CHECK_OFFSET(VideoParams, fourcc, 0x00);
QUELLORY_CHECK_OFFSET(VideoParams, width, 0x04);
QUELLORY_CHECK_OFFSET(VideoParams, height, 0x08);
QUELLORY_CHECK_OFFSET(VideoParams, frameRate, 0x10);
QUELLORY_CHECK_OFFSET(VideoParams, hostField1C, 0x1C);
QUELLORY_CHECK_OFFSET(VideoParams, hostFields20, 0x20);
static_assert(sizeof(VideoParams) == 72);

QUELLORY_CHECK_OFFSET(AudioParams, fourcc, 0x00);
QUELLORY_CHECK_OFFSET(AudioParams, sampleRate, 0x04);
QUELLORY_CHECK_OFFSET(AudioParams, channels, 0x08);
QUELLORY_CHECK_OFFSET(AudioParams, bitRate, 0x0C);
QUELLORY_CHECK_OFFSET(AudioParams, hostField10, 0x10);
QUELLORY_CHECK_OFFSET(AudioParams, hostField14, 0x14);
QUELLORY_CHECK_OFFSET(AudioParams, bitsPerSample, 0x18);
static_assert(sizeof(AudioParams) == 28);

QUELLORY_CHECK_OFFSET(MediaParams, video, 0x00);
QUELLORY_CHECK_OFFSET(MediaParams, audio, 0x48);
QUELLORY_CHECK_OFFSET(MediaParams, suppressVideo, 0x64);
QUELLORY_CHECK_OFFSET(MediaParams, suppressAudio, 0x68);
QUELLORY_CHECK_OFFSET(MediaParams, reserved, 0x6C);
static_assert(sizeof(MediaParams) == 112 && alignof(MediaParams) == 8);

static_assert(sizeof(EncoderRef) == 8);
QUELLORY_CHECK_OFFSET(EncoderRef, direct, 0x4);

QUELLORY_CHECK_OFFSET(EncoderDescriptor, name, 0x004);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, description, 0x084);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, mediaType, 0x184);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, extension, 0x004);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, shortName, 0x018);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, description, 0x098);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, audioEncoders, 0x198);
static_assert(alignof(FileFormatDescriptor) == 8);

#if UINTPTR_MAX == 0xFFFFFFFFu
// 32-bit: the exact layout of the contract.
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Open, 0x188);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Encode, 0x18C);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Close, 0x190);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, GetOutput, 0x194);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, reservedSlot, 0x198);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustAudioParams, 0x19C);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustVideoParams, 0x1A0);
static_assert(sizeof(EncoderDescriptor) == 420);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, videoEncoders, 0x19C);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Create, 0x1A0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteAudio, 0x1A4);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteVideo, 0x1A8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Close, 0x1AC);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, reserved, 0x1B0);
static_assert(sizeof(FileFormatDescriptor) == 440);
#else
// 64-bit: the same fields, pointers widened to 8 bytes.
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Open, 0x188);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Encode, 0x190);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Close, 0x198);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, GetOutput, 0x1A0);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, reservedSlot, 0x1A8);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustAudioParams, 0x1B0);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustVideoParams, 0x1B8);
static_assert(sizeof(EncoderDescriptor) == 448);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, videoEncoders, 0x1A0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Create, 0x1A8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteAudio, 0x1B0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteVideo, 0x1B8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Close, 0x1C0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, reserved, 0x1C8);
static_assert(sizeof(FileFormatDescriptor) == 464);
#endif

#undef QUELLORY_CHECK_OFFSET

// The two exports every plugin defines. Both return the same static table
// on every call and never fail.
QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders();
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats();
