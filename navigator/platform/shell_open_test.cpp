#include "platform/shell_open.h"
#include "platform/url_recorder.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using quellory::platform::testing_support::UrlRecorder;

TEST(ShellOpen, OpensOnlyHttpAndHttpsAddresses) {
    UrlRecorder recorder;
    const QStringList schemes = {"http", "https", "file", "ftp", "javascript", "mailto"};
    for (const QString& scheme : schemes) QDesktopServices::setUrlHandler(scheme, &recorder, "Open");

    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://www.quellory.example/", true},
        {"HTTP://Quellory.Example/dvd?x=1", true},
        {"  https://padded.example/  ", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"ftp://files.example/", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@quellory.example", false},
        {"https://", false},
        {"", false},
        {"http://exa mple.example/", false},
    };
    for (const auto& c : cases) {
        recorder.opened.clear();
        EXPECT_EQ(quellory::platform::OpenWebAddress(c.address), c.opened) << c.address;
        EXPECT_EQ(quellory::platform::IsWebAddress(c.address), c.opened) << c.address;
        EXPECT_EQ(recorder.opened.size(), c.opened ? 1 : 0) << c.address;
    }
    for (const QString& scheme : schemes) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
