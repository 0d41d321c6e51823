// SPDX-License-Identifier: GPL-3.0-or-later
// Each pupil's progress as the program keeps it: written whole or not at all (a writer killed before
// its file is complete leaves the last whole one), read back as written, two pupils apart, a file that
// cannot be read set aside and the pupil started afresh, names that cannot say where a file goes, the
// teacher's export, and a game for nobody that leaves the data folder empty.
#include "app/progress_store.h"
#include "app/pupils.h"
#include "game/jeu.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using progress_store::Pupil;

namespace {

/// Léa, who met 7² three times and knows 4².
Pupil lea()
{
    // Shared fixture, built afresh at every call, so a test may change its copy and still compare
    // against lea() later. It covers both ends of the boxes: 7 finishes in box 1, 4 in box 5.
    Pupil p{QStringLiteral("Léa"), {}};
    // Set before the draws, because drawn() stamps the number with this day. The export test
    // expects it back as last_drawn.
    p.progress.today = "2027-01-02";
    for (int i = 0; i < 3; ++i)
        p.progress.drawn(7);
    // The order counts: the hit moves 7 from box 1 to 2, the first miss sends it back to 1 and the
    // second leaves it there. The record becomes 3 drawn, 1 hit, 2 misses, box 1.
    p.progress.hit(7);
    p.progress.missed(7);
    p.progress.missed(7);
    for (int i = 0; i < 5; ++i) {
        p.progress.drawn(4);
        p.progress.hit(4);
    }
    p.progress.scored(jeu::Fall::Ramp, 12);
    p.progress.scored(jeu::Fall::Key, 3);
    return p;
}

// A missing or unreadable file and an empty one both give an empty array, so only a comparison
// with non-empty bytes proves that the file is there.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because QVERIFY leaves the function with a bare return. A failure here ends this
// helper, not the test that called it, though the test is still marked as failed.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. Each test works in a folder it makes or empties first, so none relies on
// another having run.
class ProgressStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPupilIsReadBackAsWritten()
    {
        QTemporaryDir folder;
        QString error;
        QVERIFY2(progress_store::Save(folder.path(), lea(), &error), qPrintable(error));
        QStringList complaints;
        jeu::Progress back = progress_store::Load(folder.path(), QStringLiteral("Léa"), &complaints);
        // The day is set by hand on the copy read back, so that the comparison turns on the
        // records and scores.
        back.today = lea().progress.today;
        QCOMPARE(back, lea().progress);
        QVERIFY(complaints.isEmpty());
        // The same pupil whatever the case of the name; a few hundred bytes.
        QCOMPARE(progress_store::FileFor(folder.path(), "LÉA"), progress_store::FileFor(folder.path(), "léa"));
        QVERIFY(QFileInfo(progress_store::FileFor(folder.path(), "Léa")).size() < 300);
    }

    void twoPupilsAreKeptApart()
    {
        QTemporaryDir folder;
        Pupil tom{QStringLiteral("Tom"), {}};
        tom.progress.drawn(9);
        tom.progress.missed(9);
        QVERIFY(progress_store::Save(folder.path(), lea(), nullptr));
        QVERIFY(progress_store::Save(folder.path(), tom, nullptr));
        QCOMPARE(progress_store::Load(folder.path(), "Tom", nullptr).numbers.size(), 1u);
        QCOMPARE(progress_store::Load(folder.path(), "Léa", nullptr).numbers.size(), 2u);
        // A pupil with no file is simply new: an empty progress, not a failure.
        QVERIFY(progress_store::Load(folder.path(), "Zoé", nullptr).numbers.empty());
        const auto all = progress_store::All(folder.path(), nullptr);
        QCOMPARE(all.size(), 2u);
        QCOMPARE(all[0].name, QString("Léa"));
        QCOMPARE(all[1].name, QString("Tom"));
    }

