// Draws the navigator's skin: the two window pictures (magenta where the
// window is cut away), the installed mark and the twelve button pictures,
// each also at twice the size ("Main@2x.png") for high-density screens.
//
//     make-skin <output folder>
//     make-skin --icons <folder> <name>    the application icon (app_icon.cpp)
//     make-skin --windows-icon <folder>    the pictures of the Windows icon
//
// Everything is drawn here from shapes and text; no picture is read.
#include "app_icon.h"
#include "design_pictures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

const QColor kKey(255, 0, 255);
const QColor kNavyTop(0x14, 0x3F, 0x6B);
const QColor kNavyBottom(0x0B, 0x22, 0x3E);
const QColor kPanel(0x0E, 0x2A, 0x48);
const QColor kAmber(0xFF, 0xB3, 0x2B);

QString g_family = QStringLiteral("sans-serif");

QFont Face(int pixels, bool bold = false) {
    QFont font(g_family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void LoadFaces() {
    for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"}) {
        if (!QFile::exists(QString::fromLatin1(file))) continue;
        const QStringList families = QFontDatabase::applicationFontFamilies(
            QFontDatabase::addApplicationFont(QString::fromLatin1(file)));
        if (!families.isEmpty()) g_family = families.front();
    }
}

// Draws with antialiasing on a transparent layer, then makes every pixel
// either opaque or the key colour: half-covered edge pixels must not turn
// into near-magenta, which would stay part of the window.
QImage Flatten(const QImage& layer) {
    const QImage straight = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(straight.size(), QImage::Format_RGB888);
    for (int y = 0; y < straight.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x) {
            const QRgb p = in[x];
            QColor c = kKey;
            if (qAlpha(p) >= 128) {
                c = QColor(qRed(p), qGreen(p), qBlue(p));
                if (c == kKey) c.setGreen(1);  // drawn magenta stays part of the window
            }
            out.setPixelColor(x, y, c);
        }
    }
    return out;
}

// Pixels per design pixel of the pictures being drawn: 1, or 2 for the
// double-size set. The painter works in design pixels either way.
int g_pixelRatio = 1;

QImage Draw(QSize size, const std::function<void(QPainter&)>& paint) {
    QImage layer(size * g_pixelRatio, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(g_pixelRatio);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter);
    painter.end();
    return Flatten(layer);
}

// Everything outside the window's rounded outline stays transparent, which
// Flatten turns into the key colour.
void ClipToBody(QPainter& p, QSize size, qreal radius) {
    QPainterPath body;
    body.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    p.setClipPath(body);
}

QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

void Text(QPainter& p, const QRectF& box, const QString& text, const QFont& font, const QColor& colour,
          int flags = Qt::AlignLeft | Qt::AlignVCenter) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, flags, text);
}

// --- icons, drawn in white into a square box -------------------------------

void DiscIcon(QPainter& p, const QRectF& box) {
    p.setPen(QPen(Qt::white, 2.2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawEllipse(box.adjusted(2, 2, -2, -2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1.2));
    p.drawEllipse(box.adjusted(8, 8, -8, -8));
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(QRectF(box.center() - QPointF(4, 4), QSizeF(8, 8)));
}

void FilmIcon(QPainter& p, const QRectF& box) {
    const QRectF film = box.adjusted(3, 7, -3, -7);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(film, 3, 3);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const qreal x = film.left() + 3 + i * (film.width() - 8) / 4;
        p.drawRect(QRectF(x, film.top() + 2, 3, 3));
        p.drawRect(QRectF(x, film.bottom() - 5, 3, 3));
    }
    QPainterPath play;
    const QPointF c = film.center();
    play.moveTo(c + QPointF(-4, -6));
    play.lineTo(c + QPointF(7, 0));
    play.lineTo(c + QPointF(-4, 6));
    play.closeSubpath();
    p.drawPath(play);
}

void StackIcon(QPainter& p, const QRectF& box) {
    p.setPen(QPen(Qt::white, 2));
    for (int i = 2; i >= 0; --i) {
        p.setBrush(QColor(255, 255, 255, 50 + 50 * (2 - i)));
        QPainterPath diamond;
        const QPointF c(box.center().x(), box.top() + 11 + i * 7);
        diamond.moveTo(c + QPointF(0, -8));
        diamond.lineTo(c + QPointF(14, 0));
        diamond.lineTo(c + QPointF(0, 8));
        diamond.lineTo(c + QPointF(-14, 0));
        diamond.closeSubpath();
        p.drawPath(diamond);
    }
}

void NoteIcon(QPainter& p, const QRectF& box) {
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::white);
    const QPointF a(box.left() + 9, box.bottom() - 8);
    const QPointF b(box.right() - 8, box.bottom() - 11);
    p.drawEllipse(a, 5, 4);
    p.drawEllipse(b, 5, 4);
    p.drawLine(a + QPointF(4.5, 0), QPointF(a.x() + 4.5, box.top() + 7));
    p.drawLine(b + QPointF(4.5, 0), QPointF(b.x() + 4.5, box.top() + 4));
    p.setPen(QPen(Qt::white, 4));
    p.drawLine(QPointF(a.x() + 4.5, box.top() + 8), QPointF(b.x() + 4.5, box.top() + 5));
}

