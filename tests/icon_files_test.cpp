// SPDX-License-Identifier: GPL-3.0-or-later
// The icon files the desktop gets, read back as a desktop would: the SVG's squares redraw the 32 px
// picture pixel for pixel; every PNG has its size; those at multiples of 32 are exact enlargements;
// the 48 px one shows each pixel of the SVG drawn at 48 px, the mean of what it covers; the Windows
// program's icon holds every size Windows shows, the same pictures. (That they are still what the
// game's picture draws is the icons_drawn test's business.)
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QMap>
#include <QImage>
#include <QTest>
#include <QXmlStreamReader>

#include <cstdlib>

class IconFilesTest : public QObject {
    Q_OBJECT

private:
    QString dir = QString::fromLocal8Bit(std::getenv("TILEROOTS_ICON_DIR"));

    QImage png(int size) const { return QImage(dir + QString("/%1.png").arg(size)).convertToFormat(QImage::Format_ARGB32); }

    /// The pictures of an ICO file by their size, read as Windows reads them; empty if it is not one.
    static QMap<int, QImage> icoPictures(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        QDataStream in(bytes);
        in.setByteOrder(QDataStream::LittleEndian);
        quint16 reserved = 0, type = 0, count = 0;
        in >> reserved >> type >> count;
        if (reserved != 0 || type != 1)
            return {};
        QMap<int, QImage> pictures;
        for (int i = 0; i < count; ++i) {
            quint8 width = 0, height = 0, colours = 0, zero = 0;
            quint16 planes = 0, bits = 0;
            quint32 length = 0, offset = 0;
            in >> width >> height >> colours >> zero >> planes >> bits >> length >> offset;
            const int side = width == 0 ? 256 : width;
            const QImage picture = QImage::fromData(bytes.mid(offset, length), "PNG").convertToFormat(QImage::Format_ARGB32);
            if (width != height || picture.size() != QSize(side, side) || in.status() != QDataStream::Ok)
                return {};
            pictures.insert(side, picture);
        }
        return pictures;
    }

private Q_SLOTS:
    void theSvgRedrawsThePicture()
    {
        QFile file(dir + "/scalable.svg");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QImage drawn(32, 32, QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        QXmlStreamReader svg(&file);
        int rects = 0;
        while (!svg.atEnd()) {
            if (svg.readNext() != QXmlStreamReader::StartElement || svg.name() != QLatin1String("rect"))
                continue;
            const auto a = svg.attributes();
            QCOMPARE(a.value("height").toInt(), 1);
            const int y = a.value("y").toInt(), x = a.value("x").toInt(), width = a.value("width").toInt();
            for (int i = x; i < x + width; ++i)
                drawn.setPixel(i, y, QColor(a.value("fill").toString()).rgba());
            ++rects;
        }
        QVERIFY(!svg.hasError());
        QVERIFY(rects > 32);
        QCOMPARE(drawn, png(32));
    }

    void thePngsAtMultiplesOf32AreExactEnlargements_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void thePngsAtMultiplesOf32AreExactEnlargements()
    {
        QFETCH(int, size);
        const QImage small = png(32), big = png(size);
        QCOMPARE(big.size(), QSize(size, size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                QCOMPARE(big.pixel(x, y), small.pixel(x * 32 / size, y * 32 / size));
    }

    void the48PxPngIsWhatTheSvgCoversOfEachPixel()
    {
        const QImage small = png(32), icon = png(48);
        QCOMPARE(icon.size(), QSize(48, 48));
        // Each 48 px pixel is 2/3 of a square wide: the mean of the 2 × 2 squares of a threefold enlargement.
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                int r = 0, g = 0, b = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const QRgb p = small.pixel((2 * x + dx) / 3, (2 * y + dy) / 3);
                        r += qRed(p), g += qGreen(p), b += qBlue(p);
                    }
                const QRgb got = icon.pixel(x, y);
                QVERIFY(std::abs(qRed(got) - r / 4) <= 1 && std::abs(qGreen(got) - g / 4) <= 1 &&
                        std::abs(qBlue(got) - b / 4) <= 1);
            }
    }

    void theWindowsIconHoldsEverySize()
    {
        const auto pictures = icoPictures(dir + "/tileroots.ico");
        QCOMPARE(pictures.keys(), (QList<int>{16, 24, 32, 48, 64, 128, 256}));
        for (int size : {32, 48, 64, 128, 256})
            QCOMPARE(pictures[size], png(size));
    }
};

QTEST_GUILESS_MAIN(IconFilesTest)
#include "icon_files_test.moc"
