#include "fonts.h"

#include "qt_peers.h"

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

void RegisterDesignFonts(const std::string& folder) {
    FamilyInUse() = kFallbackFamily;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = QString::fromStdString(folder) + QLatin1String(file);
        if (!QFile::exists(path)) continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) FamilyInUse() = families.front();
    }
}

bool DesignFaceInUse() {
    return FamilyInUse() != kFallbackFamily;
}

QFont ToQFont(const TFont& font) {
    QFont qfont(FamilyInUse());
    qfont.setStyleHint(QFont::SansSerif);
    qfont.setPixelSize(font.Height);
    qfont.setBold(font.Bold);
    qfont.setUnderline(font.Underline);
    return qfont;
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