void LaptopIcon(QPainter& p, const QRectF& box) {
    const QRectF screen(box.left() + 6, box.top() + 6, box.width() - 12, box.height() - 16);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawRoundedRect(screen, 2, 2);
    p.setBrush(Qt::white);
    QPainterPath base;
    base.moveTo(box.left() + 1, box.bottom() - 7);
    base.lineTo(box.right() - 1, box.bottom() - 7);
    base.lineTo(box.right() - 4, box.bottom() - 3);
    base.lineTo(box.left() + 4, box.bottom() - 3);
    base.closeSubpath();
    p.drawPath(base);
}

void DownloadIcon(QPainter& p, const QRectF& box) {
    QRadialGradient glow(box.center() - QPointF(6, 8), box.width() * 0.7);
    glow.setColorAt(0, QColor(0xFF, 0xD2, 0x6E));
    glow.setColorAt(1, QColor(0xF0, 0x8A, 0x12));
    p.setPen(QPen(QColor(0xFF, 0xE6, 0xB0), 1.5));
    p.setBrush(glow);
    p.drawEllipse(box);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = box.center();
    p.drawLine(c + QPointF(0, -13), c + QPointF(0, 5));
    p.drawPolyline(QPolygonF({c + QPointF(-8, -3), c + QPointF(0, 6), c + QPointF(8, -3)}));
    p.drawLine(c + QPointF(-11, 12), c + QPointF(11, 12));
}

// --- the main window --------------------------------------------------------

struct Group {
    QRect header;
    QString title;
    QString subtitle;
    QColor accent;
    void (*icon)(QPainter&, const QRectF&);
};

void GroupTile(QPainter& p, const Group& g) {
    const QRectF tile = QRectF(g.header).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(g.accent.lighter(140), 1));
    p.setBrush(Vertical(tile.top(), tile.bottom(), g.accent.lighter(118), g.accent.darker(135)));
    p.drawRoundedRect(tile, 7, 7);
    // A soft sheen over the top half.
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(tile.top(), tile.center().y(), QColor(255, 255, 255, 70), QColor(255, 255, 255, 8)));
    p.drawRoundedRect(QRectF(tile.left() + 1, tile.top() + 1, tile.width() - 2, tile.height() / 2), 6, 6);

    g.icon(p, QRectF(tile.left() + 10, tile.center().y() - 17, 34, 34));
    Text(p, QRectF(tile.left() + 52, tile.top() + 7, tile.width() - 60, 26), g.title, Face(21, true), Qt::white);
    Text(p, QRectF(tile.left() + 53, tile.top() + 32, tile.width() - 60, 16), g.subtitle, Face(11),
         QColor(255, 255, 255, 215));
    Text(p, QRectF(tile.right() - 16, tile.top(), 12, tile.height()), QStringLiteral("\u203A"), Face(20, true),
         QColor(255, 255, 255, 190), Qt::AlignCenter);
}

void InfoCard(QPainter& p, const QRectF& box, const QString& title, const QStringList& lines) {
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.setBrush(Vertical(box.top(), box.bottom(), QColor(255, 255, 255, 22), QColor(255, 255, 255, 6)));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    Text(p, QRectF(box.left() + 12, box.top() + 10, box.width() - 24, 18), title, Face(13, true), kAmber);
    qreal y = box.top() + 38;
    for (const QString& line : lines) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x4C, 0xD9, 0x64));
        p.drawEllipse(QPointF(box.left() + 16, y + 7), 2.2, 2.2);
        Text(p, QRectF(box.left() + 24, y, box.width() - 30, 14), line, Face(11), QColor(0xC9, 0xD8, 0xE8));
        y += 22;
    }
}

