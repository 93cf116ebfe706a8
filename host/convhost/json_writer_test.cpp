#include "json_writer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quellory::convhost {
namespace {

TEST(JsonString, EscapesWhatRfc8259AsksAndPassesUtf8Through) {
    struct Case {
        std::string text, json;
    };
    const Case cases[] = {
        {"", R"("")"},
        {"plain name.mp4", R"("plain name.mp4")"},
        {R"(say "hi" \ there)", R"("say \"hi\" \\ there")"},
        {std::string("nul\0end", 7), R"("nul\u0000end")"},
        {"tab\tnew\nline\r\x1f", R"("tab\u0009new\u000aline\u000d\u001f")"},
        {"\x7f is no control of JSON's", "\"\x7f is no control of JSON's\""},
        {"/slash/", R"("/slash/")"},
        {"caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x8E\xAC", "\"caf\xC3\xA9 \xE6\x9D\xB1 \xF0\x9F\x8E\xAC\""},
        // Not UTF-8: a Latin-1 byte, a lone continuation byte, a sequence cut
        // short, an overlong slash, an encoded surrogate, past U+10FFFF.
        {"caf\xE9.mp4", "\"caf\xEF\xBF\xBD.mp4\""},
        {"a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"cut \xE6\x9D", "\"cut \xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << testing::PrintToString(c.text);
}

TEST(JsonNumber, ShortestFormThatReadsBackAndNullForNonFinite) {
    EXPECT_EQ(JsonNumber(25), "25");
    EXPECT_EQ(JsonNumber(0), "0");
    EXPECT_EQ(JsonNumber(3.023), "3.023");
    EXPECT_EQ(JsonNumber(30000.0 / 1001), "29.97002997002997");
    EXPECT_EQ(JsonNumber(-1.5), "-1.5");
    EXPECT_EQ(JsonNumber(1e21), "1e+21");
    EXPECT_EQ(JsonNumber(std::nan("")), "null");
    EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
}

TEST(JsonObject, WritesOneLineWithNestedValuesInOrder) {
    JsonArray tracks;
    tracks.Raw(JsonObject().Integer("track", 1).StringOrNull("language", std::nullopt).Text());
    tracks.Raw(JsonObject().Integer("track", 2).StringOrNull("language", "fra").Text());
    std::string line = JsonObject()
                           .String("file", "a\nb")
                           .Boolean("ok", true)
                           .Boolean("interlaced", std::nullopt)
                           .Integer("size", 5000000000)
                           .Number("fps", 25.0)
                           .Number("duration", std::nullopt)
                           .Null("video")
                           .Raw("audio", tracks.Text())
                           .Raw("none", JsonArray().Text())
                           .Text();
    EXPECT_EQ(line, R"({"file":"a\u000ab","ok":true,"interlaced":null,"size":5000000000,"fps":25,"duration":null,)"
                    R"("video":null,"audio":[{"track":1,"language":null},{"track":2,"language":"fra"}],"none":[]})");
    EXPECT_EQ(JsonObject().Text(), "{}");
}

}  // namespace
}  // namespace quellory::convhost
