/* A plugin with the faults the checker must name: a third export, an
 * encoder name that fills its field with no terminator (C lets a literal of
 * exactly 64 characters drop its NUL), and an audio adjustment that reads
 * through a null record. */
#include <stddef.h>

#include "plugin_interface.h"

static int32_t QUELLORY_SLOT AdjustReadsNull(AudioParams* audio) {
    audio->channels = audio->channels > 2 ? 2 : audio->channels;
    return 1;
}

static FormatHandle QUELLORY_SLOT Create(const QuelloryChar16* path, const MediaParams* params) {
    (void)path;
    (void)params;
    return NULL;
}

static int32_t QUELLORY_SLOT WriteAudio(FormatHandle handle, const void* data, int32_t bytes, Reserved r) {
    (void)handle, (void)data, (void)r;
    return bytes;
}

static void QUELLORY_SLOT Close(FormatHandle handle, Reserved a, Reserved b) { (void)handle, (void)a, (void)b; }

static const EncoderDescriptor kEncoders[] = {
    {.fourcc = QUELLORY_FOURCC('B', 'A', 'D', ' '),
     .name = u"0123456789012345678901234567890123456789012345678901234567890123",
     .description = u"Broken",
     .mediaType = kAudioEncoder,
     .AdjustAudioParams = AdjustReadsNull},
    {.fourcc = {0}}};

static const EncoderRef kAudio[] = {{QUELLORY_FOURCC('B', 'A', 'D', ' '), 1}, {{0}, 0}};

static const FileFormatDescriptor kFormats[] = {
    {.fourcc = QUELLORY_FOURCC('B', 'R', 'K', 'N'),
     .extension = u".brk",
     .shortName = u"Broken",
     .description = u"Broken",
     .audioEncoders = kAudio,
     .Create = Create,
     .WriteAudio = WriteAudio,
     .Close = Close},
    {.fourcc = {0}}};

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders(void) { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats(void) { return kFormats; }
QUELLORY_EXPORT int ExtraExport(void) { return 0; }
