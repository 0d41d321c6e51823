// SPDX-License-Identifier: GPL-3.0-or-later
// What the window hands its player to hear, and the M key that switches the sound.
#include "tests/window_fixture.h"

#include "sound/player.h"
#include "sound/synth.h"
#include "tests/recording_speaker.h"

#include <chrono>
#include <cmath>

using namespace testing_support;

namespace {

/// Whether `next` starts, on the clock, where `first` ends: its delay is the end of `first` less the
/// time between the two requests. Only the moment between the player reading the clock and asking the
/// speaker differs (a millisecond is far more), however busy the machine is.
bool followsAtOnce(const Played& first, const Played& next)
{
    using namespace std::chrono;
    const double firstEnds = first.delay + static_cast<double>(sound::Frames(first.cue));
    const double between = duration<double>(next.asked - first.asked).count() * sound::kRate;
    return std::abs(next.delay - (firstEnds - between)) <= sound::kRate / 1000;
}

} // namespace

class WindowSoundTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TForm1> form;
    std::vector<Played> played;
    std::vector<bool> kept; ///< each choice the player was told to keep

    /// Opens the window as a run of the program does, with the sound on or off.
    void open(bool on = true)
    {
        form = OpenWindow(3);
        QVERIFY(form);
        form->setPlayer(std::make_unique<sound::Player>(std::make_unique<RecordingSpeaker>(played), on,
                                                        [this](bool now) { kept.push_back(now); }));
    }

private Q_SLOTS:
    void init()
    {
        played.clear();
        kept.clear();
    }
    void cleanup() { form.reset(); }

    void eachEventSoundsWhereTheBrickIs()
    {
        open();
        Click(*form, form->Button1);
        QCOMPARE(played.size(), 1u);
        QCOMPARE(played[0].cue, (sound::Cue{.sound = sound::Sound::Launch, .column = 3}));
        Press(*form, Qt::Key_Left);
        QCOMPARE(played.size(), 2u);
        QCOMPARE(played[1].cue, (sound::Cue{.sound = sound::Sound::Move, .column = 2}));
        QCOMPARE(played[1].delay, 0);
        form->chronoTimer();
        QCOMPARE(played.size(), 3u);
        QCOMPARE(played[2].cue, (sound::Cue{.sound = sound::Sound::Step, .column = 2, .stepsLeft = 9}));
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
        QCOMPARE(hit.cue, (sound::Cue{.sound = sound::Sound::Hit, .column = target}));
        QCOMPARE(launch.cue, (sound::Cue{.sound = sound::Sound::Launch, .column = 3}));
        // The launch waits for the hit to end (the hit waits, here, for the first brick's sound, which
        // the quick keys of the test did not let end).
        QVERIFY2(followsAtOnce(hit, launch),
                 qPrintable(QString("launch after %1 frames, the hit after %2 for %3")
                                .arg(launch.delay).arg(hit.delay).arg(sound::Frames(hit.cue))));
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
        QCOMPARE(hit.cue, (sound::Cue{.sound = sound::Sound::Hit, .column = jeu::TargetSlot}));
        QCOMPARE(bravo.cue, (sound::Cue{.sound = sound::Sound::Bravo, .column = 3}));
        QVERIFY(followsAtOnce(hit, bravo));
    }

    void mTurnsTheSoundOffAndOnAndTheChoiceIsKept()
    {
        open();
        QVERIFY(form->soundOn());
        Press(*form, Qt::Key_M);
        QVERIFY(!form->soundOn());
        Click(*form, form->Button1);
        Press(*form, Qt::Key_Left);
        QCOMPARE(played.size(), 0u);
        Press(*form, Qt::Key_M);
        QVERIFY(form->soundOn());
        Press(*form, Qt::Key_Left);
        QCOMPARE(played.size(), 1u);
        QCOMPARE(kept, (std::vector<bool>{false, true}));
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
        QVERIFY(kept.empty());
    }

    void startedSilentPlaysNothingUntilM()
    {
        open(false);
        QVERIFY(!form->soundOn());
        Click(*form, form->Button1);
        HitByKeys(*form);
        QCOMPARE(played.size(), 0u);
        Press(*form, Qt::Key_M);
        Press(*form, Qt::Key_Right);
        QCOMPARE(played.size(), 1u);
        QCOMPARE(played[0].cue.sound, sound::Sound::Move);
    }
};

QTEST_MAIN(WindowSoundTest)
#include "window_sound_test.moc"
