// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the game's icon for the desktop's icon theme: scalable.svg, the 32 × 32 picture as square
// pixels, exact at every size; and SIZE.png for each size asked. A multiple of 32 is an exact
// enlargement, every pixel a square; any other size shows how much of each of its pixels every
// square covers, as the SVG drawn at that size with smoothed edges looks. Also tileroots.ico, the
// same pictures at the sizes Windows shows (16 to 256 pixels) for the Windows program's resource.
//
// usage: tileroots_icons OUTPUT_DIR SIZE...
#include "window/look.h"

#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace {

/// The picture at `size` pixels: exact where `size` is a multiple of 32, else each pixel the mean of
/// the exact enlargement's pixels it covers.
QImage iconAt(int size)
{
    const int exact = std::lcm(32, size);
    const QImage big = look::IconImage(exact).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (exact == size)
        return big;
    const int block = exact / size;
    QImage out(size, size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < block; ++dy)
                for (int dx = 0; dx < block; ++dx) {
                    const QRgb p = big.pixel(x * block + dx, y * block + dy);
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
                }
            const int n = block * block;
            out.setPixel(x, y, qRgba((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n, (sum[3] + n / 2) / n));
        }
    return out;
}

/// The 32 × 32 picture as an SVG: one rectangle for each run of same-coloured pixels in a row.
QString iconSvg()
{
    const QImage picture = look::IconImage(32).convertToFormat(QImage::Format_ARGB32);
    QString svg;
    QTextStream out(&svg);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\" "
           "shape-rendering=\"crispEdges\">\n";
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width();) {
            const QRgb colour = picture.pixel(x, y);
            int run = 1;
            while (x + run < picture.width() && picture.pixel(x + run, y) == colour)
                ++run;
            if (qAlpha(colour) != 0) {
                out << "  <rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\""
                    << QColor(colour).name() << '"';
                if (qAlpha(colour) != 255)
                    out << " fill-opacity=\"" << QString::number(qAlpha(colour) / 255.0, 'f', 3) << '"';
                out << "/>\n";
            }
            x += run;
        }
    out << "</svg>\n";
    return svg;
}

/// The pictures at Windows' icon sizes as one ICO file, each stored as a PNG (read since Windows Vista).
QByteArray iconIco()
{
    const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> pngs;
    for (int size : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        iconAt(size).save(&buffer, "PNG");
        pngs.append(png);
    }
    QByteArray ico;
    QDataStream out(&ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(pngs.size());  // reserved, type 1 (icon), count
    quint32 offset = 6 + 16 * pngs.size();
    for (qsizetype i = 0; i < pngs.size(); ++i) {
        const quint8 side = sizes[i] >= 256 ? 0 : quint8(sizes[i]);  // 0 stands for 256
        out << side << side << quint8(0) << quint8(0) << quint16(1) << quint16(32) << quint32(pngs[i].size())
            << offset;
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray& png : pngs)
        out.writeRawData(png.constData(), int(png.size()));
    return ico;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SIZE...\n", argv[0]);
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QFile svg(dir.filePath(QStringLiteral("scalable.svg")));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(iconSvg().toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write the scalable icon in %s\n", argv[1]);
        return 1;
    }
    QFile ico(dir.filePath(QStringLiteral("tileroots.ico")));
    if (!ico.open(QIODevice::WriteOnly) || ico.write(iconIco()) < 0) {
        std::fprintf(stderr, "cannot write the Windows icon in %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "%s: sizes are 16 to 1024 pixels\n", argv[i]);
            return 2;
        }
        if (!iconAt(size).save(dir.filePath(QString::number(size) + QStringLiteral(".png")))) {
            std::fprintf(stderr, "cannot write the %d px icon in %s\n", size, argv[1]);
            return 1;
        }
    }
    return 0;
}
