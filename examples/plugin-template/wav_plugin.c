/* wavpcm: an output plugin for the Quellory converter host, in C.
 *
 * One file format, "WAVE" (.wav), takes one audio encoder, "PCMS": signed
 * 16-bit PCM that the format's write slot stores as it comes (a direct
 * encoder, so it has no Open/Encode slots). Create writes a RIFF WAVE header
 * with empty sizes, WriteAudio appends the samples, Close fills the sizes
 * in. Failures reach the host as results only, and the log through
 * libtracekit.
 *
 * Copy this file to start a plugin of your own: change the codes, names
 * and slots, and check the result with quellory-plugin-check.
 */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <plugin_interface.h>
#include <tracekit.h>

/* WAV sizes are 32-bit: the samples stop short of 4 GiB with the header. */
#define WAV_HEADER_BYTES 44u
#define WAV_MAX_DATA_BYTES (UINT32_MAX - WAV_HEADER_BYTES)

typedef struct WavOutput {
    FILE* file;
    uint32_t dataBytes;
} WavOutput;

static void PutLe16(unsigned char* at, uint32_t value) {
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
}

static void PutLe32(unsigned char* at, uint32_t value) {
    PutLe16(at, value & 0xFFFFu);
    PutLe16(at + 2, value >> 16);
}

/* UTF-16 to UTF-8 for fopen; an unpaired surrogate becomes '?'. The result
 * is malloc'd, or NULL when memory runs out. */
static char* Utf16ToUtf8(const QuelloryChar16* text) {
    size_t units = 0;
    while (text[units]) ++units;
    char* out = malloc(units * 3 + 1);
    if (!out) return NULL;
    char* p = out;
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        if (c < 0x80) {
            *p++ = (char)c;
        } else if (c < 0x800) {
            *p++ = (char)(0xC0 | c >> 6);
            *p++ = (char)(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = (char)(0xE0 | c >> 12);
            *p++ = (char)(0x80 | (c >> 6 & 0x3F));
            *p++ = (char)(0x80 | (c & 0x3F));
        } else {
            *p++ = (char)(0xF0 | c >> 18);
            *p++ = (char)(0x80 | (c >> 12 & 0x3F));
            *p++ = (char)(0x80 | (c >> 6 & 0x3F));
            *p++ = (char)(0x80 | (c & 0x3F));
        }
    }
    *p = '\0';
    return out;
}

/* The header for dataBytes of samples in the record's layout. */
static void FillHeader(unsigned char header[WAV_HEADER_BYTES], const AudioParams* audio, uint32_t dataBytes) {
    const uint32_t blockAlign = (uint32_t)audio->channels * 2u;
    memcpy(header, "RIFF", 4);
    PutLe32(header + 4, 36u + dataBytes);
    memcpy(header + 8, "WAVEfmt ", 8);
    PutLe32(header + 16, 16);                 /* fmt chunk size */
    PutLe16(header + 20, 1);                  /* WAVE_FORMAT_PCM */
    PutLe16(header + 22, (uint32_t)audio->channels);
    PutLe32(header + 24, (uint32_t)audio->sampleRate);
    PutLe32(header + 28, (uint32_t)audio->sampleRate * blockAlign);
    PutLe16(header + 32, blockAlign);
    PutLe16(header + 34, 16);                 /* bits per sample */
    memcpy(header + 36, "data", 4);
    PutLe32(header + 40, dataBytes);
}

/* Keeps what a WAV file of 16-bit PCM can hold: 1 to 8 channels (else 2),
 * 8000 to 192000 Hz (else 44100). Stateless, so calling it twice changes
 * nothing more; a null record is refused. */