    void aWriterKilledBeforeItsFileIsCompleteLeavesTheLastWholeOne()
    {
        QTemporaryDir folder;
        QVERIFY(progress_store::Save(folder.path(), lea(), nullptr));
        const QString path = progress_store::FileFor(folder.path(), "Léa");
        const QByteArray whole = contents(path);
        Pupil more = lea();
        // 2 to 255 makes 254 distinct numbers, 4 and 7 among them, which is the count expected
        // once the save finally succeeds.
        for (int n = 2; n <= 255; ++n)  // a file many times bigger, cut short by the kill
            more.progress.drawn(n);
        const pid_t writer = fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            // The child dies inside Save, when the callback runs. SIGKILL cannot be caught, so no
            // destructor runs in the child and its copy of the QTemporaryDir does not delete the
            // folder the parent still needs.
            progress_store::Save(folder.path(), more, nullptr, [] { raise(SIGKILL); });
            // Were Save to return, the child would have to end here without unwinding into the
            // test runner. Its normal exit would then fail the parent's WIFSIGNALED check.
            _exit(0);  // not reached
        }
        int status = 0;
        QCOMPARE(waitpid(writer, &status, 0), writer);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The bytes are compared directly, before Load touches the folder, so this shows what the
        // kill alone left on disk.
        QCOMPARE(contents(path), whole);
        QStringList complaints;
        jeu::Progress back = progress_store::Load(folder.path(), "Léa", &complaints);
        back.today = lea().progress.today;
        QCOMPARE(back, lea().progress);
        QVERIFY(complaints.isEmpty());
        // What the killed writer left behind is no pupil's.
        QCOMPARE(progress_store::All(folder.path(), nullptr).size(), 1u);
        // The next landing writes whole again.
        QVERIFY(progress_store::Save(folder.path(), more, nullptr));
        QCOMPARE(progress_store::Load(folder.path(), "Léa", nullptr).numbers.size(), 254u);
    }

    void aFileThatCannotBeReadIsSetAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = progress_store::Write(lea());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut short") << whole.left(whole.size() / 2);
        // Every record is still intact here; only the closing marker is gone, so the loss shows by
        // that alone.
        QTest::newRow("its end lost") << whole.left(whole.lastIndexOf("end"));
        QTest::newRow("damaged") << QByteArray(whole).replace("7 3 1 2", "7 x 1 2");
        // In the row for 7 the fields are number, drawn, hits, misses and box. The box goes from 1
        // to 6, one past the last, while the line stays well formed.
        QTest::newRow("a box out of range") << QByteArray(whole).replace("7 3 1 2 1", "7 3 1 2 6");
        QTest::newRow("not a progress") << QByteArray("[General]\nsound=false\n");
        // The length is given because the first byte is zero: taken as a C string, the array would
        // be empty and repeat the first row.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe tileroots", 13);
        QTest::newRow("a later version") << QByteArray(whole).replace("tileroots progress 1", "tileroots progress 2");
        // The padding alone equals the limit, so with the valid text before it the file is over by
        // exactly that text's length.
        QTest::newRow("too big") << whole + QByteArray(progress_store::kLargestFile, '\n');
        // A valid file in itself, but put under the path for Léa: the name inside must agree with
        // the pupil asked for.
        QTest::newRow("another pupil") << progress_store::Write(Pupil{QStringLiteral("Tom"), {}});
    }

    void aFileThatCannotBeReadIsSetAside()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir folder;
        const QString path = progress_store::FileFor(folder.path(), "Léa");
        put(path, bytes);
        QStringList complaints;
        const jeu::Progress afresh = progress_store::Load(folder.path(), "Léa", &complaints);
        QVERIFY(afresh.numbers.empty());
        QCOMPARE(complaints.size(), 1);
        QVERIFY2(complaints[0].contains("set aside"), qPrintable(complaints[0]));
        // Kept, under another name, as it was.
        QVERIFY(!QFile::exists(path));
        const QStringList aside = QDir(folder.path()).entryList({"pupil-*.set-aside-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // Compared byte for byte, so setting aside is a rename or exact copy and nothing of the
        // damaged file is lost.
        QCOMPARE(contents(QDir(folder.path()).filePath(aside[0])), bytes);
        // The pupil plays on: the next landing is kept, and read back.
        QVERIFY(progress_store::Save(folder.path(), lea(), nullptr));
        QCOMPARE(progress_store::Load(folder.path(), "Léa", nullptr).numbers.size(), 2u);
    }

    void aNameCannotSayWhereAFileGoes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a first name") << "  Léa " << "Léa";
        QTest::newRow("two names") << "Jean-Paul O'Neil" << "Jean-Paul O'Neil";
        QTest::newRow("a path") << "../../etc/passwd" << "";
        // The semicolon separates the fields of the export, so a name holding one would shift the
        // columns.
        QTest::newRow("a separator") << "Léa;Tom" << "";
        QTest::newRow("a formula") << "=HYPERLINK(1)" << "";
        QTest::newRow("a line break") << "Léa\nTom" << "";
        QTest::newRow("nothing") << "   " << "";
        // With the next row this fixes the limit: 32 characters are kept, 33 are refused outright
        // rather than shortened.
        QTest::newRow("too long") << QString(33, 'a') << "";
        QTest::newRow("the longest") << QString(32, 'a') << QString(32, 'a');
    }

    void aNameCannotSayWhereAFileGoes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(progress_store::CleanName(typed), kept);
        // Whatever the name, the file is in the folder, named by a digest.
        QTemporaryDir folder;
        // The raw text goes in, not the cleaned name, so the path holds even for a name that
        // CleanName turns down.
        const QFileInfo file(progress_store::FileFor(folder.path(), typed));
        QCOMPARE(file.absolutePath(), QDir(folder.path()).absolutePath());
        QVERIFY(QRegularExpression("^pupil-[0-9a-f]{40}\\.txt$").match(file.fileName()).hasMatch());
    }

    void theTeachersExportHasALinePerPupilAndNumber()
    {
        QTemporaryDir folder;
        const QString out = folder.filePath("classe.csv");
        QString error;
        // A folder that does not exist counts as a class without pupils: the export succeeds and
        // writes the header alone.
        QVERIFY(progress_store::ExportTo(folder.filePath("nobody"), out, &error, nullptr));
        QCOMPARE(contents(out), QByteArray("pupil;n;drawn;hits;misses;box;last_drawn\n"));
        Pupil tom{QStringLiteral("Tom"), {}};
        tom.progress.missed(13);  // missed, never drawn: no day yet
        // Tom is saved first yet expected last, so the lines do not follow the order of saving.
        // The earlier classe.csv also lies in this folder and must not be taken for a pupil.
        QVERIFY(progress_store::Save(folder.path(), tom, nullptr));
        QVERIFY(progress_store::Save(folder.path(), lea(), nullptr));
        QVERIFY(progress_store::ExportTo(folder.path(), out, &error, nullptr));
        QCOMPARE(QString::fromUtf8(contents(out)), QString("pupil;n;drawn;hits;misses;box;last_drawn\n"
                                                           "Léa;4;5;5;0;5;2027-01-02\n"
                                                           "Léa;7;3;1;2;1;2027-01-02\n"
                                                           "Tom;13;0;0;1;1;\n"));
        QVERIFY(!progress_store::ExportTo(folder.path(), folder.filePath("no/such/folder/x.csv"), &error, nullptr));
        QVERIFY(!error.isEmpty());
    }

    void aGameForNobodyLeavesTheDataFolderEmpty()
    {
        // Test mode redirects the standard locations, and must be on before Folder() is asked,
        // since the folder it names is then deleted with all it holds.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName("tileroots-progress-test");
        const QString folder = progress_store::Folder();
        QDir(folder).removeRecursively();
        QTemporaryDir config;
        QSettings own(config.filePath("own.conf"), QSettings::IniFormat);
        FilePupils pupils(folder, &own);
        QVERIFY(pupils.play(QString()) == nullptr);
        QVERIFY(pupils.play(QStringLiteral("../x")) == nullptr);  // no pupil's name: nobody
        jeu::Progress nobody;
        pupils.landed(nobody);  // a landing of no pupil's
        QVERIFY(!QDir(folder).exists() || QDir(folder).isEmpty());
        // Forces any pending setting to disk; otherwise the file could be absent merely because
        // nothing had been flushed yet.
        own.sync();
        QVERIFY(!QFile::exists(config.filePath("own.conf")));  // nor the settings
        // Named, the first landing is kept, and the name for the next run.
        jeu::Progress* lea = pupils.play(QStringLiteral("Léa"));
        QVERIFY(lea);
        lea->drawn(7);
        lea->hit(7);
        // The draw and the hit change only memory; it is landed() that writes the pupil's file.
        pupils.landed(*lea);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        own.sync();
        QCOMPARE(QSettings(config.filePath("own.conf"), QSettings::IniFormat).value("player").toString(), QString("Léa"));
        QDir(folder).removeRecursively();
    }
};

// Runs the tests under a QCoreApplication, with no display needed.
QTEST_GUILESS_MAIN(ProgressStoreTest)
#include "progress_store_test.moc"
