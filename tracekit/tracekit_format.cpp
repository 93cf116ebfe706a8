// The wide-character printf rules of LogFormat: %s takes a UTF-16 string
// and %hs a narrow one in the system's 8-bit form (UTF-8 on Linux, the ANSI
// code page on Windows); integers, floating values, characters and
// pointers as printf has them. %n is consumed and ignored so it can never
// write memory.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "narrow_text.h"
#include "number_format.h"
#include "tracekit.h"
#include "tracekit_internal.h"

namespace tracekit {
namespace {

// Bounds width and precision so a hostile format cannot ask for gigabytes.
constexpr int kMaxField = int(kMaxTextUnits);

enum class Size { Default, Char, Short, Long, LongLong, SizeT, IntMax, PtrDiff, Pointer };

struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    Size size = Size::Default;
};

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }

int ReadNumber(const char16_t*& p) {
    long value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + (*p - u'0');
        if (value > kMaxField) value = kMaxField;
        ++p;
    }
    return int(value);
}

void AppendAscii(std::u16string& out, const char* text) {
    for (; *text; ++text) out += char16_t(static_cast<unsigned char>(*text));
}

bool HasFlag(const Directive& directive, char flag) { return directive.flags.find(flag) != std::string::npos; }

// Pads a finished field to the requested width. Windows pads strings and
// characters with zeros too when the '0' flag asks for it ("%05s" of "ab" is
// "000ab"); '-' overrides it.
void AppendPadded(std::u16string& out, std::u16string_view field, const Directive& directive,
                  bool zero_pad_allowed = true) {
    const bool left = HasFlag(directive, '-');
    const std::size_t width = directive.width > 0 ? std::size_t(directive.width) : 0;
    const std::size_t pad = field.size() < width ? width - field.size() : 0;
    const char16_t fill = zero_pad_allowed && !left && HasFlag(directive, '0') ? u'0' : u' ';
    if (!left) out.append(pad, fill);
    out.append(field);
    if (left) out.append(pad, u' ');
}

// The narrow printf directive for one conversion, rebuilt from its parts.
std::string NarrowDirective(const Directive& directive, const char* size, char conversion) {
    std::string fmt = "%" + directive.flags;
    if (directive.width >= 0) fmt += std::to_string(directive.width);
    if (directive.precision >= 0) fmt += "." + std::to_string(directive.precision);
    fmt += size;
    fmt += conversion;
    return fmt;
}

// Integers go through snprintf with a rebuilt narrow directive: the
// digits, signs, '#' prefixes and zero padding are exactly printf's.
void AppendInteger(std::u16string& out, const Directive& directive, char conversion, va_list& args) {
    const bool is_signed = conversion == 'd' || conversion == 'i';
    char buffer[kMaxField + 64];
    switch (directive.size) {
        case Size::LongLong:
        case Size::IntMax: {
            long long v = va_arg(args, long long);
            std::snprintf(buffer, sizeof buffer, NarrowDirective(directive, "ll", conversion).c_str(), v);
            break;
        }
        case Size::Long:
        case Size::SizeT:
        case Size::PtrDiff:
        case Size::Pointer: {
            // Windows' long is 32 bits; size-like modifiers follow the pointer.
            if (directive.size == Size::Long) {
                int v = va_arg(args, int);
                std::snprintf(buffer, sizeof buffer, NarrowDirective(directive, "", conversion).c_str(), v);
            } else {
                intmax_t v = is_signed ? intmax_t(va_arg(args, intptr_t)) : intmax_t(va_arg(args, uintptr_t));
                std::snprintf(buffer, sizeof buffer, NarrowDirective(directive, "j", conversion).c_str(), v);
            }
            break;
        }
        default: {
            const char* size = directive.size == Size::Short ? "h" : directive.size == Size::Char ? "hh" : "";
            int v = va_arg(args, int);
            std::snprintf(buffer, sizeof buffer, NarrowDirective(directive, size, conversion).c_str(), v);
            break;
        }
    }
    AppendAscii(out, buffer);
}

// Windows' long double is a double, so every floating conversion takes one.
void AppendFloating(std::u16string& out, const Directive& directive, char conversion, va_list& args) {
    const double v = va_arg(args, double);
    AppendAscii(out, FormatFloating(NarrowDirective(directive, "", conversion), v).c_str());
}

