#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace quellory::framework {
namespace {

QString& FamilyInUse() {
    static QString family = QStringLiteral("sans-serif");
    return family;
}

}  // namespace

void RegisterDesignFonts() {
    const QString folder = QStringLiteral("/usr/share/wine/fonts/");
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = folder + QLatin1String(file);
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) FamilyInUse() = families.front();
    }
}

QFont TahomaFont(int pixelHeight, bool bold) {
    QFont font(FamilyInUse());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

}  // namespace quellory::framework