void Logo(QPainter& p, const QPointF& at) {
    const QRectF badge(at, QSizeF(50, 50));
    p.setPen(QPen(QColor(0xFF, 0xE0, 0xA0), 1.5));
    p.setBrush(Vertical(badge.top(), badge.bottom(), QColor(0xFF, 0xC4, 0x4A), QColor(0xE8, 0x6A, 0x10)));
    p.drawRoundedRect(badge, 12, 12);
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring = badge.adjusted(11, 11, -11, -11);
    p.drawEllipse(ring);
    p.drawLine(ring.center() + QPointF(6, 6), ring.bottomRight() + QPointF(5, 5));
}

QImage MainPicture() {
    return Draw(QSize(899, 540), [](QPainter& p) {
        ClipToBody(p, QSize(899, 540), 14);

        // Title band.
        p.fillRect(QRect(0, 0, 899, 106), Vertical(0, 106, kNavyTop, kNavyBottom));
        QRadialGradient sheen(QPointF(170, -40), 420);
        sheen.setColorAt(0, QColor(120, 190, 255, 70));
        sheen.setColorAt(1, QColor(120, 190, 255, 0));
        p.fillRect(QRect(0, 0, 899, 106), sheen);
        Logo(p, QPointF(28, 24));
        Text(p, QRectF(92, 22, 300, 36), QStringLiteral("Quellory"), Face(32, true), Qt::white);
        Text(p, QRectF(94, 56, 300, 18), QStringLiteral("Media Converter Navigator"), Face(13),
             QColor(0xA9, 0xCF, 0xF2));

        // Partner badge under the partner link.
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        p.setBrush(QColor(255, 255, 255, 28));
        p.drawRoundedRect(QRectF(426.5, 80.5, 121, 15), 7.5, 7.5);
        Text(p, QRectF(426, 80, 122, 16), QStringLiteral("Larkspur Media \u203A"), Face(11, true),
             QColor(0xE6, 0xEE, 0xF7), Qt::AlignCenter);
        Text(p, QRectF(426, 60, 122, 16), QStringLiteral("Our partner"), Face(10), QColor(0x8F, 0xB3, 0xD6),
             Qt::AlignCenter);

        // Amber rule under the title band.
        QLinearGradient rule(0, 0, 899, 0);
        rule.setColorAt(0, QColor(0xFF, 0xB3, 0x2B, 0));
        rule.setColorAt(0.2, kAmber);
        rule.setColorAt(0.8, kAmber);
        rule.setColorAt(1, QColor(0xFF, 0xB3, 0x2B, 0));
        p.fillRect(QRect(0, 104, 899, 2), rule);

        // Catalogue area.
        p.fillRect(QRect(0, 106, 899, 372), Vertical(106, 478, QColor(0x10, 0x30, 0x52), QColor(0x09, 0x1C, 0x33)));
        p.setPen(QPen(QColor(255, 255, 255, 22), 1));
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawRoundedRect(QRectF(16.5, 176.5, 866, 284), 8, 8);
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        for (int x : {190, 359, 531, 701}) p.drawLine(QPointF(x + 0.5, 186), QPointF(x + 0.5, 452));

        const Group groups[] = {
            {QRect(22, 113, 167, 57), QStringLiteral("DVD"), QStringLiteral("Rip, copy and burn"),
             QColor(0xD9, 0x4B, 0x3A), DiscIcon},
            {QRect(197, 114, 157, 56), QStringLiteral("Video"), QStringLiteral("Convert any video"),
             QColor(0x24, 0x82, 0xD1), FilmIcon},
            {QRect(364, 114, 164, 54), QStringLiteral("Suite"), QStringLiteral("Bundles that save"),
             QColor(0x85, 0x4F, 0xCB), StackIcon},
            {QRect(534, 113, 163, 57), QStringLiteral("Audio"), QStringLiteral("Music, any format"),
             QColor(0x1E, 0x9E, 0x63), NoteIcon},
            {QRect(705, 114, 161, 54), QStringLiteral("Mac"), QStringLiteral("Made for the Mac"),
             QColor(0x7D, 0x8B, 0x9C), LaptopIcon},
        };
        for (const Group& g : groups) GroupTile(p, g);

        // Cards in the room left under the two short columns.
        InfoCard(p, QRectF(540, 280, 152, 164), QStringLiteral("Why Quellory?"),
                 {QStringLiteral("Fast, faithful copies"), QStringLiteral("Every popular format"),
                  QStringLiteral("Presets for phones"), QStringLiteral("Free minor updates")});
        InfoCard(p, QRectF(711, 280, 152, 164), QStringLiteral("Need a hand?"),
                 {QStringLiteral("Step-by-step guides"), QStringLiteral("Answers to questions"),
                  QStringLiteral("Help by e-mail"), QStringLiteral("See Support below")});

        // Legend under the catalogue.
        p.setPen(QPen(QColor(0x4C, 0xD9, 0x64), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(24, 469), QPointF(27, 472), QPointF(33, 465)}));
        Text(p, QRectF(40, 462, 400, 14),
             QStringLiteral("Installed on this computer: click to start.   Not installed: click to download."),
             Face(11), QColor(0x9F, 0xB9, 0xD3));

        // Link bar.
        p.fillRect(QRect(0, 478, 899, 62), QColor::fromRgb(quellory::navigator::kLinkBarRgb));
        p.fillRect(QRect(0, 478, 899, 1), QColor(0xC4, 0xCF, 0xDB));
        Text(p, QRectF(24, 489, 400, 16), QStringLiteral("\u00A9 2026 Quellory. All rights reserved."), Face(11),
             QColor(0x5D, 0x6B, 0x7A));
        Text(p, QRectF(24, 507, 500, 16), QStringLiteral("Convert, rip and enjoy your media on every screen."),
             Face(11), QColor(0x8A, 0x97, 0xA5));
        p.setClipping(false);
    });
}

