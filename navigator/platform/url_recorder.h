// For tests: records the addresses that reach the desktop's URL handlers.
#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>

namespace quellory::platform::testing_support {

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void Open(const QUrl& url) { opened << url.toString(); }
};

}  // namespace quellory::platform::testing_support
