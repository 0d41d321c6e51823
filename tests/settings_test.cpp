// SPDX-License-Identifier: GPL-3.0-or-later
// The player's choices (the sound, what a new game practises) kept across runs as Qt keeps a
// program's settings, over a school's defaults for every account; what cannot be played passed over
// and said; damaged, oversized or unwritable settings never in the way.
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(jeu::Choice)

class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

    /// The player's own settings, and the school's, as a run finds them on Linux.
    QString ownFile() const { return home.filePath(QStringLiteral("config/tileroots/tileroots.conf")); }
    QString schoolFile() const { return home.filePath(QStringLiteral("xdg/tileroots/tileroots.conf")); }

    static std::unique_ptr<QSettings> open(const QString& file)
    {
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    }

    /// What a run reads; what it complains of goes to `complaints`.
    settings::Settings load(QStringList* complaints = nullptr) const
    {
        const auto own = open(ownFile());
        const auto school = open(schoolFile());
        return settings::Load(*own, *school, complaints);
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

    void nothingKeptIsTheGameAsItAlwaysWas()
    {
        QStringList complaints;
        const settings::Settings s = load(&complaints);
        QCOMPARE(s.sound, true);
        QCOMPARE(s.choice, jeu::Choice{});
        QVERIFY(complaints.isEmpty());
    }

    void theSoundsChoiceIsKeptForTheNextRun()
    {
        {
            const auto own = open(ownFile());
            QVERIFY(settings::SaveSound(*own, false));
        }
        QCOMPARE(load().sound, false);
        {
            const auto own = open(ownFile());
            QVERIFY(settings::SaveSound(*own, true));
        }
        QCOMPARE(load().sound, true);
    }

    void whatToPractiseIsKeptForTheNextRunUnderItsTwoKeys()
    {
        const jeu::Choice choice{.squares = {11, 20}, .fall = jeu::Fall::Key};
        {
            const auto own = open(ownFile());
            QVERIFY(settings::SaveSound(*own, false));
            QVERIFY(settings::SaveChoice(*own, choice));
        }
        QCOMPARE(load().choice, choice);
        QCOMPARE(load().sound, false);  // each key apart: the sound's is kept too
        const auto kept = open(ownFile());
        QCOMPARE(kept->value("squares").toString(), QStringLiteral("11-20"));
        QCOMPARE(kept->value("fall").toString(), QStringLiteral("key"));
        QCOMPARE(kept->childGroups(), QStringList());  // all in [General]
    }

    void theSchoolsSettingsAreEveryAccountsDefaults()
    {
        write(schoolFile(), "[General]\nsquares=11-20\nfall=steady\nsound=false\n");
        const settings::Settings s = load();
        QCOMPARE(s.choice, (jeu::Choice{.squares = {11, 20}, .fall = jeu::Fall::Steady}));
        QCOMPARE(s.sound, false);
    }

    void thePlayersOwnChoiceComesFirstKeyByKey()
    {
        write(schoolFile(), "[General]\nsquares=11-20\nfall=steady\n");
        write(ownFile(), "[General]\nfall=key\n");
        QCOMPARE(load().choice, (jeu::Choice{.squares = {11, 20}, .fall = jeu::Fall::Key}));
        // The game's own numbers, chosen by the player over the school's range.
        {
            const auto own = open(ownFile());
            QVERIFY(settings::SaveChoice(*own, {.squares = {}, .fall = jeu::Fall::Ramp}));
        }
        QCOMPARE(load().choice, jeu::Choice{});
        QCOMPARE(open(ownFile())->value("squares").toString(), QStringLiteral("ramp"));
    }

    void aValueThatCannotBePlayedIsPassedOverAndSaid_data()
    {
        QTest::addColumn<QByteArray>("own");
        QTest::addColumn<QByteArray>("school");
        QTest::addColumn<jeu::Choice>("played");
        QTest::addColumn<int>("complaints");
        const jeu::Choice none;
        const jeu::Choice schools{.squares = {11, 20}, .fall = jeu::Fall::Steady};
        QTest::newRow("20-11") << QByteArray("squares=20-11\n") << QByteArray() << none << 1;
        QTest::newRow("2-4, too few") << QByteArray("squares=2-4\n") << QByteArray() << none << 1;
        QTest::newRow("abc") << QByteArray("squares=abc\n") << QByteArray() << none << 1;
        QTest::newRow("300-400") << QByteArray("squares=300-400\n") << QByteArray() << none << 1;
        QTest::newRow("1-10, below 2") << QByteArray("squares=1-10\n") << QByteArray() << none << 1;
        QTest::newRow("251-256") << QByteArray("squares=251-256\n") << QByteArray() << none << 1;
        QTest::newRow("empty") << QByteArray("squares=\n") << QByteArray() << none << 1;
        QTest::newRow("fall=fast") << QByteArray("fall=fast\n") << QByteArray() << none << 1;
        QTest::newRow("both wrong") << QByteArray("squares=-5\nfall=2\n") << QByteArray() << none << 2;
        QTest::newRow("spaces and case, played") << QByteArray("squares= 11 - 20 \nfall=Steady\n") << QByteArray()
                                                 << schools << 0;
        QTest::newRow("the player's wrong, the school's played")
            << QByteArray("squares=20-11\nfall=fast\n") << QByteArray("squares=11-20\nfall=steady\n") << schools << 2;
        QTest::newRow("the school's wrong") << QByteArray() << QByteArray("squares=0-0\nfall=slow\n") << none << 2;
    }

    void aValueThatCannotBePlayedIsPassedOverAndSaid()
    {
        QFETCH(QByteArray, own);
        QFETCH(QByteArray, school);
        QFETCH(jeu::Choice, played);
        QFETCH(int, complaints);
        if (!own.isEmpty())
            write(ownFile(), "[General]\n" + own);
        if (!school.isEmpty())
            write(schoolFile(), "[General]\n" + school);
        QStringList said;
        QCOMPARE(load(&said).choice, played);
        QCOMPARE(said.size(), complaints);
        for (const QString& line : said) {
            QVERIFY2(!line.contains('\n'), qPrintable(line));
            QVERIFY2(line.contains("cannot be played"), qPrintable(line));
        }
    }

    void damagedSettingsMeanTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sound");
        QTest::newRow("off") << QByteArray("[General]\nsound=false\n") << false;
        QTest::newRow("off by hand, no section, spaces") << QByteArray("  sound = off") << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13[sound=maybe\n", 15) << true;
        QTest::newRow("a value that is no choice") << QByteArray("sound=maybe\n") << true;
        QTest::newRow("too big") << QByteArray("sound=false\nsquares=11-20\n").append(QByteArray(5000, '#')) << true;
        QTest::newRow("unknown names kept out") << QByteArray("volume=3\nsound=false\n") << false;
    }

    void damagedSettingsMeanTheDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, sound);
        write(ownFile(), content);
        const settings::Settings s = load();
        QCOMPARE(s.sound, sound);
        QCOMPARE(s.choice, jeu::Choice{});
    }

    void aDamagedStoreTakesTheNextChoice()
    {
        write(ownFile(), QByteArray("\x00\xff\x13[sound=maybe\n", 15));
        {
            const auto own = open(ownFile());
            const auto school = open(schoolFile());
            QCOMPARE(settings::Load(*own, *school).sound, true);
            QVERIFY(settings::SaveSound(*own, false));
        }
        QCOMPARE(load().sound, false);
    }

    void anUnwritablePlaceKeepsNothingAndSaysSo()
    {
        // The settings folder is a file: nothing can be written there.
        write(home.filePath("config/tileroots"), "not a folder");
        const auto own = open(ownFile());
        QVERIFY(!settings::SaveSound(*own, false));
        QVERIFY(!settings::SaveChoice(*own, {.squares = {11, 20}}));
    }
};

// This main creates no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(SettingsTest)
#include "settings_test.moc"
