// SPDX-License-Identifier: GPL-3.0-or-later
// At a scale factor of 2 the window is twice the size, in the same proportions, drawn at the
// screen's own density: lines and the icon stay sharp instead of being blown up.
#include "tests/window_fixture.h"

#include <QApplication>

using namespace testing_support;

class WindowHiDpiTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

private Q_SLOTS:
    void init()
    {
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        form = OpenWindow(9);
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void theWindowIsTwiceTheSizeWithItsLayoutScaled()
    {
        QCOMPARE(form->devicePixelRatio(), 2.0);
        const QImage img = Picture(*form);  // device pixels
        QCOMPARE(img.size(), form->size() * 2);
        QVERIFY(img.width() >= 2 * 593 && img.height() >= 2 * 485);

        const QColor green(0, 128, 0), white(255, 255, 255), black(0, 0, 0), slot(131, 227, 160);
        for (QPoint p : {QPoint(5, 5), QPoint(100, 300), QPoint(550, 300), QPoint(300, 470)})
            QCOMPARE(img.pixelColor(p * 2), green);
        for (QPoint p : {QPoint(308, 64), QPoint(200, 200), QPoint(430, 380)})
            QCOMPARE(img.pixelColor(p * 2), white);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(img.pixelColor(QPoint(196 + 56 * k, 416) * 2), slot);
        // The play area's outline is one client pixel: exactly two device pixels, sharp.
        for (int y : {200, 300}) {
            QCOMPARE(img.pixelColor(2 * 168, 2 * y), black);
            QCOMPARE(img.pixelColor(2 * 168 + 1, 2 * y), black);
            QCOMPARE(img.pixelColor(2 * 168 + 2, 2 * y), white);
            QCOMPARE(img.pixelColor(2 * 168 - 1, 2 * y), green);
            QCOMPARE(img.pixelColor(2 * 448 + 1, 2 * y), black);
            QCOMPARE(img.pixelColor(2 * 448 - 1, 2 * y), white);
        }
        // The brick lines up with a panel at the doubled place.
        Click(*form, form->Button1);
        const QImage game = Picture(*form);
        QCOMPARE(game.pixelColor(2 * 284, 2 * 52), QColor(255, 192, 192));
        QCOMPARE(game.pixelColor(2 * 284, 2 * 46), green);
    }

    void textIsDrawnAtTheScreensDensity()
    {
        // "Score :" drawn at 2× has fine strokes: runs of dark pixels one or two device pixels across
        // exist, which an enlarged 1× picture (runs of at least two) would not have in odd widths.
        const QImage img = Picture(*form);
        int dark = 0, oddRuns = 0;
        for (int y = 2 * 88; y < 2 * 111; ++y) {
            int run = 0;
            for (int x = 2 * 24; x < 2 * 77; ++x) {
                const QColor c = img.pixelColor(x, y);
                const bool isDark = std::max({c.red(), c.green(), c.blue()}) < 90;  // ink, not the green ground
                dark += isDark;
                if (isDark) {
                    ++run;
                } else {
                    oddRuns += run % 2;
                    run = 0;
                }
            }
        }
        QVERIFY(dark > 80);
        QVERIFY2(oddRuns > 10, "the text looks like an enlarged 1× picture");
    }

    void theReviewStaysWholeAtTheScreensDensity()
    {
        // A loss with many different squares missed: every line of the review fits in its place.
        Click(*form, form->Button1);
        while (jeu::Misses < jeu::kLosingMiss)
            MissByKeys(*form);
        QVERIFY(form->Label4->isVisible());
        QVERIFY(form->Label4->text().count('\n') >= 3);
        const QRect place = form->Label4->geometry();
        const QSize needed = form->Label4->sizeHint();
        QVERIFY2(needed.width() <= place.width() && needed.height() <= place.height(),
                 qPrintable(QString("%1x%2").arg(needed.width()).arg(needed.height())));
        const QImage img = Picture(*form);
        int ink = 0;
        for (int y = 2 * place.top(); y < 2 * (place.bottom() + 1); ++y)
            for (int x = 2 * place.left(); x < 2 * (place.right() + 1); ++x)
                ink += img.pixelColor(x, y).lightness() < 60;
        QVERIFY(ink > 400);
    }

    void theIconHasASharpRenderingForTheDensity()
    {
        const QPixmap pixmap = form->windowIcon().pixmap(QSize(32, 32), 2.0);
        const QImage icon = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(icon.size(), QSize(64, 64));
        const QImage base = form->windowIcon().pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(base.size(), QSize(32, 32));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                QCOMPARE(icon.pixel(x, y), base.pixel(x / 2, y / 2));
    }
};

QTEST_MAIN(WindowHiDpiTest)
#include "window_hidpi_test.moc"
