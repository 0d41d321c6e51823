// SPDX-License-Identifier: GPL-3.0-or-later
// The player's choice of sound kept across runs as Qt keeps a program's settings; what an earlier
// release kept carried over once; damaged, oversized or unwritable settings never in the way.
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Checks loading and saving of the sound choice against real files in a temporary folder, with two
// possible sources: the INI store and the plain file of an earlier release. Tests prepare the
// files where needed, open the store through store() or load(), and compare the result. Every
// load() builds a new QSettings, which stands for another run of the program; init() empties the
// folder first, so no test depends on what another left.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    QString storeFile() const { return home.filePath(QStringLiteral("tileroots/tileroots.conf")); }
    QString earlierFile() const { return home.filePath(QStringLiteral("tileroots/settings")); }

    /// The store as a run opens it.
    std::unique_ptr<QSettings> store() const
    {
        return std::make_unique<QSettings>(storeFile(), QSettings::IniFormat);
    }

    /// What a run reads.
    settings::Settings load() const
    {
        // The store lives until this method returns, and its destructor writes pending changes, so
        // whatever Load sets in it is written by then at the latest.
        const auto s = store();
        return settings::Load(*s, earlierFile());
    }

    static void write(const QString& file, const QByteArray& content)
    {
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The whole folder goes, since
    // a test may leave a folder where a file belongs.
    void init()
    {
        QVERIFY(home.isValid());
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
    }

    void theChoiceIsKeptForTheNextRun()
    {
        QCOMPARE(load().sound, true);
        {
            const auto s = store();
            QVERIFY(settings::Save(*s, {.sound = false}));
        }
        QCOMPARE(load().sound, false);
        {
            const auto s = store();
            QVERIFY(settings::Save(*s, {.sound = true}));
        }
        QCOMPARE(load().sound, true);
    }

    void anEarlierReleasesChoiceIsCarriedOverOnce()
    {
        write(earlierFile(), "sound=off\n");
        QCOMPARE(load().sound, false);
        QVERIFY2(!QFile::exists(earlierFile()), "the earlier file is left once carried over");
        // Read without settings::Load, to see that the choice reached the store itself, and in the
        // form "false" rather than the earlier file's "off".
        QCOMPARE(QSettings(storeFile(), QSettings::IniFormat).value("sound").toString(), QStringLiteral("false"));
        QCOMPARE(load().sound, false);
        // The store's own choice comes before an earlier file's, should one be there again.
        {
            const auto s = store();
            QVERIFY(settings::Save(*s, {.sound = true}));
        }
        write(earlierFile(), "sound=off\n");
        QCOMPARE(load().sound, true);
    }

    void anEarlierChoiceIsHonouredWhereTheStoreCannotBeWritten()
    {
        write(earlierFile(), "sound=off\n");
        QVERIFY(QDir().mkpath(storeFile())); // a folder where the store's file would go
        QCOMPARE(load().sound, false);
        // Removal has to depend on a successful write to the store: otherwise the next run would
        // fall back to sound on.
        QVERIFY2(QFile::exists(earlierFile()), "the only copy of the choice is removed");
    }

    void damagedSettingsMeanSoundOn_data()
    {
        QTest::addColumn<QString>("which"); // "store" or "earlier"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sound");
        QTest::newRow("store: off") << "store" << QByteArray("[General]\nsound=false\n") << false;
        QTest::newRow("store: off by hand, no section, spaces") << "store" << QByteArray("  sound = off") << false;
        QTest::newRow("store: empty") << "store" << QByteArray() << true;
        // The length is given because the content starts with a zero byte, at which a C string
        // would end.
        QTest::newRow("store: garbage") << "store" << QByteArray("\x00\xff\x13[sound=maybe\n", 15) << true;
        QTest::newRow("store: a value that is no choice") << "store" << QByteArray("sound=maybe\n") << true;
        // The content is 12 + 5000 = 5012 bytes and opens with a valid "false", so a result of
        // true shows that size alone rules it out.
        QTest::newRow("store: too big") << "store" << QByteArray("sound=false\n").append(QByteArray(5000, '#')) << true;
        QTest::newRow("store: unknown names kept out") << "store" << QByteArray("volume=3\nsound=false\n") << false;
        QTest::newRow("earlier: off, no newline, spaces") << "earlier" << QByteArray("  sound=off") << false;
        QTest::newRow("earlier: garbage") << "earlier" << QByteArray("\x00\xff\x13sound=maybe\n", 15) << true;
        QTest::newRow("earlier: too big") << "earlier" << QByteArray("sound=off\n").append(QByteArray(5000, 'x')) << true;
    }

    void damagedSettingsMeanSoundOn()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, content);
        QFETCH(bool, sound);
        write(which == "store" ? storeFile() : earlierFile(), content);
        QCOMPARE(load().sound, sound);
    }

    void aDamagedStoreTakesTheNextChoice()
    {
        write(storeFile(), QByteArray("\x00\xff\x13[sound=maybe\n", 15));
        {
            const auto s = store();
            QCOMPARE(settings::Load(*s, earlierFile()).sound, true);
            QVERIFY(settings::Save(*s, {.sound = false}));
        }
        QCOMPARE(load().sound, false);
    }

    void anUnwritablePlaceKeepsNothingAndSaysSo()
    {
        // The settings folder is a file: nothing can be written there.
        write(home.filePath("tileroots"), "not a folder");
        // Both settings paths lie below this file, so neither can exist: loading gives the default
        // and Save must return false.
        const auto s = store();
        QCOMPARE(settings::Load(*s, earlierFile()).sound, true);
        QVERIFY(!settings::Save(*s, {.sound = false}));
    }
};

// This main creates no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
