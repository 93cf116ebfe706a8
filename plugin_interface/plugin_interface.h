/* The binary contract between a converter host and its output plugins.
 *
 * A plugin is a shared object that exports exactly two functions,
 * GetEncoders and GetFileFormats. Each returns the address of a static
 * table of fixed-size records that ends with an all-zero record. The
 * records carry function pointers ("slots") through which the host adjusts
 * its parameters, encodes, creates an output file, writes into it and
 * closes it.
 *
 * On 32-bit x86 the layout below is fixed to the byte (sizes 420, 440, 8,
 * 112, 72, 28) and every slot removes its own arguments from the stack
 * (stdcall). The 64-bit build keeps the same fields in the same order with
 * pointers and slots widened to 8 bytes and natural alignment.
 *
 * This header is C11 and C++11: plain structs, text fields as arrays of
 * 16-bit units (uint16_t in C, char16_t in C++). C++20 code gets the same
 * records with the conveniences of plugin_interface.hpp (TextField, the
 * FourCC("AC3 ") constructor); define QUELLORY_PLUGIN_C_VIEW before the
 * include to keep the plain form there too. Use one form throughout a
 * program: both describe the same bytes but are different C++ types.
 */
#ifndef QUELLORY_PLUGIN_INTERFACE_H

#if defined(__cplusplus) && __cplusplus >= 202002L && !defined(QUELLORY_PLUGIN_C_VIEW) && \
    !defined(QUELLORY_PLUGIN_CXX_FIELDS)
/* Defines the C++ field types, then includes this header again. */
#include "plugin_interface.hpp"
#else
#define QUELLORY_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

/* Calling convention of every slot and export: the callee removes its
 * arguments on 32-bit x86; x86-64 has a single convention. */
#if defined(__i386__)
#define QUELLORY_SLOT __attribute__((stdcall))
#else
#define QUELLORY_SLOT
#endif

#ifdef __cplusplus
#define QUELLORY_EXTERN_C extern "C"
#define QUELLORY_STATIC_ASSERT(condition, message) static_assert(condition, message)
#define QUELLORY_ALIGNAS_8 alignas(8)
#define QUELLORY_ALIGNOF(type) alignof(type)
#else
#define QUELLORY_EXTERN_C
#define QUELLORY_STATIC_ASSERT(condition, message) _Static_assert(condition, message)
#define QUELLORY_ALIGNAS_8 _Alignas(8)
#define QUELLORY_ALIGNOF(type) _Alignof(type)
#endif

/* Marks the two exports so they stay visible under -fvisibility=hidden. */
#define QUELLORY_EXPORT QUELLORY_EXTERN_C __attribute__((visibility("default")))

/* One UTF-16 code unit of a text field or a path. */
#ifdef __cplusplus
typedef char16_t QuelloryChar16;
#else
typedef uint16_t QuelloryChar16;
#endif

#ifdef QUELLORY_PLUGIN_CXX_FIELDS
/* FourCC and TextField<N> come from plugin_interface.hpp. */
#define QUELLORY_TEXT_FIELD(field, units) TextField<units> field
#else
/* Four ASCII characters stored in text order; read as a little-endian
 * 32-bit integer "AC3 " is 0x20334341. Case and trailing blanks count. */
typedef struct FourCC {
    uint32_t code;
} FourCC;

/* A text field: NUL-terminated inside the array, zero after the terminator. */
#define QUELLORY_TEXT_FIELD(field, units) QuelloryChar16 field[units]
#endif

/* An initialiser for a FourCC, in C and C++: QUELLORY_FOURCC('A','C','3',' '). */
#define QUELLORY_FOURCC(a, b, c, d)                                                    \
    {(uint32_t)(uint8_t)(a) | (uint32_t)(uint8_t)(b) << 8 | (uint32_t)(uint8_t)(c) << 16 | \
     (uint32_t)(uint8_t)(d) << 24}

/* Arguments that the contract reserves: accepted and removed, read by no
 * plugin. They are pointer-sized so the 64-bit build passes them in full. */
typedef uintptr_t Reserved;

/* An opaque, non-null pointer to a plugin's per-file state. */
typedef void* FormatHandle;

typedef struct VideoParams {
    FourCC fourcc;          /* chosen video encoder; its adjustment writes its own code */
    int32_t width;          /* frame width in pixels */
    int32_t height;         /* frame height in pixels */
    int32_t hostField0C;
    QUELLORY_ALIGNAS_8 double frameRate; /* frames per second; 8-aligned on 32-bit x86 too */
    int32_t hostField18;
    int32_t hostField1C;    /* the RGB565 adjustment sets it to 0 */
    uint8_t hostFields20[40];
} VideoParams;