QImage DownloadPicture() {
    return Draw(QSize(327, 154), [](QPainter& p) {
        ClipToBody(p, QSize(327, 154), 10);
        p.fillRect(QRect(0, 0, 327, 154), Vertical(0, 154, kNavyTop, kNavyBottom));
        p.fillRect(QRect(0, 0, 327, 28), QColor(0x0A, 0x1D, 0x33));
        p.fillRect(QRect(0, 28, 327, 1), kAmber);
        Text(p, QRectF(12, 0, 200, 28), QStringLiteral("Quellory Navigator"), Face(12, true), Qt::white);
        DownloadIcon(p, QRectF(16, 44, 50, 50));
        p.fillRect(QRect(14, 105, 299, 1), QColor(255, 255, 255, 40));
        p.setClipping(false);
    });
}

// A 10 x 8 check mark on magenta, the colour of its lower-left pixel.
QImage MarkPicture() {
    QImage mark(10, 8, QImage::Format_RGB888);
    mark.fill(kKey);
    const QColor green(0x4C, 0xD9, 0x64);
    const QColor edge(0x1F, 0x7A, 0x33);
    const int stroke[][2] = {{1, 3}, {2, 4}, {3, 5}, {4, 4}, {5, 3}, {6, 2}, {7, 1}, {8, 0}};
    for (const auto& xy : stroke) {
        mark.setPixelColor(xy[0], xy[1], green);
        mark.setPixelColor(xy[0], xy[1] + 1, green);
        if (xy[1] + 2 < 8) mark.setPixelColor(xy[0], xy[1] + 2, edge);
    }
    // Drawn pixel by pixel; the double size repeats each pixel.
    if (g_pixelRatio != 1) return mark.scaled(mark.size() * g_pixelRatio, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return mark;
}

// --- buttons ---------------------------------------------------------------

enum class State { Up, Hot, Down, Disabled };

QImage WindowButton(char symbol, State state) {
    return Draw(QSize(27, 16), [&](QPainter& p) {
        QColor face(0x2E, 0x4B, 0x6E);
        if (state == State::Hot) face = symbol == 'x' ? QColor(0xD8, 0x43, 0x3C) : QColor(0x3F, 0x78, 0xB5);
        if (state == State::Down) face = symbol == 'x' ? QColor(0xA3, 0x2E, 0x28) : QColor(0x2A, 0x55, 0x86);
        if (state == State::Disabled) face = QColor(0x5F, 0x6B, 0x79);
        p.setPen(QPen(face.lighter(135), 1));
        p.setBrush(Vertical(0, 16, face.lighter(112), face.darker(112)));
        p.drawRoundedRect(QRectF(0.5, 0.5, 26, 15), 4, 4);
        const QColor ink = state == State::Disabled ? QColor(0xA6, 0xAE, 0xB8) : Qt::white;
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QPointF(13.5, 8) + (state == State::Down ? QPointF(0.5, 0.5) : QPointF());
        if (symbol == 'x') {
            p.drawLine(c + QPointF(-3.5, -3.5), c + QPointF(3.5, 3.5));
            p.drawLine(c + QPointF(-3.5, 3.5), c + QPointF(3.5, -3.5));
        } else {
            p.drawLine(c + QPointF(-4, 3), c + QPointF(4, 3));
        }
    });
}

QImage CommonButton(State state) {
    return Draw(QSize(77, 28), [&](QPainter& p) {
        QColor top(0xFD, 0xFE, 0xFF), bottom(0xD9, 0xE1, 0xEA), border(0x8D, 0x9D, 0xB0);
        if (state == State::Hot) top = QColor(0xFF, 0xF7, 0xE2), bottom = QColor(0xFF, 0xD4, 0x7A), border = QColor(0xD6, 0x95, 0x22);
        if (state == State::Down) top = QColor(0xF0, 0xBE, 0x55), bottom = QColor(0xFF, 0xE6, 0xA8), border = QColor(0xB3, 0x77, 0x12);
        if (state == State::Disabled) top = bottom = QColor(0xCF, 0xD4, 0xDA), border = QColor(0xA9, 0xB2, 0xBC);
        p.setPen(QPen(border, 1));
        p.setBrush(Vertical(0, 28, top, bottom));
        p.drawRoundedRect(QRectF(0.5, 0.5, 76, 27), 5, 5);
        if (state != State::Down && state != State::Disabled) {
            p.setPen(QPen(QColor(255, 255, 255, 170), 1));
            p.drawLine(QPointF(5, 1.5), QPointF(72, 1.5));
        }
    });
}

bool Save(const QImage& picture, const QString& path, const char* format) {
    if (picture.save(path, format)) return true;
    std::fprintf(stderr, "make-skin: cannot write %s\n", qPrintable(path));
    return false;
}

// Draws every picture at `pixelRatio` pixels per design pixel and saves it
// under its own name, with "@2x" before the extension for the double size.
bool SaveSkin(const QDir& out, int pixelRatio) {
    g_pixelRatio = pixelRatio;
    const auto named = [&](const QString& name) {
        if (pixelRatio == 1) return out.filePath(name);
        const int dot = name.lastIndexOf('.');
        return out.filePath(name.left(dot) + QStringLiteral("@%1x").arg(pixelRatio) + name.mid(dot));
    };
    bool ok = Save(MainPicture(), named(QStringLiteral("Main.png")), "PNG");
    ok &= Save(DownloadPicture(), named(QStringLiteral("Download.png")), "PNG");
    ok &= Save(MarkPicture(), named(QStringLiteral("Mark.bmp")), "BMP");

    struct Button {
        const char* name;
        QImage picture;
    };
    const Button buttons[] = {
        {"Close.BMP", WindowButton('x', State::Up)},
        {"Close_on.BMP", WindowButton('x', State::Hot)},
        {"Close_down.BMP", WindowButton('x', State::Down)},
        {"Close_dis.bmp", WindowButton('x', State::Disabled)},
        {"Min.BMP", WindowButton('_', State::Up)},
        {"Min_on.BMP", WindowButton('_', State::Hot)},
        {"Min_down.BMP", WindowButton('_', State::Down)},
        {"Min_dis.bmp", WindowButton('_', State::Disabled)},
        {"Commonbutton.bmp", CommonButton(State::Up)},
        {"Commonbutton_on.bmp", CommonButton(State::Hot)},
        {"Commonbutton_down.bmp", CommonButton(State::Down)},
        {"Commonbutton_dis.bmp", CommonButton(State::Disabled)},
    };
    for (const Button& button : buttons) {
        ok &= Save(button.picture, named(QStringLiteral("Buttons/") + QLatin1String(button.name)), "BMP");
    }
    g_pixelRatio = 1;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--icons") == 0) {
        return WriteAppIcons(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3])) ? 0 : 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "--windows-icon") == 0) {
        return WriteWindowsIconPictures(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-skin <output folder>\n");
        return 2;
    }
    LoadFaces();
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.filePath(QStringLiteral("Buttons")))) {
        std::fprintf(stderr, "make-skin: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = SaveSkin(out, 1);
    ok &= SaveSkin(out, 2);
    return ok ? 0 : 1;
}