void AppendString(std::u16string& out, const Directive& directive, bool narrow, va_list& args) {
    std::u16string text;
    if (narrow) {
        const char* s = va_arg(args, const char*);
        text = s ? quellory::FromNarrowText(std::string_view(s, directive.precision >= 0 ? strnlen(s, std::size_t(directive.precision)) : std::strlen(s)))
                 : u"(null)";
    } else {
        const char16_t* s = va_arg(args, const char16_t*);
        if (!s) s = u"(null)";
        std::size_t n = 0;
        while (s[n] && (directive.precision < 0 || n < std::size_t(directive.precision))) ++n;
        text.assign(s, n);
    }
    if (directive.precision >= 0 && text.size() > std::size_t(directive.precision)) text.resize(std::size_t(directive.precision));
    AppendPadded(out, text, directive);
}

void AppendPointer(std::u16string& out, const Directive& directive, va_list& args) {
    // Windows prints a pointer as upper-case hex padded to its full width.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*" PRIXPTR, int(sizeof(void*) * 2), uintptr_t(va_arg(args, void*)));
    std::u16string field;
    AppendAscii(field, buffer);
    // The pointer is printed at a precision, so Windows ignores '0' here.
    AppendPadded(out, field, directive, false);
}

}  // namespace

void CutToLimit(std::u16string& text) {
    if (text.size() <= kMaxTextUnits) return;
    std::size_t end = kMaxTextUnits;
    if (text[end - 1] >= 0xD800 && text[end - 1] <= 0xDBFF) --end;
    text.resize(end);
}

std::u16string FormatWide(const char16_t* format, va_list args_in) {
    std::u16string out;
    if (!format) return out;
    va_list args;
    va_copy(args, args_in);
    for (const char16_t* p = format; *p && out.size() <= kMaxTextUnits;) {
        if (*p != u'%') {
            out += *p++;
            continue;
        }
        const char16_t* start = p++;
        Directive directive;
        while (IsFlag(*p)) directive.flags += char(*p++);
        if (*p == u'*') {
            int w = va_arg(args, int);
            if (w < 0) {
                directive.flags += '-';
                w = w == INT32_MIN ? kMaxField : -w;
            }
            directive.width = w > kMaxField ? kMaxField : w;
            ++p;
        } else {
            directive.width = *p >= u'0' && *p <= u'9' ? ReadNumber(p) : -1;
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                int prec = va_arg(args, int);
                directive.precision = prec < 0 ? -1 : prec > kMaxField ? kMaxField : prec;
                ++p;
            } else {
                directive.precision = ReadNumber(p);
            }
        }
        if (*p == u'h') {
            ++p;
            directive.size = Size::Short;
            if (*p == u'h') directive.size = Size::Char, ++p;
        } else if (*p == u'l' || *p == u'w') {
            ++p;
            directive.size = Size::Long;
            if (*p == u'l') directive.size = Size::LongLong, ++p;
        } else if (*p == u'L') {
            ++p;  // long double is double
        } else if (*p == u'z') {
            directive.size = Size::SizeT, ++p;
        } else if (*p == u'j') {
            directive.size = Size::IntMax, ++p;
        } else if (*p == u't') {
            directive.size = Size::PtrDiff, ++p;
        } else if (*p == u'I') {
            if (p[1] == u'6' && p[2] == u'4') directive.size = Size::LongLong, p += 3;
            else if (p[1] == u'3' && p[2] == u'2') directive.size = Size::Default, p += 3;
            else directive.size = Size::Pointer, ++p;
        }
        const char16_t conversion = *p;
        if (conversion) ++p;
        switch (conversion) {
            case u'd': case u'i': case u'u': case u'x': case u'X': case u'o':
                AppendInteger(out, directive, char(conversion), args);
                break;
            case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
                AppendFloating(out, directive, char(conversion), args);
                break;
            case u's':
                AppendString(out, directive, directive.size == Size::Short || directive.size == Size::Char, args);
                break;
            case u'S':  // the opposite width of %s
                AppendString(out, directive, directive.size != Size::Long, args);
                break;
            case u'c': case u'C': {
                char16_t c = char16_t(va_arg(args, int));
                bool narrow = conversion == u'C' ? directive.size != Size::Long : directive.size == Size::Short;
                if (narrow) c = char16_t(static_cast<unsigned char>(c));
                std::u16string field;
                if (c) field += c;
                AppendPadded(out, field, directive);
                break;
            }
            case u'p':
                AppendPointer(out, directive, args);
                break;
            case u'n':
                (void)va_arg(args, void*);  // never written through
                break;
            case u'%':
                out += u'%';
                break;
            default:
                // An unknown conversion is printed as it stands.
                out.append(start, p);
                break;
        }
    }
    va_end(args);
    CutToLimit(out);
    return out;
}

}  // namespace tracekit
