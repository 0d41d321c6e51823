// SPDX-License-Identifier: GPL-3.0-or-later
// The freshly opened window: every control in its place, look and order, and nothing else shown.
#include "tests/window_fixture.h"
#include "window/choice_panel.h"
#include "window/pupil_panel.h"
#include "window/controls.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

using testing_support::OpenWindow;
using testing_support::Picture;

// Compares a newly opened TForm1 with fixed expected values: widget properties, the focus chain,
// and pixels of a rendered picture. Qt Test calls init before each test slot and each data row and
// cleanup after it, so a slot may open the explanations or move the brick without affecting the
// next one. Positions are client pixels, and the picture checks use them directly as image
// coordinates, which holds only at a device pixel ratio of 1. The application palette outlives a
// window, and the last slot changes it.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;

    /// The text a control shows, whatever its kind.
    static QString textOf(QWidget* w)
    {
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* p = qobject_cast<BevelPanel*>(w))
            return p->text();
        if (auto* b = qobject_cast<QPushButton*>(w))
            return b->text();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        // A kind of control not handled above reads as empty, so a table row that expects text
        // from such a control needs its own branch here.
        return QString();
    }

private Q_SLOTS:
    void init()
    {
        form = OpenWindow();
        // A failed check in init makes Qt Test skip the slot, so the slots can use form without
        // testing it for null.
        QVERIFY(form);
    }
    void cleanup() { form.reset(); }

    void controlsStandAtTheirPlacesWithTheirTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        // QRect takes left, top, width and height, so the right edge is at 168 + 281 - 1 = 448 and
        // the bottom at 48 + 353 - 1 = 400. The picture test samples the outline at these edges.
        QTest::newRow("Shape1") << "Shape1" << QRect(168, 48, 281, 353) << "" << true;
        QTest::newRow("Label1") << "Label1" << QRect(24, 88, 53, 23) << "Score :" << true;
        QTest::newRow("Label2") << "Label2" << QRect(200, 184, 214, 95) << "Perdu !" << false;
        QTest::newRow("Label3") << "Label3" << QRect(136, 456, 348, 29) << "Vous n'avez plus le droit à l'erreur !" << false;
        QTest::newRow("Label4") << "Label4" << QRect(457, 48, 136, 253) << "" << false;
        QTest::newRow("Label5") << "Label5" << QRect(200, 184, 214, 95) << "Bravo !" << false;
        QTest::newRow("calcul") << "calcul" << QRect(280, 48, 57, 33) << "" << false;
        // The panels are 57 wide but stand 56 apart, so neighbours share one pixel column: this
        // one covers 168 to 224 and the next starts at 224. The fifth ends at 392 + 57 - 1 = 448,
        // level with the play area's right edge, and their top row 400 is its bottom row.
        QTest::newRow("Panel2") << "Panel2" << QRect(168, 400, 57, 33) << "" << true;
        QTest::newRow("Panel3") << "Panel3" << QRect(224, 400, 57, 33) << "" << true;
        QTest::newRow("Panel4") << "Panel4" << QRect(280, 400, 57, 33) << "" << true;
        QTest::newRow("Panel5") << "Panel5" << QRect(336, 400, 57, 33) << "" << true;
        QTest::newRow("Panel6") << "Panel6" << QRect(392, 400, 57, 33) << "" << true;
        QTest::newRow("Button1") << "Button1" << QRect(168, 16, 129, 25) << "Nouvelle partie" << true;
        QTest::newRow("Button4") << "Button4" << QRect(457, 16, 136, 25) << "Revoir ces carrés" << false;
        QTest::newRow("Edit1") << "Edit1" << QRect(24, 120, 97, 31) << "" << true;
        QTest::newRow("Button2") << "Button2" << QRect(320, 16, 129, 25) << "Explications" << true;
        // The text is compared character by character, including the spaces before two of the line
        // breaks.
        QTest::newRow("Memo1") << "Memo1" << QRect(16, 48, 577, 385)
                               << "Cliquez sur Nouvelle partie pour commencer.\n"
                                  "\n"
                                  "Une brique sur laquelle est inscrite un calcul va apparaître et tomber petit à \n"
                                  "petit. Utilisez les flèches droite et gauche pour la diriger et faire en sorte \n"
                                  "qu'elle tombe sur le bon résultat.\n"
                                  "\n"
                                  "Vous pouvez accélérer la chute avec la flèche bas.\n"
                                  "\n"
                                  "A chaque erreur, le fond devient plus sombre. Au bout de 9 erreurs, un\n"
                                  "message d'alerte clignote. A la dixième erreur, vous avez perdu.\n"
                                  "La touche M coupe le son ou le remet.\n"
                                  "Après une partie perdue, Revoir ces carrés fait rejouer les carrés manqués.\n"
                                  "Ci-dessous, choisissez les carrés et la chute de la prochaine partie."
                               << false;
        QTest::newRow("Button3") << "Button3" << QRect(224, 360, 153, 33) << "Retourner au jeu" << false;
    }

    void controlsStandAtTheirPlacesWithTheirTexts()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        auto* w = form->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        // Geometry is relative to the parent, so the expected rectangles are window coordinates
        // only for direct children of the form.
        QCOMPARE(w->parentWidget(), form.get());
        QCOMPARE(w->geometry(), geometry);
        // This has to come before the click below, which opens the explanations and would make
        // Memo1 count as shown.
        QCOMPARE(!w->isHidden(), shown);
        if (w == form->Memo1)  // the explanations are written as they first open
            testing_support::Click(*form, form->Button2);
        QCOMPARE(textOf(w), text);
        // The rectangle spans 0 to 592 and 0 to 484. Memo1 reaches the right limit exactly (16 +
        // 577 - 1 = 592) and Label3 the bottom one (456 + 29 - 1 = 484).
        QVERIFY(QRect(0, 0, 593, 485).contains(w->geometry()));
    }

    void theWindowHasItsTitleSizeFontsAndTimers()
    {
        QCOMPARE(form->windowTitle(), QString("TILEROOTS"));
        QCOMPARE(form->objectName(), QString("Form1"));
        QCOMPARE(Form1, form.get());
        QVERIFY(form->width() >= 593 && form->height() >= 485);

        // QFontInfo reports the face really used after font matching, while QFont would only
        // repeat the one asked for. Either of two faces is accepted.
        const QFontInfo face(form->font());
        QVERIFY2(face.family() == "Comic Sans MS" || face.family() == "Comic Neue", qPrintable(face.family()));
        QCOMPARE(form->font().pixelSize(), 16);
        QCOMPARE(form->Label2->font().pixelSize(), 67);
        QCOMPARE(form->Label3->font().pixelSize(), 21);
        QCOMPARE(QFontInfo(form->Label2->font()).family(), face.family());

        const QColor red(255, 0, 0);
        QCOMPARE(form->Label2->palette().color(QPalette::WindowText), red);
        QCOMPARE(form->Label3->palette().color(QPalette::WindowText), red);
        // Without this flag Qt would not fill the label with its Window colour, and the grey
        // checked next would exist in the palette only.
        QVERIFY(form->Label2->autoFillBackground());
        QCOMPARE(form->Label2->palette().color(QPalette::Window), QColor(80, 80, 80));
        QCOMPARE(form->calcul->background(), QColor(255, 192, 192));
        for (BevelPanel* p : {form->Panel2, form->Panel3, form->Panel4, form->Panel5, form->Panel6})
            QCOMPARE(p->background(), QColor(131, 227, 160));
        QVERIFY(form->Memo1->lineWrapMode() == QPlainTextEdit::WidgetWidth);
        QVERIFY(!form->Memo1->isReadOnly());

        auto* chrono = form->findChild<PreciseTimer*>("chrono");
        auto* alerte = form->findChild<PreciseTimer*>("alerte");
        QVERIFY(chrono && alerte);
        QVERIFY(!chrono->isActive() && !alerte->isActive());
        QCOMPARE(chrono->interval(), 1000);
        QCOMPARE(alerte->interval(), 500);
        QCOMPARE(chrono->remainingTime(), -1);
    }

    void laterControlsLieAboveEarlierOnes()
    {
        // The brick lies above "Perdu !", the explanations above the brick, "Retourner au jeu" above them.
        form->Label2->show();
        form->showBrick();
        // At top 208 the brick covers rows 208 to 240 and, from its opening left of 280, columns
        // 280 to 336. The point (300, 220) is then inside both the brick and Label2, so childAt
        // tells which lies on top.
        form->setBrickTop(208);
        QCOMPARE(form->childAt(300, 220), form->calcul);
        form->Button2Click();
        QWidget* atBrick = form->childAt(300, 220);
        // A text edit draws its text in a child viewport, so childAt may return that child instead
        // of Memo1 itself.
        QVERIFY(atBrick == form->Memo1 || form->Memo1->isAncestorOf(atBrick));
        QCOMPARE(form->childAt(form->Button3->geometry().center()), form->Button3);
    }

    void focusGoesThroughTheButtonsAndBoxesInOrder()
    {
        // The chain holds hidden controls too: they take their turn when shown.
        QList<QWidget*> chain;
        // The focus chain is a ring, so the walk can start at any member and ends when it comes
        // back to it. The body has to run once before the test, since w equals Button1 at the
        // start.
        QWidget* w = form->Button1;
        do {
            // A number box's own line of text takes the focus with it, not after it.
            if (w->focusPolicy() & Qt::TabFocus && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
                chain << w;
            w = w->nextInFocusChain();
        } while (w != form->Button1);
        // "Retourner au jeu" right after the text, and what to practise after it.
        QList<QWidget*> expected{form->Button1, form->Button4, form->Label4, form->Edit1,
                                 form->Button2, form->Memo1,   form->Button3};
        // A name that is not found adds a null entry, which cannot match the chain, so a renamed
        // control fails the comparison.
        for (const char* name : {"CheckBox1", "SpinEdit1", "SpinEdit2", "RadioButton1", "RadioButton2", "RadioButton3"})
            expected << form->Choix->findChild<QWidget*>(name);
        // Who plays, shown where progress is kept.
        for (const char* name : {"Edit2", "Button5"})
            expected << form->Eleve->findChild<QWidget*>(name);
        QCOMPARE(chain, expected);
        // The casts give the braced list a single element type, which the range loop needs to
        // deduce it.
        for (QWidget* p : {static_cast<QWidget*>(form->calcul), static_cast<QWidget*>(form->Panel2),
                           static_cast<QWidget*>(form->Panel6)})
            QCOMPARE(p->focusPolicy(), Qt::NoFocus);
    }

    void theFreshWindowShowsOnlyThePlayAreaPanelsButtonsAndScore()
    {
        const QImage img = Picture(*form);
        const QColor green(0, 128, 0), white(255, 255, 255), black(0, 0, 0), slot(131, 227, 160);
        // Green ground all round.
        for (QPoint p : {QPoint(5, 5), QPoint(100, 300), QPoint(550, 300), QPoint(300, 470), QPoint(590, 480)})
            QCOMPARE(img.pixelColor(p), green);
        // White play area with its black outline; no brick, no "Perdu !".
        for (QPoint p : {QPoint(308, 64), QPoint(200, 200), QPoint(300, 230), QPoint(430, 380)})
            QCOMPARE(img.pixelColor(p), white);
        // One point each on the left, right and top edges of Shape1.
        for (QPoint p : {QPoint(168, 200), QPoint(448, 200), QPoint(300, 48)})
            QCOMPARE(img.pixelColor(p), black);
        // Five light green panels without captions.
        for (int k = 0; k < 5; ++k)
            for (QPoint p : {QPoint(175 + 56 * k, 410), QPoint(196 + 56 * k, 416), QPoint(210 + 56 * k, 425)})
                QCOMPARE(img.pixelColor(p), slot);
        // The two buttons and the score field are drawn, not the ground.
        for (QPoint p : {QPoint(172, 20), QPoint(440, 36), QPoint(30, 135)})
            QVERIFY(img.pixelColor(p) != green);
        // "Score :" is written in dark ink.
        int ink = 0;
        for (int y = 88; y < 111; ++y)
            for (int x = 24; x < 77; ++x)
                ink += img.pixelColor(x, y).lightness() < 60;
        // The scanned area is Label1's rectangle, 53 by 23 pixels. The low threshold shows that
        // writing is there without depending on the exact glyphs of either accepted face.
        QVERIFY(ink > 20);
        // No warning under the play area, and no explanations over the ground.
        for (int y = 456; y < 485; y += 2)
            for (int x = 136; x < 484; x += 2)
                QCOMPARE(img.pixelColor(x, y), green);
        // This point is inside Memo1's rectangle but left of the play area, so it is green only
        // while the explanations are closed.
        QCOMPARE(img.pixelColor(40, 300), green);
    }

    void theIconIsAMagentaFourOnBlackOverSpeckles()
    {
        // RGB32 has no transparency and gives each pixel a plain colour value, so equal colours
        // count once in the set below.
        const QImage icon = form->windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(icon.size(), QSize(32, 32));
        QSet<QRgb> colours;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                colours.insert(icon.pixel(x, y));
        QVERIFY(colours.size() <= 16);
        QVERIFY(colours.size() >= 8);  // a speckled ground of many colours
        QCOMPARE(icon.pixelColor(6, 6), QColor(0, 0, 0));
        QCOMPARE(icon.pixelColor(14, 18), QColor(255, 0, 255));  // the 4's bar
        QCOMPARE(icon.pixelColor(18, 21), QColor(255, 0, 255));  // its stem
    }

    void captionsStayDarkUnderADarkDesktopTheme()
    {
        // The window from init was built under the default palette. It is released so that the
        // next one is created with the dark theme already in force.
        form.reset();
        QPalette dark;
        dark.setColor(QPalette::WindowText, Qt::white);
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::ButtonText, Qt::white);
        dark.setColor(QPalette::Button, QColor(40, 40, 40));
        // The palette applies to the whole application and stays set after this slot. Slots run in
        // declaration order, so one declared below would open its window under the dark theme.
        QApplication::setPalette(dark);
        form = OpenWindow();
        QVERIFY(form);
        QVERIFY(form->calcul->palette().color(QPalette::WindowText).lightness() < 60);
        QVERIFY(form->Button1->palette().color(QPalette::ButtonText).lightness() < 60);
        // A button that followed the desktop would have lightness 40 here and white text, failing
        // both this check and the one above.
        QVERIFY(form->Button1->palette().color(QPalette::Button).lightness() > 180);
        // The rendered caption of a panel is dark on the light green.
        form->Panel4->setText("100");
        const QImage img = Picture(*form);
        int darkest = 255;
        // Panel4 covers columns 280 to 336 and rows 400 to 432. The scan leaves out two pixels on
        // each side, so a dark border cannot pass for the caption's ink.
        for (int y = 402; y < 431; ++y)
            for (int x = 282; x < 335; ++x)
                darkest = std::min(darkest, img.pixelColor(x, y).lightness());
        QVERIFY(darkest < 60);
    }
};

// Supplies main, which creates the QApplication and runs the slots. Because Q_OBJECT is used in a
// .cpp file, the moc output has to be included after the class.
QTEST_MAIN(WindowLayoutTest)
#include "window_layout_test.moc"
