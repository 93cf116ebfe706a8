#include "Main.h"

#include "navigator_test_support.h"
#include "product_data.h"
#include "framework/fonts.h"
#include "platform/registry_store.h"
#include "ufrmDownLoad.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <filesystem>
#include <memory>

namespace quellory::navigator {
namespace {

using testing_support::NavigatorTest;
using testing_support::W;

QSize SizeOf(const framework::TPicture& picture) {
    return QSize(picture.Width(), picture.Height());
}

class MainWindow : public NavigatorTest {
protected:
    static bool IsAmber(const TRzLabel* label) {
        return !label->Transparent() && framework::ToQColor(label->Color()) == QColor(255, 198, 0);
    }
};

TEST_F(MainWindow, BuildsTheDesignedLayout) {
    const auto form = CreateMainWindow();
    EXPECT_EQ(W(form)->size(), QSize(899, 540));
    EXPECT_TRUE(W(form)->windowFlags() & Qt::FramelessWindowHint);
    const QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(W(form)->pos(), desktop.center() - QPoint(449, 270));
    ASSERT_EQ(form->Entries.size(), 48u);
    for (const CatalogueEntry& product : kCatalogue) {
        const TRzLabel* entry = form->Entry(product.id);
        ASSERT_NE(entry, nullptr) << product.id;
        EXPECT_EQ(W(entry)->pos(), QPoint(ColumnLeft(product.group), product.top)) << product.id;
        EXPECT_EQ(W(entry)->height(), 13) << product.id;
        EXPECT_EQ(entry->Caption(), product.displayName);
        EXPECT_TRUE(entry->Transparent());
        EXPECT_EQ(W(entry)->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(W(entry)->font().pixelSize(), 11);
        EXPECT_EQ(W(entry)->cursor().shape(), Qt::PointingHandCursor);
        if (product.id != 125) {
            EXPECT_EQ(W(entry)->width(), W(entry)->sizeHint().width()) << product.id;
        }
    }
    EXPECT_EQ(W(form->Entry(125))->width(), 126);
    EXPECT_EQ(W(form->Entry(143))->y(), 333);

    const struct {
        const framework::TControl* control;
        QRect geometry;
    } fixed[] = {
        {form->lblDVDhomepage, {22, 113, 167, 57}},   {form->lblVideohomepage, {197, 114, 157, 56}},
        {form->lblSuiteHomepage, {364, 114, 164, 54}}, {form->lblAudiohomepage, {534, 113, 163, 57}},
        {form->lblMachomepage, {705, 114, 161, 54}},   {form->RzURLLabel4, {426, 80, 122, 16}},
        {form->Label1, {623, 88, 144, 13}},            {form->RzURLLabel1, {768, 87, 100, 13}},
        {form->RzURLLabel2, {639, 490, 59, 14}},       {form->Image1, {701, 489, 10, 24}},
        {form->RzURLLabel3, {717, 490, 82, 14}},       {form->Image2, {804, 489, 9, 25}},
        {form->lblSupport, {819, 490, 44, 14}},        {form->btnMin, {811, 6, 27, 16}},
        {form->btnClose, {843, 6, 27, 16}},
    };
    for (const auto& f : fixed) EXPECT_EQ(W(f.control)->geometry(), f.geometry) << W(f.control)->metaObject()->className();
    EXPECT_EQ(form->Label1->Caption(), "More information, please visit ");
    EXPECT_EQ(form->RzURLLabel1->Caption(), "Quellory Homepage");
    EXPECT_TRUE(W(form->RzURLLabel1)->font().underline());
    EXPECT_EQ(form->RzURLLabel2->Caption(), "Homepage");
    EXPECT_EQ(form->lblSupport->Caption(), "Support");
    EXPECT_EQ(SizeOf(form->Image1->Picture()), QSize(8, 21));
}

TEST_F(MainWindow, StartsWithTheSkinShapeAndSkinnedButtons) {
    const auto form = CreateMainWindow();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    ASSERT_NE(form->Skin(), nullptr);
    EXPECT_EQ(form->Skin()->Width(), 899);
    const QRegion shape = W(form)->mask();
    EXPECT_TRUE(shape.contains(QPoint(449, 270)));
    EXPECT_TRUE(shape.contains(QPoint(449, 0)));
    for (QPoint corner : {QPoint(0, 0), QPoint(898, 0), QPoint(0, 539), QPoint(898, 539)}) {
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    }
    EXPECT_GE(shape.boundingRect().width(), 899);
    // Where a compositor ignores the mask, the cut-out pixels are see-through
    // rather than magenta.
    EXPECT_TRUE(W(form)->testAttribute(Qt::WA_TranslucentBackground));
    const QImage shown = W(form)->grab().toImage();
    for (QPoint corner : {QPoint(0, 0), QPoint(898, 0), QPoint(0, 539), QPoint(898, 539)}) {
        EXPECT_EQ(qAlpha(shown.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    EXPECT_EQ(qAlpha(shown.pixel(300, 60)), 255);
    // The up picture of the skin, not the plain one stored with the design.
    EXPECT_FALSE(form->btnClose->Bitmaps().Hot.Empty());
    EXPECT_FALSE(form->btnMin->Bitmaps().Disabled.Empty());
}

TEST_F(MainWindow, MarksTheProductsWhoseRegisteredProgramExists) {
    const std::string program = ExistingProgram("product");
    RegisterProduct("113", program);                          // installed
    RegisterProduct("0114", program);                         // leading zero: another id
    RegisterProduct("115", program + "-missing");             // path to nothing
    RegisterProduct("116", std::filesystem::path(program).parent_path().string());  // a folder
    WriteRegistryFile("20-more.reg",
                      "Windows Registry Editor Version 5.00\n"
                      "[hkey_local_machine\\software\\QUELLORY\\123]\n\"exepath\"=\"" + program + "\"\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\124]\n\"ExePath\"=dword:00000001\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\125]\n\"Other\"=\"" + program + "\"\n");
    WriteRegistryFile("30-broken.reg", "Windows Registry Editor Version 5.00\n"
                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\126]\n\"ExePath\"=\"" +
                                           program + "\n");
    const auto form = CreateMainWindow();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();

    for (int id : {113, 123}) {
        const TRzLabel* entry = form->Entry(id);
        EXPECT_EQ(entry->Hint(), program) << id;
        EXPECT_FALSE(entry->ShowHint()) << id;
        EXPECT_TRUE(W(entry)->toolTip().isEmpty()) << id;
    }
    for (int id : {114, 115, 116, 124, 125, 126, 127}) {
        EXPECT_TRUE(form->Entry(id)->Hint().empty()) << id;
        EXPECT_TRUE(form->Entry(id)->ShowHint()) << id;
    }
    const auto marks = form->InstalledMarks();
    ASSERT_EQ(marks.size(), 2u);
    const TRzLabel* dvd = form->Entry(113);
    EXPECT_EQ(W(marks[0])->geometry(), QRect(W(dvd)->x() - 12, W(dvd)->y() + 3, 10, 8));
    EXPECT_TRUE(marks[0]->Transparent());
    EXPECT_TRUE(W(marks[0])->isVisible());
}

TEST_F(MainWindow, SubkeyZeroMarksEveryLabelWithIdZero) {
    RegisterProduct("0", ExistingProgram("zero"));
    const auto form = CreateMainWindow();
    // Five header areas and five web links carry id 0; the static text is no
    // TRzLabel and the catalogue entries have ids of their own.
    EXPECT_EQ(form->InstalledMarks().size(), 10u);
    EXPECT_FALSE(form->lblDVDhomepage->Hint().empty());
    EXPECT_FALSE(form->lblSupport->Hint().empty());
    EXPECT_TRUE(form->Entry(113)->Hint().empty());
}

TEST_F(MainWindow, AMissingSkinIsReportedOnceAndTheWindowStillOpens) {
    RegisterProduct("113", ExistingProgram("product"));
    RemoveFromProgramFolder("NaviSkin/Main.png");
    const auto form = CreateMainWindow();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Main.png")) << errors_[0].toStdString();
    EXPECT_EQ(form->Skin(), nullptr);
    EXPECT_TRUE(W(form)->mask().isEmpty());
    // The rest of the creation was skipped: no scan, design pictures only.
    EXPECT_TRUE(form->InstalledMarks().empty());
    EXPECT_TRUE(form->btnClose->Bitmaps().Hot.Empty());
    // The white catalogue captions stay readable on what is painted instead.
    const QImage shown = W(form)->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_LT(qGray(shown.pixel(450, 20)), 128);
}

TEST_F(MainWindow, AMissingMarkPictureStopsTheScanAtTheFirstInstalledProduct) {
    const std::string program = ExistingProgram("product");
    RegisterProduct("113", program);
    RegisterProduct("123", program);
    RemoveFromProgramFolder("NaviSkin/Mark.bmp");
    const auto form = CreateMainWindow();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Mark.bmp"));
    EXPECT_TRUE(form->InstalledMarks().empty());
    EXPECT_TRUE(form->Entry(113)->Hint().empty());
    EXPECT_TRUE(form->Entry(123)->Hint().empty());
    EXPECT_TRUE(form->btnClose->Bitmaps().Hot.Empty());
}

TEST_F(MainWindow, AMissingButtonPictureKeepsThoseLoadedBeforeIt) {
    RemoveFromProgramFolder("NaviSkin/Buttons/Close_down.BMP");
    const auto form = CreateMainWindow();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Close_down.BMP"));
    EXPECT_FALSE(form->btnClose->Bitmaps().Hot.Empty());
    EXPECT_TRUE(form->btnClose->Bitmaps().Down.Empty());
    EXPECT_TRUE(form->btnMin->Bitmaps().Hot.Empty());
}

TEST_F(MainWindow, HoveringAnEntryShowsAmberAndLeavingRestoresTheSkin) {
    const auto form = CreateMainWindow();
    TRzLabel* entry = form->Entry(227);
    QTest::mouseMove(W(form.get()), QPoint(450, 500));
    QTest::mouseMove(W(entry), QPoint(3, 5));
    EXPECT_TRUE(IsAmber(entry));
    QTest::mouseMove(W(form.get()), QPoint(450, 500));
    EXPECT_TRUE(entry->Transparent());

    QTest::mouseMove(W(form->lblVideohomepage), QPoint(10, 10));
    EXPECT_TRUE(form->lblVideohomepage->Transparent());
    QTest::mouseMove(W(form->lblSupport), QPoint(3, 3));
    EXPECT_TRUE(form->lblSupport->Transparent());

    // Only TRzLabel senders change: not the static text, not a button.
    for (framework::TObject* other : std::initializer_list<framework::TObject*>{form->Label1, form->btnClose}) {
        form->ChangeMacColorExecute(other);
    }
    EXPECT_TRUE(form->Label1->Transparent());
    form->Label1->SetTransparent(false);
    form->KeepBackColorExecute(form->Label1);
    EXPECT_FALSE(form->Label1->Transparent());
}

TEST_F(MainWindow, LinksHaveTheirDesignedFontsAndColours) {
    const auto form = CreateMainWindow();
    const QColor highlight = QGuiApplication::palette().color(QPalette::Light);
    const QColor buttonText = QGuiApplication::palette().color(QPalette::ButtonText);
    const struct {
        TRzURLLabel* link;
        int pixels;
        bool bold, underline;
        QColor unvisited, visited;
    } links[] = {
        {form->RzURLLabel4, 13, true, false, highlight, highlight},
        {form->RzURLLabel1, 11, false, true, QColor(0, 255, 255), QColor(255, 0, 0)},
        {form->RzURLLabel2, 12, false, false, buttonText, Qt::black},
        {form->RzURLLabel3, 12, false, false, Qt::black, Qt::black},
        {form->lblSupport, 12, false, false, Qt::black, Qt::black},
    };
    for (const auto& l : links) {
        EXPECT_EQ(W(l.link)->font().pixelSize(), l.pixels) << W(l.link)->x();
        EXPECT_EQ(W(l.link)->font().bold(), l.bold) << W(l.link)->x();
        EXPECT_EQ(W(l.link)->font().underline(), l.underline) << W(l.link)->x();
        EXPECT_TRUE(l.link->Transparent()) << W(l.link)->x();
        EXPECT_EQ(W(l.link)->palette().color(QPalette::WindowText), l.unvisited) << W(l.link)->x();
        QTest::mouseClick(W(l.link), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(W(l.link)->palette().color(QPalette::WindowText), l.visited) << W(l.link)->x();
    }
    EXPECT_EQ(W(form->Label1)->font().pixelSize(), 11);
    EXPECT_EQ(W(form->Label1)->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_TRUE(form->Label1->Transparent());
}

TEST_F(MainWindow, HeaderAreasAndLinksOpenTheirAddresses) {
    const auto form = CreateMainWindow();
    const struct {
        framework::TControl* control;
        std::string_view url;
    } cases[] = {
        {form->lblDVDhomepage, DvdCategoryUrl},     {form->lblVideohomepage, VideoCategoryUrl},
        {form->lblSuiteHomepage, SuiteCategoryUrl}, {form->lblAudiohomepage, VideoCategoryUrl},
        {form->lblMachomepage, MacSiteUrl},         {form->RzURLLabel4, PartnerSiteUrl},
        {form->RzURLLabel1, HomePageUrl},           {form->RzURLLabel2, HomePageUrl},
        {form->RzURLLabel3, MacSiteUrl},            {form->lblSupport, SupportPageUrl},
    };
    for (const auto& c : cases) {
        urls_.opened.clear();
        QTest::mouseClick(W(c.control), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(urls_.opened, QStringList{QString::fromUtf8(c.url.data(), c.url.size())});
    }
    EXPECT_TRUE(form->RzURLLabel1->Visited());
    EXPECT_EQ(W(form->RzURLLabel1)->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(MainWindow, DragsFromTheBackgroundWithAnyButtonButNotFromAControl) {
    const auto form = CreateMainWindow();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        const QPoint before = W(form)->pos();
        // (300, 60) is bare background in the title band.
        QTest::mousePress(W(form.get()), button, {}, QPoint(300, 60));
        QTest::mouseMove(W(form.get()), QPoint(330, 80));
        QTest::mouseRelease(W(form.get()), button, {}, QPoint(300, 60));
        EXPECT_EQ(W(form)->pos(), before + QPoint(30, 20)) << button;
        QTest::mouseMove(W(form.get()), QPoint(320, 70));
        EXPECT_EQ(W(form)->pos(), before + QPoint(30, 20)) << "follows after release";
    }
    // Presses on controls belong to them, whichever button: an entry, a
    // bitmap button (which itself reacts only to the left one), a picture.
    const QPoint before = W(form)->pos();
    for (framework::TControl* control : std::initializer_list<framework::TControl*>{form->Entry(113), form->btnClose, form->Image1}) {
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            QTest::mousePress(W(control), button, {}, QPoint(3, 3));
            QTest::mouseMove(W(control), QPoint(40, 30));
            QTest::mouseRelease(W(control), button, {}, QPoint(40, 30));
            EXPECT_EQ(W(form)->pos(), before) << W(control)->metaObject()->className() << " " << button;
        }
    }
    EXPECT_TRUE(W(form)->isVisible());
}

TEST_F(MainWindow, CloseAndMinimiseButtons) {
    const auto form = CreateMainWindow();
    QTest::mouseClick(W(form->btnMin), Qt::LeftButton);
    EXPECT_TRUE(W(form)->isMinimized());
    W(form)->showNormal();
    QTest::mouseClick(W(form->btnClose), Qt::LeftButton);
    EXPECT_FALSE(W(form)->isVisible());
}

// Without the Tahoma-metric face the fallback is wider; every caption in a
// box of fixed size still shows whole, in a smaller font where need be.
class WithoutTheDesignFace : public NavigatorTest {
protected:
    void SetUp() override {
        NavigatorTest::SetUp();
        framework::RegisterDesignFonts("/nonexistent/");
    }
    void TearDown() override {
        framework::RegisterDesignFonts();
        NavigatorTest::TearDown();
    }

    static void ExpectEveryCaptionFits(const framework::TForm& window) {
        for (int i = 0; i < window.ComponentCount(); ++i) {
            const auto* label = dynamic_cast<const TLabel*>(window.Components(i));
            if (label == nullptr) continue;
            if (label->AutoSize() || label->Caption().empty()) continue;
            const int flags = static_cast<int>(W(label)->alignment()) | (W(label)->wordWrap() ? Qt::TextWordWrap : 0);
            const QRect needed = QFontMetrics(W(label)->font()).boundingRect(W(label)->contentsRect(), flags, QString::fromStdString(label->Caption()));
            EXPECT_LE(needed.width(), W(label)->width()) << label->Caption();
            EXPECT_LE(needed.height(), W(label)->height()) << label->Caption();
            EXPECT_GE(W(label)->font().pixelSize(), framework::kSmallestCaptionPixels);
        }
        for (int i = 0; i < window.ComponentCount(); ++i) {
            const auto* button = dynamic_cast<const TRzBmpButton*>(window.Components(i));
            if (button == nullptr) continue;
            if (button->Caption().empty()) continue;
            const QRect needed = QFontMetrics(W(button)->font()).boundingRect(W(button)->rect(), Qt::AlignCenter, QString::fromStdString(button->Caption()));
            EXPECT_LE(needed.width(), W(button)->width()) << button->Caption();
            EXPECT_GE(W(button)->font().pixelSize(), framework::kSmallestCaptionPixels);
        }
    }
};

TEST_F(WithoutTheDesignFace, CaptionsShrinkToFitTheirBoxes) {
    ASSERT_FALSE(framework::DesignFaceInUse());
    const auto form = CreateMainWindow();
    ExpectEveryCaptionFits(*form);
    // A visited link changes its colour, not its fitted size.
    for (TRzURLLabel* link : {form->RzURLLabel2, form->RzURLLabel3, form->lblSupport}) {
        QTest::mouseClick(W(link), Qt::LeftButton, {}, QPoint(3, 3));
    }
    ExpectEveryCaptionFits(*form);
    TfrmALoadDown prompt(nullptr, 113);
    ExpectEveryCaptionFits(prompt);
    // The wrapping text was cut to "Product has not been" in the design size.
    EXPECT_LT(W(prompt.Label1)->font().pixelSize(), 13);
    // Auto-sized entries keep the design size and grow instead.
    EXPECT_EQ(W(form->Entry(113))->font().pixelSize(), 11);
}

// What a window does when its screen's scale changes (on Windows, a move to
// a monitor of another DPI): every picture loaded from the skin is loaded
// again at the new scale, and the window keeps its design size and shape.
TEST_F(NavigatorTest, AChangeOfScaleLoadsTheSkinAndButtonPicturesAgain) {
    RegisterProduct("113", ExistingProgram("product"));
    const auto form = CreateMainWindow();
    ASSERT_EQ(form->InstalledMarks().size(), 1u);
    const QRegion shape = W(form)->mask();
    const auto expectScale = [&](int scale, const char* when) {
        EXPECT_EQ(SizeOf(form->ShownSkin()), QSize(899, 540) * scale) << when;
        EXPECT_EQ(form->ShownSkin().Scale(), scale) << when;
        EXPECT_EQ(SizeOf(form->btnClose->Bitmaps().Down), QSize(27, 16) * scale) << when;
        EXPECT_EQ(SizeOf(form->btnMin->Bitmaps().Disabled), QSize(27, 16) * scale) << when;
        EXPECT_EQ(SizeOf(form->InstalledMarks()[0]->Picture()), QSize(10, 8) * scale) << when;
        EXPECT_EQ(W(form)->size(), QSize(899, 540)) << when;
        EXPECT_EQ(W(form)->mask(), shape) << when;
    };
    expectScale(1, "at first");
    form->ScaleChanged(2);
    expectScale(2, "at twice the size");
    form->ScaleChanged(1);
    expectScale(1, "back at the design size");
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

// Run with QT_SCALE_FACTOR=2 (a CTest entry of its own); skipped at 1.
class HighDensityScreen : public NavigatorTest {
protected:
    void SetUp() override {
        if (qApp->devicePixelRatio() <= 1.0) GTEST_SKIP() << "needs a screen with a device pixel ratio above 1";
        NavigatorTest::SetUp();
    }
};

TEST_F(HighDensityScreen, UsesTheDoubleSizePicturesWithTheShapeOfTheDesignSize) {
    RegisterProduct("113", ExistingProgram("product"));
    const auto form = CreateMainWindow();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_EQ(W(form)->size(), QSize(899, 540));
    EXPECT_EQ(SizeOf(form->ShownSkin()), QSize(1798, 1080));
    EXPECT_EQ(form->ShownSkin().Scale(), 2.0);
    EXPECT_EQ(form->Skin()->Width(), 899);
    const QRegion shape = W(form)->mask();
    EXPECT_TRUE(shape.contains(QPoint(449, 270)));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));
    EXPECT_EQ(shape.boundingRect(), QRect(0, 0, 899, 540));
    EXPECT_EQ(form->btnClose->Bitmaps().Hot.Scale(), 2.0);
    ASSERT_EQ(form->InstalledMarks().size(), 1u);
    EXPECT_EQ(SizeOf(form->InstalledMarks()[0]->Picture()), QSize(20, 16));

    // What is painted is the double-size picture, pixel for pixel.
    const QImage painted = W(form)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage doubleSize = QImage(QString::fromStdString(InProgramFolder("NaviSkin/Main@2x.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(painted.size(), doubleSize.size());
    for (QPoint at : {QPoint(601, 121), QPoint(361, 601), QPoint(900, 1061)}) {
        EXPECT_EQ(painted.pixel(at), doubleSize.pixel(at)) << at.x() << "," << at.y();
    }
    TfrmALoadDown prompt(nullptr, 113);
    EXPECT_EQ(SizeOf(prompt.ShownSkin()), QSize(654, 308));
    EXPECT_EQ(SizeOf(prompt.BtnMore->Bitmaps().Up), QSize(154, 56));
}

TEST_F(HighDensityScreen, ASkinWithoutDoubleSizePicturesWorksAsBefore) {
    for (const auto& file : std::filesystem::recursive_directory_iterator(InProgramFolder("NaviSkin"))) {
        if (file.path().filename().string().find("@2x") != std::string::npos) std::filesystem::remove(file.path());
    }
    WriteToProgramFolder("NaviSkin/Download@2x.png", "not a picture");
    const auto form = CreateMainWindow();
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
    EXPECT_EQ(SizeOf(form->ShownSkin()), QSize(899, 540));
    EXPECT_EQ(SizeOf(form->btnClose->Bitmaps().Hot), QSize(27, 16));
    TfrmALoadDown prompt(nullptr, 113);
    EXPECT_EQ(SizeOf(prompt.ShownSkin()), QSize(327, 154));
    EXPECT_TRUE(errors_.isEmpty());
}

TEST(RegistryHelpers, NeverRaiseAndGiveEmptyResults) {
    platform::RegistryStore store;
    ASSERT_TRUE(store.Merge("Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\SoftWare\\Quellory\\7]\n"
                            "\"ExePath\"=\"/x\"\n\"Size\"=dword:1\n"));
    std::vector<std::string> names;
    EXPECT_TRUE(GetSubKeyNames(store, "software\\quellory", &names));
    EXPECT_EQ(names, std::vector<std::string>{"7"});
    EXPECT_FALSE(GetSubKeyNames(store, "software\\quellory", nullptr));
    EXPECT_FALSE(GetSubKeyNames(store, "software\\missing", &names));
    EXPECT_EQ(ReadRegString(store, "SoftWare\\Quellory\\7", "ExePath"), "/x");
    EXPECT_EQ(ReadRegString(store, "SoftWare\\Quellory\\7", "Size"), "");
    EXPECT_EQ(ReadRegString(store, "SoftWare\\Quellory\\7", "Missing"), "");
    EXPECT_EQ(ReadRegString(store, "SoftWare\\Quellory\\8", "ExePath"), "");
}

}  // namespace
}  // namespace quellory::navigator
