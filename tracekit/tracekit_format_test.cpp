#include <gtest/gtest.h>

#include <string>

#include "tracekit_internal.h"
#include "utf16.h"

namespace {

std::string Format(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    std::u16string text = tracekit::FormatWide(format, args);
    va_end(args);
    return quellory::Utf16ToUtf8(text);
}

TEST(LogFormat, WideAndNarrowStrings) {
    EXPECT_EQ(Format(u"a52enc::Create file[%s] failure.", u"/tmp/x\u00e9.ac3"), "a52enc::Create file[/tmp/x\xC3\xA9.ac3] failure.");
    EXPECT_EQ(Format(u"[%s]", u""), "[]");
    EXPECT_EQ(Format(u"[%hs|%ls]", "narrow", u"wide"), "[narrow|wide]");
    EXPECT_EQ(Format(u"[%S]", "narrow"), "[narrow]");
    EXPECT_EQ(Format(u"[%-6s|%6s|%.2s]", u"ab", u"cd", u"efgh"), "[ab    |    cd|ef]");
    EXPECT_EQ(Format(u"[%*s|%.*hs]", 4, u"x", 1, "yz"), "[   x|y]");
}

TEST(LogFormat, ZeroFlagPadsStringsAndCharactersWithZeros) {
    EXPECT_EQ(Format(u"[%05s|%-05s|%03c|%04hs]", u"ab", u"ab", u'x', "n"), "[000ab|ab   |00x|000n]");
    std::string pointer = Format(u"%020p", reinterpret_cast<void*>(0xBEEF));
    EXPECT_EQ(pointer.substr(0, 20 - sizeof(void*) * 2), std::string(20 - sizeof(void*) * 2, ' '));
}

TEST(LogFormat, FloatingValuesConsumeTheirArgument) {
    EXPECT_EQ(Format(u"%.2f|%e|%g|%5.1f|%Lf|%s", 3.14159, 1234.5, 0.0001, -2.5, 0.5, u"after"),
              "3.14|1.234500e+03|0.0001| -2.5|0.500000|after");
    EXPECT_EQ(Format(u"%.999999f", 1e300).size(), tracekit::kMaxTextUnits);
}

TEST(LogFormat, NullStringArgumentsPrintNull) {
    EXPECT_EQ(Format(u"[%s]", static_cast<const char16_t*>(nullptr)), "[(null)]");
    EXPECT_EQ(Format(u"[%hs]", static_cast<const char*>(nullptr)), "[(null)]");
}

TEST(LogFormat, IntegersFollowPrintf) {
    EXPECT_EQ(Format(u"%d %i %u %x %X", -5, 42, 3000000000u, 255, 255), "-5 42 3000000000 ff FF");
    EXPECT_EQ(Format(u"[%05d|%-4d|%+d|% d|%#x|%.3d]", 42, 7, 3, 9, 26, 5), "[00042|7   |+3| 9|0x1a|005]");
    EXPECT_EQ(Format(u"%lld %I64d %hd", -1234567890123LL, 9876543210LL, 70000), "-1234567890123 9876543210 4464");
    EXPECT_EQ(Format(u"%zu", std::size_t(123)), "123");
}

TEST(LogFormat, CharactersPointersAndPercent) {
    EXPECT_EQ(Format(u"%c%c|%hc|100%%", u'\u00e9', u'z', 'q'), "\xC3\xA9z|q|100%");
    std::string pointer = Format(u"%p", reinterpret_cast<void*>(0xBEEF));
    EXPECT_EQ(pointer.size(), sizeof(void*) * 2);
    EXPECT_EQ(pointer.substr(pointer.size() - 4), "BEEF");
}

TEST(LogFormat, PercentNIsNeverWrittenThrough) {
    int target = 77;
    EXPECT_EQ(Format(u"ab%ncd%d", &target, 5), "abcd5");
    EXPECT_EQ(target, 77);
}

TEST(LogFormat, OverLongResultsAreCutNotOverflowed) {
    std::u16string huge(10000, u'x');
    EXPECT_EQ(tracekit::kMaxTextUnits, Format(u"%s%s", huge.c_str(), huge.c_str()).size());
    EXPECT_EQ(tracekit::kMaxTextUnits, Format(u"%999999d", 1).size());
    EXPECT_EQ(Format(u"%.999999d", 1).size(), tracekit::kMaxTextUnits);
}

TEST(LogFormat, CutNeverSplitsASurrogatePair) {
    std::u16string text(tracekit::kMaxTextUnits - 1, u'x');
    text += u"\U0001F3B5";
    tracekit::CutToLimit(text);
    EXPECT_EQ(text.size(), tracekit::kMaxTextUnits - 1);
}

TEST(LogFormat, OddFormatsStayHarmless) {
    EXPECT_EQ(Format(u"50%"), "50%");
    EXPECT_EQ(Format(u"%q and %y"), "%q and %y");
    EXPECT_EQ(Format(nullptr), "");
}

}  // namespace
