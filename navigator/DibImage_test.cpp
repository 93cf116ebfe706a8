#include "DibImage.h"

#include "framework/picture_file.h"
#include "framework/qt_bridge.h"
#include "program_folder.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

using quellory::navigator::BuildRegion;
using quellory::navigator::RowBytes;
using quellory::navigator::TDibImage;

namespace {

// A 24-bit picture from rows of letters, top row first: 'm' is magenta,
// 'n' is blue 255, green 1, red 255 (nearly magenta), anything else grey.
void Paint(TDibImage& image, const std::vector<std::string>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    image.SetSize(width, height, 24);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image.Bits() + (height - 1 - y) * image.BytesPerLine();
        for (int x = 0; x < width; ++x) {
            const char c = rows[y][x];
            std::uint8_t* pixel = row + 3 * x;
            if (c == 'm' || c == 'n') {
                pixel[0] = 255;
                pixel[1] = c == 'm' ? 0 : 1;
                pixel[2] = 255;
            } else {
                std::memset(pixel, 90, 3);
            }
        }
    }
}

QRegion RegionOf(const std::vector<std::string>& rows) {
    TDibImage image;
    Paint(image, rows);
    return quellory::framework::ToQRegion(BuildRegion(image.Header(), image.Bits(), image.BytesPerLine()));
}

bool SameArea(const QRegion& a, const QRegion& b) {
    return a.xored(b).isEmpty();
}

TEST(RowBytes, PadsRowsToFourBytes) {
    EXPECT_EQ(RowBytes(899, 24), 2700);
    EXPECT_EQ(RowBytes(327, 24), 984);
    EXPECT_EQ(RowBytes(1, 24), 4);
    EXPECT_EQ(RowBytes(1, 1), 4);
    EXPECT_EQ(RowBytes(33, 1), 8);
    EXPECT_EQ(RowBytes(0, 24), 0);
}

TEST(BuildRegion, TakesPerRowTheRunFromTheFirstOpaquePixelToTheFirstKeyAfterIt) {
    const QRegion region = RegionOf({
        "mmmmmmmm",  // all magenta: a gap
        "oommmoom",  // opaque, magenta, opaque again: only the left run
        "mmmooooo",  // opaque to the end: the run reaches the right edge
        "onoooooo",  // nearly magenta is opaque
        "oooooooo",
    });
    QRegion expected;
    expected += QRect(0, 1, 2, 1);
    expected += QRect(3, 2, 5, 1);
    expected += QRect(0, 3, 8, 1);
    expected += QRect(0, 4, 8, 1);
    EXPECT_TRUE(SameArea(region, expected));
    EXPECT_FALSE(region.contains(QPoint(5, 1)));
    EXPECT_FALSE(region.contains(QPoint(4, 0)));
}

TEST(BuildRegion, EmptyOrAllKeyPicturesGiveNoShape) {
    EXPECT_TRUE(RegionOf({"mm", "mm"}).isEmpty());
    EXPECT_TRUE(BuildRegion(nullptr, nullptr, 0).empty());
}

TEST(BuildRegion, ReadsRowsOfPaddedOddWidths) {
    // 5 pixels give 15 bytes, padded to 16: a wrong stride would shift rows.
    const QRegion region = RegionOf({"mmmmo", "ommmm", "mmomm"});
    QRegion expected;
    expected += QRect(4, 0, 1, 1);
    expected += QRect(0, 1, 1, 1);
    expected += QRect(2, 2, 1, 1);
    EXPECT_TRUE(SameArea(region, expected));
}

TEST(TDibImage, SetSizeFillsTheHeaderAndZeroesThePixels) {
    TDibImage image;
    EXPECT_EQ(image.Header(), nullptr);
    EXPECT_EQ(image.Bits(), nullptr);
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.BytesPerLine(), 0);
    EXPECT_EQ(image.SizeImage(), 0u);

    ASSERT_TRUE(image.SetSize(899, 540, 24));
    const auto* header = image.Header();
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 899);
    EXPECT_EQ(header->biHeight, 540);
    EXPECT_EQ(header->biPlanes, 1);
    EXPECT_EQ(header->biBitCount, 24);
    EXPECT_EQ(header->biCompression, 0u);
    EXPECT_EQ(header->biSizeImage, 2700u * 540u);
    EXPECT_EQ(image.BytesPerLine(), 2700);
    // The buffer runs 1024 bytes past the rows, all zero.
    const std::uint8_t* bits = image.Bits();
    for (std::uint32_t i = 0; i < image.SizeImage() + 1024; i += 97) ASSERT_EQ(bits[i], 0) << i;
    EXPECT_EQ(bits[image.SizeImage() + 1023], 0);
}

