#include "fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QRect>
#include <QStringList>

namespace quellory::framework {
namespace {

const QString kFallbackFamily = QStringLiteral("sans-serif");

QString& FamilyInUse() {
    static QString family = kFallbackFamily;
    return family;
}

bool Fits(const QFont& font, const QString& text, QSize box, int flags) {
    const QRect needed = QFontMetrics(font).boundingRect(QRect(QPoint(0, 0), box), flags, text);
    return needed.width() <= box.width() && needed.height() <= box.height();
}

}  // namespace

void RegisterDesignFonts(const QString& folder) {
    FamilyInUse() = kFallbackFamily;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = folder + QLatin1String(file);
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) FamilyInUse() = families.front();
    }
}

bool DesignFaceInUse() {
    return FamilyInUse() != kFallbackFamily;
}

QFont TahomaFont(int pixelHeight, bool bold) {
    QFont font(FamilyInUse());
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont FittedFont(const QFont& font, const QString& text, QSize box, int flags) {
    QFont fitted = font;
    if (text.isEmpty() || fitted.pixelSize() <= 0) return fitted;
    while (fitted.pixelSize() > kSmallestCaptionPixels && !Fits(fitted, text, box, flags)) {
        fitted.setPixelSize(fitted.pixelSize() - 1);
    }
    return fitted;
}

}  // namespace quellory::framework