static int32_t QUELLORY_SLOT AdjustAudio(AudioParams* audio) {
    if (!audio) return 0;
    audio->fourcc = (FourCC)QUELLORY_FOURCC('P', 'C', 'M', 'S');
    if (audio->channels < 1 || audio->channels > 8) audio->channels = 2;
    if (audio->sampleRate < 8000 || audio->sampleRate > 192000) audio->sampleRate = 44100;
    audio->bitsPerSample = 16;
    audio->bitRate = audio->sampleRate * audio->channels * 16;
    return 1;
}

static FormatHandle QUELLORY_SLOT Create(const QuelloryChar16* path, const MediaParams* params) {
    if (!path || !params) return NULL;
    WavOutput* out = calloc(1, sizeof *out);
    char* name = Utf16ToUtf8(path);
    if (!out || !name) {
        LogMessage(u"wavpcm::Out of memory!");
        free(out);
        free(name);
        return NULL;
    }
    /* The header of the record as adjusted; a record the adjustment never
     * saw is adjusted here, so the header always describes 16-bit PCM. */
    AudioParams audio = params->audio;
    AdjustAudio(&audio);
    unsigned char header[WAV_HEADER_BYTES];
    FillHeader(header, &audio, 0);
    out->file = fopen(name, "wb");
    free(name);
    if (!out->file || fwrite(header, 1, sizeof header, out->file) != sizeof header) {
        LogFormat(u"wavpcm::Create file[%s] failure.", path);
        if (out->file) fclose(out->file);
        free(out);
        return NULL;
    }
    return out;
}

/* The number of bytes stored; 0 for a null handle or data, a count that is
 * not positive, or samples past what a WAV file can hold. */
static int32_t QUELLORY_SLOT WriteAudio(FormatHandle handle, const void* data, int32_t bytes, Reserved reserved) {
    (void)reserved;
    WavOutput* out = handle;
    if (!out || !data || bytes <= 0) return 0;
    if ((uint32_t)bytes > WAV_MAX_DATA_BYTES - out->dataBytes) return 0;
    const size_t written = fwrite(data, 1, (size_t)bytes, out->file);
    out->dataBytes += (uint32_t)written;
    return (int32_t)written;
}

/* Fills in the two sizes, closes the file and frees the handle. */
static void QUELLORY_SLOT Close(FormatHandle handle, Reserved a, Reserved b) {
    (void)a;
    (void)b;
    WavOutput* out = handle;
    if (!out) return;
    unsigned char size[4];
    PutLe32(size, 36u + out->dataBytes);
    if (fseek(out->file, 4, SEEK_SET) == 0) fwrite(size, 1, 4, out->file);
    PutLe32(size, out->dataBytes);
    if (fseek(out->file, 40, SEEK_SET) == 0) fwrite(size, 1, 4, out->file);
    fclose(out->file);
    free(out);
}

/* The tables: static, each ending in an all-zero record. Designated
 * initialisers leave every other slot null, as a direct encoder needs. */
static const EncoderDescriptor kEncoders[] = {
    {.fourcc = QUELLORY_FOURCC('P', 'C', 'M', 'S'),
     .name = u"PCM 16-bit",
     .description = u"Signed 16-bit PCM, stored as it comes",
     .mediaType = kAudioEncoder,
     .AdjustAudioParams = AdjustAudio},
    {.fourcc = {0}}};

static const EncoderRef kAudioEncoders[] = {{QUELLORY_FOURCC('P', 'C', 'M', 'S'), 1}, {{0}, 0}};

static const FileFormatDescriptor kFormats[] = {
    {.fourcc = QUELLORY_FOURCC('W', 'A', 'V', 'E'),
     .extension = u".wav",
     .shortName = u"WAV",
     .description = u"WAVE audio, 16-bit PCM",
     .audioEncoders = kAudioEncoders,
     .Create = Create,
     .WriteAudio = WriteAudio,
     .Close = Close},
    {.fourcc = {0}}};

QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders(void) { return kEncoders; }
QUELLORY_EXPORT const FileFormatDescriptor* QUELLORY_SLOT GetFileFormats(void) { return kFormats; }
