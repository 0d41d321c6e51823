// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own words in French, as the program loads them: the menus of the score box and of the
// explanations' text, and those of the number boxes, from the system's catalogue or the one beside the
// program; none found, Qt's English, and the game plays on.
#include "app/qt_french.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

/// The texts of a menu's actions, without their shortcut keys and accelerator marks.
QStringList texts(QMenu& menu)
{
    QStringList shown;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            shown << a->text().section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
    return shown;
}

const QStringList kEditMenu{"Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer", "Tout sélectionner"};

} // namespace

class QtFrenchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTextBoxesMenusAreInFrench_data()
    {
        QTest::addColumn<QString>("box");
        QTest::newRow("the score box") << "line";
        QTest::newRow("the explanations") << "text";
    }

    void theTextBoxesMenusAreInFrench()
    {
        QFETCH(QString, box);
        QTranslator words;
        const QString loaded = qt_french::Use(words, qt_french::Folders(QCoreApplication::applicationDirPath()));
        QVERIFY2(!loaded.isEmpty(), "no French catalogue of Qt's found (qt6-translations-l10n)");
        // Each menu is its box's child, and goes with it.
        QLineEdit edit;
        QPlainTextEdit text;
        text.setPlainText("7² = 49");
        QMenu* menu = box == "line" ? edit.createStandardContextMenu() : text.createStandardContextMenu();
        QCOMPARE(texts(*menu), kEditMenu);
        // The number boxes' own entries too.
        QCOMPARE(QCoreApplication::translate("QAbstractSpinBox", "&Step up"), QString("&Augmenter"));
        QCoreApplication::removeTranslator(&words);
    }

    void theCatalogueBesideTheProgramComesFirst()
    {
        // As the Windows build ships it: translations/qtbase_fr.qm beside the program.
        const QStringList system = qt_french::Folders(QString());
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkdir("translations"));
        QString systemFile;
        {
            QTranslator probe;
            systemFile = qt_french::Use(probe, {system.last()});
            QCoreApplication::removeTranslator(&probe);
        }
        QVERIFY(!systemFile.isEmpty());
        const QString beside = program.filePath("translations/qtbase_fr.qm");
        QVERIFY(QFile::copy(systemFile, beside));
        QTranslator words;
        QCOMPARE(qt_french::Use(words, qt_french::Folders(program.path())), beside);
        QCoreApplication::removeTranslator(&words);
    }

    void withNoCatalogueQtSpeaksEnglish()
    {
        QTemporaryDir nowhere;
        QTranslator words;
        QCOMPARE(qt_french::Use(words, {nowhere.path()}), QString());
        QLineEdit edit;
        QCOMPARE(texts(*edit.createStandardContextMenu()).first(), QString("Undo"));
    }
};

QTEST_MAIN(QtFrenchTest)
#include "qt_french_test.moc"
