#include "yuv_to_rgb565.h"

#include <gtest/gtest.h>

#include <vector>

#include "test_support.h"

namespace quellory::rgbmovie {

#ifdef QUELLORY_HAVE_SIMDE
// The AVX-512 converter built on SIMDe's portable intrinsics.
void ConvertRowAvx512Emulated(const uint8_t* luma, const uint8_t* chroma1, const uint8_t* chroma2, uint16_t* out,
                              int count);
#endif

namespace {

std::vector<ConversionPath> PathsHere() {
    std::vector<ConversionPath> paths;
    for (ConversionPath path : {ConversionPath::kScalar, ConversionPath::kSse2, ConversionPath::kAvx2,
                                ConversionPath::kAvx512})
        if (ConversionPathRuns(path)) paths.push_back(path);
    return paths;
}

// The identity tests run once per SIMD row converter; a path this
// processor lacks is skipped and says so. Where SIMDe is installed, the
// AVX-512 converter's own lines also run built on its portable intrinsics.
struct SimdRow {
    const char* name;
    RowConverter row;
    bool runsHere;
};
void PrintTo(const SimdRow& row, std::ostream* out) { *out << row.name; }

std::vector<SimdRow> SimdRows() {
    std::vector<SimdRow> rows = {
        {"sse2", ConvertRowSse2, ConversionPathRuns(ConversionPath::kSse2)},
        {"avx2", ConvertRowAvx2, ConversionPathRuns(ConversionPath::kAvx2)},
        {"avx512bw", ConvertRowAvx512, ConversionPathRuns(ConversionPath::kAvx512)},
    };
#ifdef QUELLORY_HAVE_SIMDE
    // Its tail is the AVX2 converter's.
    rows.push_back({"avx512bw_on_simde", ConvertRowAvx512Emulated, ConversionPathRuns(ConversionPath::kAvx2)});
#endif
    return rows;
}

class SimdPath : public ::testing::TestWithParam<SimdRow> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere)
            GTEST_SKIP() << "this processor has no " << GetParam().name
                         << ": that path compiled but is not run here";
    }
};

TEST(YuvToRgb565, TwoByTwoFramesGiveTheKnownPixels) {
    struct Case {
        uint8_t y, c1, c2;
        uint16_t pixel;
    } cases[] = {{16, 128, 128, 0x0000}, {235, 128, 128, 0xFFFF}, {128, 128, 128, 0x8410},
                 {81, 90, 240, 0x001F},  {41, 240, 110, 0xF800},  {145, 54, 34, 0x07E0},
                 {0, 0, 0, 0x0440},      {255, 255, 255, 0xFBFF}};
    for (ConversionPath path : PathsHere())
        for (const Case& c : cases) {
            const uint8_t frame[6] = {c.y, c.y, c.y, c.y, c.c1, c.c2};
            uint16_t out[4] = {};
            ConvertYuvToRgb565(path, {frame, 2, frame + 4, frame + 5, 1},
                               reinterpret_cast<uint8_t*>(out), 4, 2, 2);
            for (uint16_t pixel : out)
                EXPECT_EQ(pixel, c.pixel) << ConversionPathName(path) << " Y=" << int(c.y)
                                          << " C1=" << int(c.c1) << " C2=" << int(c.c2);
        }
}

TEST(YuvToRgb565, ChromaRowsAdvanceAfterOddRows) {
    // Three rows of one pixel: rows 0 and 1 use chroma row 0, row 2 row 1.
    const uint8_t luma[3] = {128, 128, 128};
    const uint8_t c1[2] = {90, 240}, c2[2] = {240, 110};
    uint16_t out[3];
    ConvertYuvToRgb565({luma, 1, c1, c2, 1}, reinterpret_cast<uint8_t*>(out), 2, 1, 3);
    EXPECT_EQ(out[0], YuvToRgb565Pixel(128, 90, 240));
    EXPECT_EQ(out[1], out[0]);
    EXPECT_EQ(out[2], YuvToRgb565Pixel(128, 240, 110));
}

// Every (Y, C1, C2) triple: each chroma pair gets a row of all 256 luma
// values, which also covers a whole step of every path and its tail.
TEST_P(SimdPath, MatchesTheFormulaForEveryInput) {
    std::vector<uint8_t> luma(512), c1(256), c2(256);
    for (int j = 0; j < 512; ++j) luma[j] = uint8_t(j / 2);
    std::vector<uint16_t> expected(512), got(512);
    int mismatches = 0;
    for (int a = 0; a < 256 && mismatches < 5; ++a)
        for (int b = 0; b < 256 && mismatches < 5; ++b) {
            std::fill(c1.begin(), c1.end(), uint8_t(a));
            std::fill(c2.begin(), c2.end(), uint8_t(b));
            ConvertRowScalar(luma.data(), c1.data(), c2.data(), expected.data(), 512);
            ConvertYuvToRgb565(GetParam().row, {luma.data(), 512, c1.data(), c2.data(), 256},
                               reinterpret_cast<uint8_t*>(got.data()), 1024, 512, 1);
            if (got != expected) {
                ++mismatches;
                ADD_FAILURE() << "differs for C1=" << a << " C2=" << b;
            }
        }
}

// Widths that leave every kind of tail (past a 64-pixel step too), odd
// heights, unaligned output.
TEST_P(SimdPath, MatchesOnAnyShape) {
    for (int width = 1; width <= 200; width += 3)
        for (int height : {1, 2, 5}) {
            const auto picture = testing::TestPicture(width, height, width + height);
            const int cw = (width + 1) / 2, ch = (height + 1) / 2;
            const YuvPlanes planes{picture.data(), width, picture.data() + width * height,
                                   picture.data() + width * height + cw * ch, cw};
            std::vector<uint8_t> out(2 * std::size_t(width) * height + 1);
            ConvertYuvToRgb565(GetParam().row, planes, out.data() + 1, 2 * width, width, height);
            const auto expected = testing::ExpectedRgb565(picture, width, height);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 1)) << width << "x" << height;
        }
}

INSTANTIATE_TEST_SUITE_P(YuvToRgb565, SimdPath, ::testing::ValuesIn(SimdRows()),
                         [](const ::testing::TestParamInfo<SimdRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quellory::rgbmovie
