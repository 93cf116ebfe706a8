/* The SDK headers as a C11 plugin sees them: they compile with
 * -pedantic-errors, and a table initialises as a plugin's would. */
#include "plugin_interface.h"
#include "tracekit.h"

static int32_t QUELLORY_SLOT CheckAdjust(AudioParams* audio) { return audio != NULL; }

static const EncoderDescriptor kCheckEncoders[] = {
    {.fourcc = QUELLORY_FOURCC('P', 'C', 'M', ' '), .name = u"PCM", .description = u"PCM",
     .mediaType = kAudioEncoder, .AdjustAudioParams = CheckAdjust},
    {.fourcc = {0}}};

_Static_assert(sizeof kCheckEncoders[0].name == 128, "text fields are 16-bit units");
_Static_assert(sizeof(TracekitChar16) == 2, "tracekit text is 16-bit units");

const EncoderDescriptor* QuelloryHeaderCheckC11(void) {
    LogMessage(u"");
    return kCheckEncoders;
}