typedef struct AudioParams {
    FourCC fourcc;          /* chosen audio encoder */
    int32_t sampleRate;     /* samples per second per channel */
    int32_t channels;
    int32_t bitRate;        /* bits per second for AC-3 */
    int32_t hostField10;    /* the IMA ADPCM adjustment writes 0 */
    int32_t hostField14;    /* the IMA ADPCM adjustment writes 22050 */
    int32_t bitsPerSample;  /* of the PCM the host delivers */
} AudioParams;

typedef struct MediaParams {
    VideoParams video;
    AudioParams audio;
    int32_t suppressVideo;  /* non-zero: no video stream in the output */
    int32_t suppressAudio;  /* non-zero: no audio stream in the output */
    int32_t reserved;
} MediaParams;

/* Encoder slots. The first argument of each is reserved for the host. */
typedef int32_t(QUELLORY_SLOT* OpenSlot)(Reserved, const MediaParams* params);
typedef int32_t(QUELLORY_SLOT* EncodeSlot)(Reserved, const void* input, int32_t inputBytes,
                                           void* output, Reserved, Reserved, Reserved);
typedef void(QUELLORY_SLOT* EncoderCloseSlot)(Reserved);
typedef void(QUELLORY_SLOT* GetOutputSlot)(Reserved, void** buffer, int32_t* bytes);
typedef int32_t(QUELLORY_SLOT* AdjustAudioSlot)(AudioParams* audio);
typedef int32_t(QUELLORY_SLOT* AdjustVideoSlot)(VideoParams* video);

/* File format slots. */
typedef FormatHandle(QUELLORY_SLOT* CreateSlot)(const QuelloryChar16* path, const MediaParams* params);
typedef int32_t(QUELLORY_SLOT* WriteSlot)(FormatHandle handle, const void* data, int32_t bytes,
                                          Reserved);
typedef void(QUELLORY_SLOT* FormatCloseSlot)(FormatHandle handle, Reserved, Reserved);

#ifdef __cplusplus
enum MediaType : int32_t { kAudioEncoder = 0, kVideoEncoder = 1 };
#else
enum MediaType { kAudioEncoder = 0, kVideoEncoder = 1 };
#endif

typedef struct EncoderDescriptor {
    FourCC fourcc;                          /* 0 only in the terminating record */
    QUELLORY_TEXT_FIELD(name, 64);
    QUELLORY_TEXT_FIELD(description, 128);
    int32_t mediaType;                      /* MediaType */
    OpenSlot Open;                          /* null when the encoder has no encoding step */
    EncodeSlot Encode;
    EncoderCloseSlot Close;
    GetOutputSlot GetOutput;
    void* reservedSlot;                     /* null in every plugin */
    AdjustAudioSlot AdjustAudioParams;      /* null for video encoders */
    AdjustVideoSlot AdjustVideoParams;      /* null for audio encoders */
} EncoderDescriptor;

/* One entry of a format's list of accepted encoders. */
typedef struct EncoderRef {
    FourCC fourcc;   /* an encoder of the same plugin */
    int32_t direct;  /* 1: the write slot takes the raw stream; 0: Encode's output */
} EncoderRef;

typedef struct FileFormatDescriptor {
    FourCC fourcc;                          /* 0 only in the terminating record */
    QUELLORY_TEXT_FIELD(extension, 10);     /* with the leading dot */
    QUELLORY_TEXT_FIELD(shortName, 64);
    QUELLORY_TEXT_FIELD(description, 128);
    const EncoderRef* audioEncoders;        /* null when the format takes no audio */
    const EncoderRef* videoEncoders;        /* null when the format takes no video */
    CreateSlot Create;
    WriteSlot WriteAudio;                   /* null when the format takes no audio */
    WriteSlot WriteVideo;                   /* null when the format takes no video */
    FormatCloseSlot Close;
    QUELLORY_ALIGNAS_8 uint64_t reserved;   /* zero in every plugin */
} FileFormatDescriptor;

typedef const EncoderDescriptor*(QUELLORY_SLOT* GetEncodersFn)(void);
typedef const FileFormatDescriptor*(QUELLORY_SLOT* GetFileFormatsFn)(void);

/* The layout is the contract: any change here breaks every compiled host. */
#define QUELLORY_CHECK_OFFSET(type, field, offset) \
    QUELLORY_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " moved")

