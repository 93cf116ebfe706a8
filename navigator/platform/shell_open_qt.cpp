#include "shell_open.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace quellory::platform {
namespace {

QUrl ParseWebAddress(std::string_view address) {
    const QUrl url(QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())).trimmed(),
                   QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
    return url;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
    return !ParseWebAddress(address).isEmpty();
}

bool OpenWebAddress(std::string_view address) {
    const QUrl url = ParseWebAddress(address);
    return !url.isEmpty() && QDesktopServices::openUrl(url);
}

}  // namespace quellory::platform
