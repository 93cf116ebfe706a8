// The SDK headers as a C++11 plugin sees them: the plain records, with
// char16_t text, initialised from literals.
#include "plugin_interface.h"
#include "tracekit.h"

#include <type_traits>

static_assert(std::is_same<decltype(EncoderDescriptor::name), char16_t[64]>::value, "plain text field");
static_assert(std::is_trivial<FileFormatDescriptor>::value, "plain record");

namespace {
const EncoderRef kList[] = {{QUELLORY_FOURCC('S', 'C', 'P', 'Y'), 1}, {}};
const FileFormatDescriptor kFormats[] = {
    {QUELLORY_FOURCC('C', 'O', 'P', 'Y'), u".vob", u"Copy", u"Copy", nullptr, kList, nullptr, nullptr,
     nullptr, nullptr, 0},
    {}};
}  // namespace

const FileFormatDescriptor* QuelloryHeaderCheckCxx11() { return kFormats; }