QUELLORY_CHECK_OFFSET(VideoParams, fourcc, 0x00);
QUELLORY_CHECK_OFFSET(VideoParams, width, 0x04);
QUELLORY_CHECK_OFFSET(VideoParams, height, 0x08);
QUELLORY_CHECK_OFFSET(VideoParams, frameRate, 0x10);
QUELLORY_CHECK_OFFSET(VideoParams, hostField1C, 0x1C);
QUELLORY_CHECK_OFFSET(VideoParams, hostFields20, 0x20);
QUELLORY_STATIC_ASSERT(sizeof(VideoParams) == 72, "VideoParams size");

QUELLORY_CHECK_OFFSET(AudioParams, fourcc, 0x00);
QUELLORY_CHECK_OFFSET(AudioParams, sampleRate, 0x04);
QUELLORY_CHECK_OFFSET(AudioParams, channels, 0x08);
QUELLORY_CHECK_OFFSET(AudioParams, bitRate, 0x0C);
QUELLORY_CHECK_OFFSET(AudioParams, hostField10, 0x10);
QUELLORY_CHECK_OFFSET(AudioParams, hostField14, 0x14);
QUELLORY_CHECK_OFFSET(AudioParams, bitsPerSample, 0x18);
QUELLORY_STATIC_ASSERT(sizeof(AudioParams) == 28, "AudioParams size");

QUELLORY_CHECK_OFFSET(MediaParams, video, 0x00);
QUELLORY_CHECK_OFFSET(MediaParams, audio, 0x48);
QUELLORY_CHECK_OFFSET(MediaParams, suppressVideo, 0x64);
QUELLORY_CHECK_OFFSET(MediaParams, suppressAudio, 0x68);
QUELLORY_CHECK_OFFSET(MediaParams, reserved, 0x6C);
QUELLORY_STATIC_ASSERT(sizeof(MediaParams) == 112 && QUELLORY_ALIGNOF(MediaParams) == 8,
                       "MediaParams size and alignment");

QUELLORY_STATIC_ASSERT(sizeof(FourCC) == 4, "FourCC size");
QUELLORY_STATIC_ASSERT(sizeof(EncoderRef) == 8, "EncoderRef size");
QUELLORY_CHECK_OFFSET(EncoderRef, direct, 0x4);

QUELLORY_CHECK_OFFSET(EncoderDescriptor, name, 0x004);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, description, 0x084);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, mediaType, 0x184);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, extension, 0x004);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, shortName, 0x018);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, description, 0x098);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, audioEncoders, 0x198);
QUELLORY_STATIC_ASSERT(QUELLORY_ALIGNOF(FileFormatDescriptor) == 8, "FileFormatDescriptor alignment");

#if UINTPTR_MAX == 0xFFFFFFFFu
/* 32-bit: the exact layout of the contract. */
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Open, 0x188);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Encode, 0x18C);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Close, 0x190);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, GetOutput, 0x194);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, reservedSlot, 0x198);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustAudioParams, 0x19C);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustVideoParams, 0x1A0);
QUELLORY_STATIC_ASSERT(sizeof(EncoderDescriptor) == 420, "EncoderDescriptor size");
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, videoEncoders, 0x19C);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Create, 0x1A0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteAudio, 0x1A4);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteVideo, 0x1A8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Close, 0x1AC);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, reserved, 0x1B0);
QUELLORY_STATIC_ASSERT(sizeof(FileFormatDescriptor) == 440, "FileFormatDescriptor size");
#else
/* 64-bit: the same fields, pointers widened to 8 bytes. */
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Open, 0x188);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Encode, 0x190);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, Close, 0x198);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, GetOutput, 0x1A0);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, reservedSlot, 0x1A8);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustAudioParams, 0x1B0);
QUELLORY_CHECK_OFFSET(EncoderDescriptor, AdjustVideoParams, 0x1B8);
QUELLORY_STATIC_ASSERT(sizeof(EncoderDescriptor) == 448, "EncoderDescriptor size");
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, videoEncoders, 0x1A0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Create, 0x1A8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteAudio, 0x1B0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, WriteVideo, 0x1B8);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, Close, 0x1C0);
QUELLORY_CHECK_OFFSET(FileFormatDescriptor, reserved, 0x1C8);
QUELLORY_STATIC_ASSERT(sizeof(FileFormatDescriptor) == 464, "FileFormatDescriptor size");
#endif

#undef QUELLORY_CHECK_OFFSET
#undef QUELLORY_TEXT_FIELD

/* The two exports every plugin defines. Both return the same static table
 * on every call and never fail. */
QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders(void);
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats(void);

#endif /* C view or C++ view */
#endif /* QUELLORY_PLUGIN_INTERFACE_H */