TEST(TDibImage, SetSizeKeepsPixelsOnlyForTheSameSizeAndDepth) {
    TDibImage image;
    image.SetSize(4, 3, 24);
    image.Bits()[5] = 77;
    image.SetSize(4, 3, 24);
    EXPECT_EQ(image.Bits()[5], 77);

    const struct {
        int width, height, bits;
    } changes[] = {{5, 3, 24}, {4, 2, 24}, {4, 3, 32}};
    for (const auto& c : changes) {
        image.SetSize(4, 3, 24);
        image.Bits()[5] = 77;
        image.SetSize(c.width, c.height, c.bits);
        EXPECT_EQ(image.Bits()[5], 0) << c.width << "x" << c.height << "x" << c.bits;
    }
}

TEST(TDibImage, PaletteDepthsGetRoomForTheirPalette) {
    TDibImage image;
    image.SetSize(3, 2, 8);
    auto* palette = reinterpret_cast<std::uint8_t*>(image.Header() + 1);
    palette[4 * 255 + 3] = 1;  // the last entry's last byte is inside the block
    EXPECT_EQ(image.BytesPerLine(), 4);
    image.Clear();
    EXPECT_EQ(image.Header(), nullptr);
    EXPECT_EQ(image.BytesPerLine(), 0);
}

TEST(TDibImage, DrawOnAnEmptyImageDrawsNothing) {
    QImage canvas(4, 4, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    quellory::framework::CanvasPeer peer{painter};
    quellory::framework::TCanvas onCanvas(peer);
    TDibImage image;
    EXPECT_FALSE(image.Draw(onCanvas, 0, 0, -1, -1, 0, 0));
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 0), QColor(Qt::white).rgb());
}

TEST(TDibImage, DrawCountsSourceRowsFromTheTop) {
    TDibImage image;
    Paint(image, {"oo", "mm", "oo"});  // top row grey, middle magenta, bottom grey
    QImage canvas(2, 3, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    quellory::framework::CanvasPeer peer{painter};
    quellory::framework::TCanvas onCanvas(peer);
    EXPECT_TRUE(image.Draw(onCanvas, 0, 0, -1, -1, 0, 0));
    // Only the middle row, drawn at the top.
    EXPECT_TRUE(image.Draw(onCanvas, 0, 2, 2, 1, 0, 1));
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(90, 90, 90));
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 0, 255));
    EXPECT_EQ(canvas.pixel(1, 2), qRgb(255, 0, 255));
}

// The skin loading of a window, on pictures written for the test.
class SkinLoading : public testing::Test {
protected:
    class Window : public quellory::navigator::TSkinnedForm {
    public:
        Window() : TSkinnedForm(nullptr, quellory::framework::TSize{4, 3}, "TSkinTest") {}
        using TSkinnedForm::LoadSkin;
    };
    void SetUp() override { quellory::navigator::SetProgramFolder(dir_.path().toStdString()); }
    QTemporaryDir dir_;
};

TEST_F(SkinLoading, StoresRowsBottomUpAsBlueGreenRedAndShapesTheWindow) {
    // A palette picture: not truecolour, converted on loading.
    QImage picture(4, 3, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(255, 0, 255), qRgb(10, 20, 30), qRgb(200, 100, 50)});
    const int rows[3][4] = {{0, 1, 1, 0}, {0, 0, 0, 0}, {2, 2, 0, 2}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) picture.setPixel(x, y, rows[y][x]);
    }
    ASSERT_TRUE(picture.save(dir_.filePath("skin.png"), "PNG"));

    Window window;
    window.LoadSkin("skin.png");
    const TDibImage* skin = window.Skin();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->BitCount(), 24);
    // The top row of the picture is the last row in memory.
    const std::uint8_t* top = skin->Bits() + 2 * skin->BytesPerLine();
    EXPECT_EQ(top[3], 30);
    EXPECT_EQ(top[4], 20);
    EXPECT_EQ(top[5], 10);
    EXPECT_EQ(skin->Bits()[0], 50);  // bottom-left pixel, blue first
    QRegion expected;
    expected += QRect(1, 0, 2, 1);
    expected += QRect(0, 2, 2, 1);
    EXPECT_TRUE(SameArea(quellory::framework::Widget(&window)->mask(), expected));
}

TEST_F(SkinLoading, ACorruptOrMissingPictureRaisesAndLeavesNoSkin) {
    std::ofstream(dir_.filePath("corrupt.png").toStdString()) << "\x89PNG but not really";
    for (const char* name : {"corrupt.png", "missing.png"}) {
        Window window;
        EXPECT_THROW(window.LoadSkin(name), quellory::framework::EPictureError) << name;
        EXPECT_EQ(window.Skin(), nullptr);
        EXPECT_TRUE(quellory::framework::Widget(&window)->mask().isEmpty());
        EXPECT_FALSE(quellory::framework::Widget(&window)->grab().isNull());  // paints without a skin
    }
}

}  // namespace
