// SPDX-License-Identifier: GPL-3.0-or-later
// What the window plays, and the player's choice of sound kept across runs.
#include "tests/window_fixture.h"

#include "sound/speaker.h"
#include "window/settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>

using namespace testing_support;

namespace {

/// Keeps what the window asks to play.
class RecordingSpeaker : public sound::Speaker {
public:
    struct Played {
        sound::Samples samples;
        int delay = 0;                               ///< frames to wait before it sounds
        std::chrono::steady_clock::time_point asked; ///< when the window asked for it
    };
    explicit RecordingSpeaker(std::vector<Played>& played) : played_(played) {}
    void play(sound::Samples samples, int delay) override
    {
        played_.push_back({std::move(samples), delay, std::chrono::steady_clock::now()});
    }

private:
    std::vector<Played>& played_;
};

/// Whether `next` starts, on the clock, where `first` ends: its delay is the end of `first` less the
/// time between the two requests. Only the moment between the window reading the clock and asking the
/// speaker differs (a millisecond is far more), however busy the machine is.
bool followsAtOnce(const RecordingSpeaker::Played& first, const RecordingSpeaker::Played& next)
{
    using namespace std::chrono;
    const double firstEnds = first.delay + static_cast<double>(first.samples.size() / 2);
    const double between = duration<double>(next.asked - first.asked).count() * sound::kRate;
    return std::abs(next.delay - (firstEnds - between)) <= sound::kRate / 1000;
}

/// Whether `played` is the sound of `cue`.
bool is(const RecordingSpeaker::Played& played, const jeu::Cue& cue)
{
    return played.samples == sound::Render(cue);
}

} // namespace

class WindowSoundTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::vector<RecordingSpeaker::Played> played;
    QTemporaryDir home;

    QString settingsFile() const { return home.filePath(QStringLiteral("tileroots/settings")); }

    void writeSettings(const QByteArray& content)
    {
        QDir().mkpath(home.filePath(QStringLiteral("tileroots")));
        QFile f(settingsFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    /// Opens the window as a run of the program does; the one before is closed first, as a run ends.
    void open(bool muteThisRun = false)
    {
        form.reset();
        form = OpenWindow(3);
        QVERIFY(form);
        form->useSettings(settingsFile(), muteThisRun);
        form->setSpeaker(std::make_unique<RecordingSpeaker>(played));
    }

private Q_SLOTS:
    void init()
    {
        played.clear();
        QVERIFY(home.isValid());
        QFile::remove(settingsFile());
    }
    void cleanup() { form.reset(); }

    void eachEventSoundsWhereTheBrickIs()
    {
        open();
        Click(*form, form->Button1);
        QCOMPARE(played.size(), 1u);
        QVERIFY(is(played[0], {.sound = jeu::Sound::Launch, .column = 3}));
        Press(*form, Qt::Key_Left);
        QCOMPARE(played.size(), 2u);
        QVERIFY(is(played[1], {.sound = jeu::Sound::Move, .column = 2}));
        QCOMPARE(played[1].delay, 0);
        form->chronoTimer();
        QCOMPARE(played.size(), 3u);
        QVERIFY(is(played[2], {.sound = jeu::Sound::Step, .column = 2, .stepsLeft = 9}));
        Press(*form, Qt::Key_Up);  // a key the game does not use: no sound
        QCOMPARE(played.size(), 3u);
    }

    void theNextBrickSoundsAfterTheOutcome()
    {
        open();
        Click(*form, form->Button1);
        const int target = jeu::TargetSlot;
        HitByKeys(*form);
        QVERIFY(played.size() >= 2);
        const auto& hit = played[played.size() - 2];
        const auto& launch = played.back();
        QVERIFY(is(hit, {.sound = jeu::Sound::Hit, .column = target}));
        QVERIFY(is(launch, {.sound = jeu::Sound::Launch, .column = 3}));
        // The launch waits for the hit to end (the hit waits, here, for the first brick's sound, which
        // the quick keys of the test did not let end).
        QVERIFY2(followsAtOnce(hit, launch),
                 qPrintable(QString("launch after %1 frames, the hit after %2 for %3")
                                .arg(launch.delay).arg(hit.delay).arg(hit.samples.size() / 2)));
    }

    void aPracticeRoundWonEndsWithItsOwnSoundInTheMiddle()
    {
        open();
        Click(*form, form->Button1);
        const int reviewed = jeu::Slots[jeu::TargetSlot].Number;
        while (jeu::Misses < jeu::kLosingMiss)
            jeu::Slots[jeu::TargetSlot].Number == reviewed ? MissByKeys(*form) : HitByKeys(*form);
        Click(*form, form->Button4);
        played.clear();
        HitByKeys(*form);
        // The hit, then the round's end after it, centred; no brick follows.
        QVERIFY(played.size() >= 2);
        const auto& hit = played[played.size() - 2];
        const auto& bravo = played.back();
        QVERIFY(is(hit, {.sound = jeu::Sound::Hit, .column = jeu::TargetSlot}));
        QVERIFY(is(bravo, {.sound = jeu::Sound::Bravo, .column = 3}));
        QVERIFY(followsAtOnce(hit, bravo));
    }

    void mTurnsTheSoundOffAndOnAndTheChoiceIsKept()
    {
        open();
        QVERIFY(form->soundOn());
        Press(*form, Qt::Key_M);
        QVERIFY(!form->soundOn());
        QCOMPARE(settings::Load(settingsFile()).sound, false);
        Click(*form, form->Button1);
        Press(*form, Qt::Key_Left);
        QCOMPARE(played.size(), 0u);
        // The next run starts silent.
        open();
        QVERIFY(!form->soundOn());
        Press(*form, Qt::Key_M);
        QVERIFY(form->soundOn());
        QCOMPARE(settings::Load(settingsFile()).sound, true);
        Click(*form, form->Button1);
        QCOMPARE(played.size(), 1u);
    }

    void mTypedAsTextOrWithControlIsNotTheSoundKey_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("in the score box") << "Edit1" << int(Qt::NoModifier);
        QTest::newRow("in the explanations") << "Memo1" << int(Qt::NoModifier);
        QTest::newRow("Ctrl+M") << "" << int(Qt::ControlModifier);
        QTest::newRow("Alt+M") << "" << int(Qt::AltModifier);
    }

    void mTypedAsTextOrWithControlIsNotTheSoundKey()
    {
        QFETCH(QString, focus);
        QFETCH(int, modifiers);
        open();
        if (focus == "Memo1")
            Click(*form, form->Button2);
        if (!focus.isEmpty()) {
            auto* w = form->findChild<QWidget*>(focus);
            QVERIFY(w);
            w->setFocus();
            QCOMPARE(QApplication::focusWidget(), w);
        }
        Press(*form, Qt::Key_M, Qt::KeyboardModifiers(modifiers));
        QVERIFY(form->soundOn());
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void muteForOneRunLeavesTheChoiceAlone()
    {
        open(true);
        QVERIFY(!form->soundOn());
        Click(*form, form->Button1);
        QCOMPARE(played.size(), 0u);
        QVERIFY(!QFile::exists(settingsFile()));
        open();
        QVERIFY(form->soundOn());
    }

    void aDamagedSettingsFileMeansTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("sound");
        QTest::newRow("off") << QByteArray("sound=off\n") << false;
        QTest::newRow("off, no newline, spaces") << QByteArray("  sound=off") << false;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13sound=maybe\n", 15) << true;
        QTest::newRow("too big") << QByteArray("sound=off\n").append(QByteArray(5000, 'x')) << true;
        QTest::newRow("unknown names kept out") << QByteArray("volume=3\nsound=off\n") << false;
    }

    void aDamagedSettingsFileMeansTheDefaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, sound);
        writeSettings(content);
        open();
        QCOMPARE(form->soundOn(), sound);
    }

    void anUnwritableSettingsFolderIsNoCrash()
    {
        // The settings folder is a file: nothing can be written, the choice holds for this run.
        QDir(home.filePath(QStringLiteral("tileroots"))).removeRecursively();
        QFile blocker(home.filePath(QStringLiteral("tileroots")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        open();
        Press(*form, Qt::Key_M);
        QVERIFY(!form->soundOn());
        QVERIFY(!settings::Save(settingsFile(), {.sound = false}));
        QFile::remove(home.filePath(QStringLiteral("tileroots")));
    }
};

QTEST_MAIN(WindowSoundTest)
#include "window_sound_test.moc"
