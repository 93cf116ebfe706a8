// A loadable library that exports GetEncoders only.
#include "../plugin_interface/plugin_interface.h"

static const EncoderDescriptor kEncoders[1] = {};
QUELLORY_EXPORT const EncoderDescriptor* QUELLORY_SLOT GetEncoders() { return kEncoders; }
