// Fixtures for tests of the navigator's windows: a program folder of their
// own with a copy of the built skin, a registry folder, and recorders for
// error boxes, opened addresses and started products.
#pragma once

#include "framework/error_box.h"
#include "launch_services.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quellory::navigator::testing_support {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

class NavigatorTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Path of a file in the program folder.
    std::string InProgramFolder(const std::string& relative) const;
    void RemoveFromProgramFolder(const std::string& relative) const;
    void WriteToProgramFolder(const std::string& relative, const std::string& text) const;

    // Adds a subkey of the maker's key with an "ExePath" string value.
    void RegisterProduct(const std::string& subkey, const std::string& exePath);
    void WriteRegistryFile(const std::string& name, const std::string& text) const;
    // An executable file that exists, for products to point at.
    std::string ExistingProgram(const std::string& name) const;

    QTemporaryDir programFolder_;
    QTemporaryDir registryFolder_;
    QStringList errors_;
    UrlRecorder urls_;
    std::vector<std::string> started_;

private:
    framework::ErrorReporter previousReporter_;
    ProductLaunchServices previousLauncher_;
    std::string registryText_;
};

}  // namespace quellory::navigator::testing_support
