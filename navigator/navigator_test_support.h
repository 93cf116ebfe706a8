// Fixtures for tests of the navigator's windows: a program folder of their
// own with a copy of the built skin, a registry folder, and recorders for
// error boxes, opened addresses and started products.
#pragma once

#include "framework/error_box.h"
#include "framework/label.h"
#include "framework/qt_bridge.h"
#include "framework/rz_bmp_button.h"
#include "launch_services.h"
#include "platform/url_recorder.h"

#include <QAbstractButton>
#include <QLabel>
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

// The Qt widgets behind the framework's objects, for tests that drive or
// inspect them as a window system would.
inline QWidget* W(QWidget* widget) { return widget; }
inline QWidget* W(const framework::TForm* form) { return framework::Widget(form); }
inline QWidget* W(const framework::TControl* control) { return framework::Widget(control); }
inline QLabel* W(const framework::TLabel* label) { return static_cast<QLabel*>(framework::Widget(label)); }
inline QAbstractButton* W(const framework::TRzBmpButton* button) {
    return static_cast<QAbstractButton*>(framework::Widget(button));
}
template <typename T>
auto W(const std::unique_ptr<T>& object) { return W(object.get()); }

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
