// tracekit's log calls. Parts, separated by a line "@@": a format as raw
// UTF-16LE units, then the bytes the arguments are taken from (eight per
// argument, repeated as needed). LogFormat gets one harmless argument per
// conversion: numbers, widths and precisions from the input, a valid string
// for every %s, %S, %p and %n. LogMessage gets the same units as its text,
// unpaired surrogates and all.
//
// Which argument goes where follows the x86-64 calling convention: the
// first five integer-class arguments travel in registers, the first eight
// doubles in vector registers, and every further one on the stack in the
// order va_arg takes it, so the stack part is laid out in that order here.
#include "fuzz_input.h"
#include "tracekit.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace quellory::fuzz;

namespace {

enum class Kind { Integer, Double, String };

constexpr char16_t kHarmlessText[] = u"(fuzz)";
constexpr std::size_t kRegisterIntegers = 5;  // after the format
constexpr std::size_t kRegisterDoubles = 8;
constexpr std::size_t kStackSlots = 48;  // as many as the call below passes

// The argument kinds of a format, read by the same grammar LogFormat uses.
// Returns the format cut after the last conversion that still gets an
// argument, so no conversion ever reads past the arguments given.
std::u16string ArgumentKinds(std::u16string format, std::vector<Kind>& kinds) {
    std::size_t integers = 0, doubles = 0, stack = 0;
    const auto fits = [&](Kind kind) {
        std::size_t& inRegisters = kind == Kind::Double ? doubles : integers;
        const std::size_t registers = kind == Kind::Double ? kRegisterDoubles : kRegisterIntegers;
        if (inRegisters < registers) return ++inRegisters, true;
        return stack < kStackSlots ? (++stack, true) : false;
    };
    const char16_t* p = format.c_str();
    while (*p) {
        if (*p++ != u'%') continue;
        const std::size_t start = std::size_t(p - 1 - format.c_str());
        std::vector<Kind> directive;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') ++p;
        if (*p == u'*') directive.push_back(Kind::Integer), ++p;
        else while (*p >= u'0' && *p <= u'9') ++p;
        if (*p == u'.') {
            ++p;
            if (*p == u'*') directive.push_back(Kind::Integer), ++p;
            else while (*p >= u'0' && *p <= u'9') ++p;
        }
        if (*p == u'h') {
            ++p;
            if (*p == u'h') ++p;
        } else if (*p == u'l' || *p == u'w') {
            ++p;
            if (*p == u'l') ++p;
        } else if (*p == u'L' || *p == u'z' || *p == u'j' || *p == u't') {
            ++p;
        } else if (*p == u'I') {
            p += (p[1] == u'6' && p[2] == u'4') || (p[1] == u'3' && p[2] == u'2') ? 3 : 1;
        }
        switch (*p) {
            case u'd': case u'i': case u'u': case u'x': case u'X': case u'o': case u'c': case u'C':
                directive.push_back(Kind::Integer);
                break;
            case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
                directive.push_back(Kind::Double);
                break;
            case u's': case u'S': case u'p': case u'n':
                directive.push_back(Kind::String);
                break;
            default:
                break;
        }
        if (*p) ++p;
        for (Kind kind : directive) {
            if (!fits(kind)) return format.substr(0, start);
            kinds.push_back(kind);
        }
    }
    return format;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("TRACEKIT_LOG", "/dev/null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto parts = SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::u16string units = Utf16Units(parts[0]);
    const std::string_view numbers = parts.size() > 1 ? parts[1] : std::string_view();

    LogMessage(units.c_str());

    std::vector<Kind> kinds;
    const std::u16string format = ArgumentKinds(units, kinds);
    uint64_t integers[kRegisterIntegers];
    double doubles[kRegisterDoubles];
    uint64_t stack[kStackSlots];
    const uint64_t harmless = uint64_t(reinterpret_cast<uintptr_t>(kHarmlessText));
    for (auto& v : integers) v = harmless;
    for (auto& v : doubles) v = 0.5;
    for (auto& v : stack) v = harmless;
    std::size_t nextInteger = 0, nextDouble = 0, nextStack = 0, nextNumber = 0;
    for (Kind kind : kinds) {
        uint64_t value = harmless;
        if (kind != Kind::String && !numbers.empty()) {
            value = 0;
            for (int b = 0; b < 8; ++b) value |= uint64_t(uint8_t(numbers[nextNumber++ % numbers.size()])) << (8 * b);
        }
        if (kind == Kind::Double && nextDouble < kRegisterDoubles) {
            std::memcpy(&doubles[nextDouble++], &value, sizeof value);
        } else if (kind != Kind::Double && nextInteger < kRegisterIntegers) {
            integers[nextInteger++] = value;
        } else {
            stack[nextStack++] = value;
        }
    }
#if defined(__x86_64__)
    LogFormat(format.c_str(), integers[0], integers[1], integers[2], integers[3], integers[4],
              doubles[0], doubles[1], doubles[2], doubles[3], doubles[4], doubles[5], doubles[6], doubles[7],
              stack[0], stack[1], stack[2], stack[3], stack[4], stack[5], stack[6], stack[7], stack[8],
              stack[9], stack[10], stack[11], stack[12], stack[13], stack[14], stack[15], stack[16],
              stack[17], stack[18], stack[19], stack[20], stack[21], stack[22], stack[23], stack[24],
              stack[25], stack[26], stack[27], stack[28], stack[29], stack[30], stack[31], stack[32],
              stack[33], stack[34], stack[35], stack[36], stack[37], stack[38], stack[39], stack[40],
              stack[41], stack[42], stack[43], stack[44], stack[45], stack[46], stack[47]);
#else
#error "the argument layout above is that of x86-64"
#endif
    static_assert(kStackSlots == 48, "the call passes 48 stack arguments");
    return 0;
}
