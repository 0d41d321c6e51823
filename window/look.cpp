// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/look.h"

#include "window/layout.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>

#include "window/tileroots.xpm"

namespace look {
namespace {
/// Comic faces that may stand in for the game's, best first.
const QStringList kStandIns = {QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief")};
} // namespace

void UseFixedLook()
{
#ifdef Q_OS_WIN
    // The Windows build ships a stand-in face beside itself, for the editions (and Wine) that lack
    // the game's face; it is loaded from there, once. Elsewhere the system's fonts have it.
    static const bool shippedFacesLoaded = [] {
        const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        for (const QString& file : fonts.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(file));
        return true;
    }();
    Q_UNUSED(shippedFacesLoaded);
#endif

    // Used only where the system lacks the game's face; asking the font database first would cost
    // a full scan of the system's fonts at every start.
    QFont::insertSubstitutions(QString::fromUtf8(layout::kFontFamily), kStandIns);

    // Fusion draws the same everywhere, and its own palette is a light one: dark text on light
    // controls, so that captions stay readable on the pastel brick and panels under a dark theme.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());

    // Everything the game writes is in its face, even what a control lays out before it takes its
    // parent's font (a line edit lays out its text as it is made): the system's face is never loaded.
    QApplication::setFont(WindowFont());
}

QFont WindowFont()
{
    QFont font(QString::fromUtf8(layout::kFontFamily));
    font.setPixelSize(layout::kFontPixels);
    font.setStyleHint(QFont::Cursive);
#ifdef Q_OS_WIN
    // Glyphs fitted to the pixel grid vertically alone, as Debian's fontconfig fits them: the texts
    // are drawn as on Linux, pixel for pixel, with the same face and engine.
    font.setHintingPreference(QFont::PreferVerticalHinting);
#endif
    // The game's texts are French, all within the face: no other face is looked for to fill in.
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

namespace {
/// The picture at `size` pixels, from the picture read once.
QImage scaledTo(const QImage& picture, int size)
{
    return size == picture.width() ? picture : picture.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
} // namespace

QImage IconImage(int size)
{
    return scaledTo(QImage(tileroots_xpm), size);
}

QIcon GameIcon()
{
    const QImage picture(tileroots_xpm);
    QIcon icon;
    for (int size : {32, 64, 128})
        icon.addPixmap(QPixmap::fromImage(scaledTo(picture, size)));
    return icon;
}

} // namespace look
