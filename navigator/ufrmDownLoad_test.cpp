#include "ufrmDownLoad.h"

#include "Main.h"
#include "navigator_test_support.h"
#include "platform/process.h"
#include "product_data.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

namespace quellory::navigator {
namespace {

using testing_support::NavigatorTest;
using testing_support::W;

const QString kHome = QString::fromUtf8(HomePageUrl.data(), HomePageUrl.size());

TfrmALoadDown* OpenPrompt() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* prompt = dynamic_cast<TfrmALoadDown*>(framework::FormOf(window)); prompt && W(prompt)->isVisible()) return prompt;
    }
    return nullptr;
}

class ProductClick : public NavigatorTest {
protected:
    // Clicks the entry; `whilePromptOpen` runs inside the prompt's modal loop
    // and must close the prompt.
    void ClickWithPrompt(TFrmMain& form, int id, const std::function<void(TfrmALoadDown*)>& whilePromptOpen) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TfrmALoadDown* prompt = OpenPrompt();
            ran = true;
            if (prompt == nullptr) return;
            whilePromptOpen(prompt);
            if (W(prompt)->isVisible()) W(prompt)->close();
        });
        QTest::mouseClick(W(form.Entry(id)), Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(ran);
    }
};

TEST_F(ProductClick, StartsAnInstalledProductAndKeepsTheLauncherDownAndInertUntilItEnds) {
    const std::string program = ExistingProgram("dvd-ripper");
    RegisterProduct("113", program);
    RegisterProduct("123", program);
    const auto form = CreateMainWindow();
    QTest::mouseClick(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    // The click has returned while the product runs.
    EXPECT_EQ(started_, std::vector<std::string>{program});
    EXPECT_TRUE(W(form)->isMinimized());
    EXPECT_FALSE(W(form)->isEnabled());
    EXPECT_EQ(OpenPrompt(), nullptr);

    // Restored by hand during the run, it paints, and clicks are dropped.
    W(form)->showNormal();
    EXPECT_FALSE(W(form)->grab().toImage().isNull());
    QTest::mouseClick(W(form->Entry(123)), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::keyClick(W(form.get()), Qt::Key_Q, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(started_.size(), 1u);
    EXPECT_TRUE(W(form)->isVisible());

    W(form)->showMinimized();
    EndProduct();
    EXPECT_FALSE(W(form)->isMinimized());
    EXPECT_TRUE(W(form)->isEnabled());
    EXPECT_TRUE(W(form)->isVisible());
    QTest::mouseClick(W(form->Entry(123)), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(started_.size(), 2u) << "the launcher answers again";
}

TEST_F(ProductClick, ADoubleClickStartsTheProductOnce) {
    const std::string program = ExistingProgram("dvd-ripper");
    RegisterProduct("113", program);
    const auto form = CreateMainWindow();
    // What a window system delivers: press, release, double click, release.
    QTest::mouseClick(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseDClick(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(started_, std::vector<std::string>{program});
}

TEST_F(ProductClick, AProductThatCannotStartIsReportedAndNotWaitedFor) {
    // Registered and present, but not executable.
    const std::string program = InProgramFolder("no-exec");
    std::ofstream(program) << "#!/bin/sh\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    RegisterProduct("113", program);
    const auto form = CreateMainWindow();
    ASSERT_EQ(form->InstalledMarks().size(), 1u);
    ProductLauncher().Start = platform::StartProcess;
    bool watched = false;
    ProductLauncher().Watch = [&](platform::ProcessHandle, std::function<void(int)>) {
        watched = true;
        return std::unique_ptr<platform::ProcessWatch>();
    };
    QTest::mouseClick(W(form->Entry(113)), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(watched);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains(QString::fromStdString(form->Entry(113)->Caption()))) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains(QString::fromStdString(program))) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains("Permission denied")) << errors_[0].toStdString();
    EXPECT_FALSE(W(form)->isMinimized());
    EXPECT_TRUE(W(form)->isEnabled());
    EXPECT_EQ(OpenPrompt(), nullptr);
}

TEST_F(ProductClick, RunsARealProductToItsEnd) {
    const std::string marker = InProgramFolder("ran");
    const std::string program = InProgramFolder("product.sh");
    std::ofstream(program) << "#!/bin/sh\nsleep 0.2\necho $# > '" << marker << "'\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    RegisterProduct("123", program);
    const auto form = CreateMainWindow();
    ProductLauncher() = {platform::StartProcess, platform::WatchProcess};
    QTest::mouseClick(W(form->Entry(123)), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(W(form)->isMinimized());
    EXPECT_TRUE(QTest::qWaitFor([&] { return W(form)->isEnabled(); }, 10000));
    EXPECT_FALSE(W(form)->isMinimized());
    // The product got no arguments.
    std::ifstream in(marker);
    std::string arguments;
    in >> arguments;
    EXPECT_EQ(arguments, "0");
}

TEST_F(ProductClick, KeepsTheEntryHighlightedWhileThePromptIsOpen) {
    const auto form = CreateMainWindow();
    TRzLabel* entry = form->Entry(248);
    ClickWithPrompt(*form, 248, [&](TfrmALoadDown* prompt) {
        EXPECT_EQ(prompt->ProductId(), 248);
        EXPECT_TRUE(W(prompt)->isModal());
        EXPECT_FALSE(entry->Transparent());
        QTest::mouseMove(W(form.get()), QPoint(450, 520));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(W(entry), &leave);
        EXPECT_FALSE(entry->Transparent());
        EXPECT_EQ(framework::ToQColor(entry->Color()), QColor(255, 198, 0));
        QTest::mouseClick(W(prompt->btnClose), Qt::LeftButton);
    });
    EXPECT_TRUE(entry->Transparent());
    EXPECT_EQ(OpenPrompt(), nullptr);
    // The mouse-leave handler is back.
    form->ChangeDVDRiperColorExecute(entry);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(W(entry), &leave);
    EXPECT_TRUE(entry->Transparent());
}

TEST_F(ProductClick, AMarkedProductThatWasRemovedOpensThePrompt) {
    const std::string program = ExistingProgram("removed");
    RegisterProduct("113", program);
    const auto form = CreateMainWindow();
    ASSERT_EQ(form->InstalledMarks().size(), 1u);
    std::filesystem::remove(program);
    bool prompted = false;
    ClickWithPrompt(*form, 113, [&](TfrmALoadDown*) { prompted = true; });
    EXPECT_TRUE(prompted);
    EXPECT_TRUE(started_.empty());
}

TEST_F(ProductClick, ThePromptsMinimiseButtonTakesTheLauncherDownToo) {
    const auto form = CreateMainWindow();
    ClickWithPrompt(*form, 113, [&](TfrmALoadDown* prompt) {
        QTest::mouseClick(W(prompt->btnMin), Qt::LeftButton);
        EXPECT_TRUE(W(form)->isMinimized());
        EXPECT_TRUE(W(prompt)->isMinimized());
        // Restoring the launcher brings the prompt back, still modal.
        W(form)->showNormal();
        EXPECT_FALSE(W(prompt)->isMinimized());
        EXPECT_TRUE(W(prompt)->isModal());
        EXPECT_TRUE(W(prompt)->isVisible());
    });
}

TEST_F(ProductClick, ThePromptIsCentredOnTheLauncher) {
    const auto form = CreateMainWindow();
    W(form)->move(W(form)->pos() + QPoint(-120, 70));
    ClickWithPrompt(*form, 113, [&](TfrmALoadDown* prompt) {
        // Odd sizes leave half a pixel to round.
        EXPECT_LE((W(prompt)->frameGeometry().center() - W(form)->frameGeometry().center()).manhattanLength(), 1);
    });
}

TEST_F(ProductClick, TheKeyboardReachesAndUsesEntriesAndThePromptsButtons) {
    const std::string program = ExistingProgram("dvd-ripper");
    RegisterProduct("114", program);
    WriteToProgramFolder("DownLoad.ini", "[113]\nDownload=https://dl.example/113\n");
    const auto form = CreateMainWindow();
    const auto tab = [](QWidget* window, bool back = false) {
        QTest::keyClick(W(window), back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        return window->focusWidget();
    };
    // Tab runs through the catalogue, a group's header before its entries,
    // then the links and the window buttons, and around again.
    std::vector<QWidget*> reached;
    for (int i = 0; i < 3; ++i) reached.push_back(tab(W(form)));
    EXPECT_EQ(reached, (std::vector<QWidget*>{W(form->lblDVDhomepage), W(form->Entry(113)), W(form->Entry(114))}));
    EXPECT_EQ(tab(W(form), true), W(form->Entry(113)));
    for (int i = 0; i < 14; ++i) tab(W(form));
    EXPECT_EQ(W(form)->focusWidget(), W(form->lblVideohomepage));
    for (int i = 0; i < 13 + 14 + 5 + 5; ++i) tab(W(form));
    EXPECT_EQ(tab(W(form)), W(form->RzURLLabel2));
    for (int i = 0; i < 4; ++i) tab(W(form));
    EXPECT_EQ(tab(W(form)), W(form->btnMin));
    EXPECT_EQ(tab(W(form)), W(form->btnClose));
    EXPECT_EQ(tab(W(form)), W(form->lblDVDhomepage));
    EXPECT_EQ(tab(W(form), true), W(form->btnClose));
    W(form->Entry(113))->setFocus(Qt::TabFocusReason);

    // Enter on an entry that is not installed opens the prompt; there Tab
    // reaches Download, Enter opens its address, Escape closes the prompt.
    bool prompted = false;
    QTimer::singleShot(0, [&] {
        TfrmALoadDown* prompt = OpenPrompt();
        ASSERT_NE(prompt, nullptr);
        prompted = true;
        EXPECT_EQ(tab(W(prompt)), W(prompt->BtnDownLoad));
        QTest::keyClick(W(prompt->BtnDownLoad), Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !urls_.opened.isEmpty(); }, 2000));
        EXPECT_EQ(urls_.opened, QStringList{"https://dl.example/113"});
        QTest::keyClick(W(prompt->BtnDownLoad), Qt::Key_Escape);
        EXPECT_FALSE(W(prompt)->isVisible());
    });
    QTest::keyClick(W(form->Entry(113)), Qt::Key_Return);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(OpenPrompt(), nullptr);

    // Space on an installed entry starts it.
    QTest::keyClick(W(form->Entry(114)), Qt::Key_Space);
    EXPECT_EQ(started_, std::vector<std::string>{program});
}

TEST_F(ProductClick, TheFocusedControlShowsAFrame) {
    const auto form = CreateMainWindow();
    for (QWidget* control : std::initializer_list<QWidget*>{W(form->Entry(113)), W(form->btnClose)}) {
        const QImage plain = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        EXPECT_NE(control->grab().toImage(), plain) << control->metaObject()->className();
        control->clearFocus();
    }
    // Focus that comes back with the window, as after a product has ended,
    // shows no frame until a key is pressed.
    QWidget* header = W(form->lblDVDhomepage);
    const QImage plain = header->grab().toImage();
    header->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(header->grab().toImage(), plain);
    QTest::keyClick(header, Qt::Key_Shift);
    EXPECT_NE(header->grab().toImage(), plain);
    header->clearFocus();
    // A click gives no focus, so no frame.
    QTest::mouseClick(W(form->RzURLLabel2), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(W(form->RzURLLabel2)->hasFocus());
}

TEST_F(ProductClick, AltF4AndCtrlQCloseTheLauncherWithoutAWindowManager) {
    for (const QKeyCombination keys : {QKeyCombination(Qt::ControlModifier, Qt::Key_Q),
                                       QKeyCombination(Qt::AltModifier, Qt::Key_F4)}) {
        const auto form = CreateMainWindow();
        W(form)->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(W(form.get())));
        QTest::keyClick(W(form.get()), keys.key(), keys.keyboardModifiers());
        EXPECT_FALSE(W(form)->isVisible()) << keys.toCombined();
    }
}

TEST_F(ProductClick, EntriesLinksAndButtonsHaveAccessibleNames) {
    RegisterProduct("113", ExistingProgram("dvd-ripper"));
    const auto form = CreateMainWindow();
    const auto name = [](const framework::TControl* control) {
        QWidget* widget = W(control);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(name(form->Entry(113)), QString::fromStdString(form->Entry(113)->Caption()));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(W(form->Entry(113)))->text(QAccessible::Description).isEmpty());
    EXPECT_EQ(name(form->lblDVDhomepage), "DVD products");
    EXPECT_EQ(name(form->RzURLLabel4), "Partner site");
    EXPECT_EQ(name(form->lblSupport), "Support");
    EXPECT_EQ(name(form->btnClose), "Close");
    EXPECT_EQ(name(form->btnMin), "Minimise");
    TfrmALoadDown prompt(nullptr, 113);
    EXPECT_EQ(name(prompt.BtnDownLoad), "Download");
    EXPECT_EQ(name(prompt.BtnMore), "Learn More");
    EXPECT_EQ(name(prompt.btnClose), "Close");
}

class DownloadPrompt : public NavigatorTest {};

TEST_F(DownloadPrompt, TakesItsAddressesFromDownLoadIniWithTheHomePageAsFallback) {
    const std::string kLongAddress = "https://dl.example/" + std::string(3000, 'a');
    WriteToProgramFolder("DownLoad.ini",
                         "[113]\nDownload=https://dl.example/113\nProduct=https://info.example/113\n"
                         "[114]\nDownload=https://dl.example/114\n"
                         "[115]\nProduct=http://info.example/115\n"
                         "[116]\nDownload=file:///etc/passwd\nProduct=/usr/bin/xterm\n"
                         "[117]\nDownload=\nProduct=   \n"
                         "[118]\nDownload=" + kLongAddress + "\nProduct=" + kLongAddress.substr(0, 2000) + "\n");
    const struct {
        int id;
        QString download, product;
    } cases[] = {
        {113, "https://dl.example/113", "https://info.example/113"},
        {114, "https://dl.example/114", kHome},
        {115, kHome, "http://info.example/115"},
        {116, kHome, kHome},  // only web addresses are opened
        {117, kHome, kHome},
        {118, kHome, QString::fromStdString(kLongAddress.substr(0, 2000))},  // too long to read whole
        {999, kHome, kHome},
    };
    for (const auto& c : cases) {
        TfrmALoadDown prompt(nullptr, c.id);
        urls_.opened.clear();
        QTest::mouseClick(W(prompt.BtnDownLoad), Qt::LeftButton);
        QTest::mouseClick(W(prompt.BtnMore), Qt::LeftButton);
        EXPECT_EQ(urls_.opened, (QStringList{c.download, c.product})) << c.id;
    }
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join("\n").toStdString();
}

TEST_F(DownloadPrompt, WithoutDownLoadIniBothButtonsOpenTheHomePage) {
    RemoveFromProgramFolder("DownLoad.ini");
    TfrmALoadDown prompt(nullptr, 113);
    EXPECT_EQ(prompt.DownloadUrl(), HomePageUrl);
    EXPECT_EQ(prompt.ProductUrl(), HomePageUrl);
}

TEST_F(DownloadPrompt, BuildsTheDesignedWindow) {
    TfrmALoadDown prompt(nullptr, 113);
    EXPECT_EQ(W(&prompt)->size(), QSize(327, 154));
    EXPECT_FALSE(W(&prompt)->mask().isEmpty());
    EXPECT_FALSE(W(&prompt)->mask().contains(QPoint(0, 0)));
    const QImage shown = W(&prompt)->grab().toImage();
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(326, 153)), 0);
    EXPECT_EQ(qAlpha(shown.pixel(160, 100)), 255);
    EXPECT_EQ(prompt.Label1->Caption(), "Product has not been installed!");
    EXPECT_EQ(prompt.Label2->Caption(), "Please Download and install the program.");
    EXPECT_EQ(W(prompt.Label1)->geometry(), QRect(79, 48, 193, 17));
    EXPECT_EQ(W(prompt.Label2)->geometry(), QRect(79, 64, 241, 23));
    EXPECT_TRUE(W(prompt.Label1)->wordWrap());
    for (const TLabel* label : {prompt.Label1, prompt.Label2}) {
        EXPECT_EQ(W(label)->font().pixelSize(), 13);
        EXPECT_EQ(W(label)->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_TRUE(label->Transparent());
    }
    for (const TRzBmpButton* button : {prompt.BtnDownLoad, prompt.BtnMore}) {
        EXPECT_EQ(W(button)->font().pixelSize(), 12);  // 9 pt
        EXPECT_EQ(framework::ToQColor(button->FontColor()), QColor(77, 77, 77));
    }
    EXPECT_EQ(W(prompt.BtnDownLoad)->geometry(), QRect(79, 115, 77, 28));
    EXPECT_EQ(W(prompt.BtnMore)->geometry(), QRect(170, 115, 77, 28));
    EXPECT_EQ(W(prompt.btnMin)->geometry(), QRect(242, 6, 27, 16));
    EXPECT_EQ(W(prompt.btnClose)->geometry(), QRect(273, 6, 27, 16));
    EXPECT_EQ(prompt.BtnDownLoad->Caption(), "Download");
    EXPECT_EQ(prompt.BtnMore->Caption(), "Learn More");
    // Focus comes from the keyboard only, so a click leaves no focus frame.
    EXPECT_EQ(W(prompt.BtnMore)->focusPolicy(), Qt::TabFocus);
    EXPECT_FALSE(prompt.BtnMore->Bitmaps().Disabled.Empty());
}

TEST_F(DownloadPrompt, AMissingSkinLeavesTheAddressesUnsetAndTheCaptionsEmpty) {
    RemoveFromProgramFolder("NaviSkin/Download.png");
    TfrmALoadDown prompt(nullptr, 113);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Download.png"));
    EXPECT_TRUE(prompt.DownloadUrl().empty());
    EXPECT_TRUE(prompt.BtnDownLoad->Caption().empty());
    QTest::mouseClick(W(prompt.BtnDownLoad), Qt::LeftButton);
    EXPECT_TRUE(urls_.opened.isEmpty());
}

TEST_F(DownloadPrompt, AMissingButtonPictureSkipsTheRestOfTheCreation) {
    RemoveFromProgramFolder("NaviSkin/Buttons/Commonbutton_on.bmp");
    WriteToProgramFolder("DownLoad.ini", "[113]\nDownload=https://dl.example/113\n");
    TfrmALoadDown prompt(nullptr, 113);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("Commonbutton_on.bmp"));
    EXPECT_FALSE(prompt.btnMin->Bitmaps().Hot.Empty());
    EXPECT_TRUE(prompt.BtnDownLoad->Bitmaps().Hot.Empty());
    EXPECT_TRUE(prompt.BtnMore->Caption().empty());
    EXPECT_EQ(prompt.DownloadUrl(), "https://dl.example/113");
}

}  // namespace
}  // namespace quellory::navigator
