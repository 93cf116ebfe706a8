#include "utf16.h"

#include <gtest/gtest.h>

using quellory::Utf16ToUtf8;
using quellory::Utf8ToUtf16;

TEST(Utf16, ToUtf8CoversEveryEncodingLength) {
    EXPECT_EQ(Utf16ToUtf8(u"a\u00e9\u20ac\U0001F3B5"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5");
    EXPECT_EQ(Utf16ToUtf8(static_cast<const char16_t*>(nullptr)), "");
}

TEST(Utf16, UnpairedSurrogatesBecomeQuestionMarks) {
    const char16_t lone_high[] = {u'x', 0xD83C, u'y', 0};
    const char16_t lone_low[] = {0xDFB5, 0};
    const char16_t high_at_end[] = {u'z', 0xD83C, 0};
    EXPECT_EQ(Utf16ToUtf8(lone_high), "x?y");
    EXPECT_EQ(Utf16ToUtf8(lone_low), "?");
    EXPECT_EQ(Utf16ToUtf8(high_at_end), "z?");
}

TEST(Utf16, FromUtf8RoundTripsAndReplacesMalformedBytes) {
    EXPECT_EQ(Utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5"), u"a\u00e9\u20ac\U0001F3B5");
    EXPECT_EQ(Utf8ToUtf16("\xFF" "a"), u"\uFFFDa");
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");      // overlong '/'
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // encoded surrogate
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");      // cut short
}

TEST(Utf16, WholeUtf8PrefixLeavesACutSequenceForLater) {
    struct Case {
        std::string_view bytes;
        std::size_t whole;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\xC3", 1},
        {"a\xC3\xA9", 3},
        {"a\xE2\x82", 1},
        {"\xF0\x9F\x8E", 0},
        {"\xF0\x9F\x8E\xB5", 4},
        {"\x80\x80\x80\x80", 4},  // stray continuation bytes wait for nothing
    };
    for (const Case& c : cases) EXPECT_EQ(quellory::WholeUtf8Prefix(c.bytes), c.whole) << c.bytes;
}

TEST(Utf16, PathsTakeTheirNameAsUtf8) {
    EXPECT_EQ(quellory::PathFromUtf8("\xC4\x81\xE6\x9D\xB1.avi").u16string(), u"\u0101\u6771.avi");
}

TEST(Utf16, TextFileBytesDecodeByTheirByteOrderMark) {
    EXPECT_EQ(quellory::DecodeTextBytes(std::string_view("\xFF\xFE" "A\0\xE9\0", 6)), "A\xC3\xA9");
    EXPECT_EQ(quellory::DecodeTextBytes("\xEF\xBB\xBFplain"), "plain");
    EXPECT_EQ(quellory::DecodeTextBytes("no mark"), "no mark");
}
