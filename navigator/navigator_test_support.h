// Fixtures for tests of the navigator's windows: a program folder of their
// own with a copy of the built skin, a registry folder, and recorders for
// error boxes, opened addresses and started products.
#pragma once

#include "framework/error_box.h"
#include "launch_services.h"
#include "platform/url_recorder.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quellory::navigator {
class TFrmMain;
}

namespace quellory::navigator::testing_support {

class NavigatorTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The main window, created and shown.
    std::unique_ptr<TFrmMain> CreateMainWindow();

    // Path of a file in the program folder.
    std::string InProgramFolder(const std::string& relative) const;
    void RemoveFromProgramFolder(const std::string& relative) const;
    void WriteToProgramFolder(const std::string& relative, const std::string& text) const;

    // Adds a subkey of the maker's key with an "ExePath" string value.
    void RegisterProduct(const std::string& subkey, const std::string& exePath);
    void WriteRegistryFile(const std::string& name, const std::string& text) const;
    // An executable file that exists, for products to point at.
    std::string ExistingProgram(const std::string& name) const;
    // Ends the product started last, as its process ending would.
    void EndProduct(int exitCode = 0);

    QTemporaryDir programFolder_;
    QTemporaryDir registryFolder_;
    QStringList errors_;
    platform::testing_support::UrlRecorder urls_;
    std::vector<std::string> started_;
    std::function<void(int)> productExit_;  // set while a started product runs

private:
    framework::ErrorReporter previousReporter_;
    ProductLaunchServices previousLauncher_;
    std::string registryText_;
};

}  // namespace quellory::navigator::testing_support
