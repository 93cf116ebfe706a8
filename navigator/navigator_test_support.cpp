#include "navigator_test_support.h"

#include "Main.h"
#include "framework/qt_bridge.h"
#include "program_folder.h"

#include <QDesktopServices>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace quellory::navigator::testing_support {

namespace fs = std::filesystem;

void NavigatorTest::SetUp() {
    ASSERT_TRUE(programFolder_.isValid());
    ASSERT_TRUE(registryFolder_.isValid());
    fs::copy(NAVIGATOR_SKIN_DIR, fs::path(programFolder_.path().toStdString()) / "NaviSkin",
             fs::copy_options::recursive);
    SetProgramFolder(programFolder_.path().toStdString());
    ::setenv("QUELLORY_REGISTRY_DIR", registryFolder_.path().toLocal8Bit().constData(), 1);

    previousReporter_ = framework::SetErrorReporter(
        [this](const std::string& message) { errors_ << QString::fromStdString(message); });
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls_, "Open");
    }
    previousLauncher_ = ProductLauncher();
    ProductLauncher().Start = [this](const std::string& path) -> std::optional<platform::ProcessHandle> {
        started_.push_back(path);
        return platform::ProcessHandle{4242};
    };
    ProductLauncher().Watch = [this](platform::ProcessHandle, std::function<void(int)> onExit) {
        productExit_ = std::move(onExit);
        return std::unique_ptr<platform::ProcessWatch>();
    };
}

void NavigatorTest::TearDown() {
    ProductLauncher() = previousLauncher_;
    for (const char* scheme : {"http", "https", "file"}) {
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    framework::SetErrorReporter(previousReporter_);
    ::unsetenv("QUELLORY_REGISTRY_DIR");
}

void NavigatorTest::EndProduct(int exitCode) {
    ASSERT_TRUE(productExit_) << "no product is being watched";
    std::exchange(productExit_, nullptr)(exitCode);
}

std::unique_ptr<TFrmMain> NavigatorTest::CreateMainWindow() {
    auto form = std::make_unique<TFrmMain>();
    form->Show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(framework::Widget(form.get())));
    return form;
}

std::string NavigatorTest::InProgramFolder(const std::string& relative) const {
    return (fs::path(programFolder_.path().toStdString()) / relative).string();
}

void NavigatorTest::RemoveFromProgramFolder(const std::string& relative) const {
    fs::remove(InProgramFolder(relative));
}

void NavigatorTest::WriteToProgramFolder(const std::string& relative, const std::string& text) const {
    std::ofstream(InProgramFolder(relative), std::ios::binary) << text;
}

void NavigatorTest::RegisterProduct(const std::string& subkey, const std::string& exePath) {
    registryText_ += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quellory\\" + subkey + "]\n\"ExePath\"=\"" + exePath + "\"\n";
    WriteRegistryFile("products.reg", "Windows Registry Editor Version 5.00\n\n" + registryText_);
}

void NavigatorTest::WriteRegistryFile(const std::string& name, const std::string& text) const {
    std::ofstream(registryFolder_.filePath(QString::fromStdString(name)).toStdString(), std::ios::binary) << text;
}

std::string NavigatorTest::ExistingProgram(const std::string& name) const {
    const std::string path = registryFolder_.filePath(QString::fromStdString(name)).toStdString();
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

}  // namespace quellory::navigator::testing_support
