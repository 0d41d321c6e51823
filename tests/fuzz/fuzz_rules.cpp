// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: bytes become a game played by the rules' own actions, against the recording
// window; after every action the game's invariants must hold, whatever the games practise. The first
// eight bytes seed the random source, every further byte is one action.
#include "game/jeu.h"
#include "game/random.h"
#include "harness/fake_window.h"
#include "tests/invariants.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using testing_support::FakeWindow;

[[noreturn]] void violated(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void check(bool holds, const char* what)
{
    if (!holds)
        violated(what);
}

/// The explanations as the rules see them: they hold a running fall and give it back when they close.
struct Explanations {
    bool shown = false;
    bool resume = false;
};

void checkInvariants(const FakeWindow& w, const Explanations& help, int roundSize)
{
    const std::string fault = testing_support::StateFault({
        .brickLeft = w.left,
        .brickTop = w.top,
        .brickShown = w.brickShown,
        .fill = w.fill.value_or(jeu::kClearFill),
        .chronoRunning = w.chronoRunning,
        .alerteRunning = w.alerteRunning,
        .warningShown = w.warningShown,
        .lossShown = w.lossShown,
        .newGameShown = w.newGameShown,
        .helpShown = help.shown,
        .reviewShown = !w.review.empty(),
        .practiceShown = w.practiceShown,
        .wonShown = w.wonShown,
        .roundSize = roundSize,
    });
    // The review is the record of the game's misses, as the window was given it.
    if (!w.review.empty())
        check(w.review == jeu::Missed, "the review shown is not the record of the misses");
    check(fault.empty(), fault.c_str());
    // What only the recording window shows: the panels' captions, the range and the pace.
    if (jeu::GameStarted()) {
        // A chosen range holds as it was chosen, the game's own from 2..10 on; a fall other than the
        // game's own never speeds up.
        const jeu::Squares& chosen = jeu::Practised.squares;
        if (chosen.chosen())
            check(jeu::Playable(chosen.first, chosen.last) && jeu::FirstNumber == chosen.first &&
                      jeu::NumberRange == chosen.last - chosen.first + 1,
                  "a chosen range did not hold");
        else
            check(jeu::FirstNumber == jeu::kLowestNumber && jeu::NumberRange >= jeu::kStartRange &&
                      jeu::NumberRange <= jeu::kWidestRange,
                  "range out of bounds");
        if (jeu::Practised.fall != jeu::Fall::Ramp)
            check(w.interval == jeu::kStartInterval, "a fall that is not the game's own sped up");
        for (int i = 1; i <= jeu::kColumns; ++i) {
            const jeu::TSlot& s = jeu::Slots[i];
            const auto shown = w.panels.find(s.Panel.id);
            check(shown != w.panels.end() && shown->second == std::to_string(s.Square), "a panel not showing its square");
        }
        check(jeu::TargetSlot >= 1 && jeu::TargetSlot <= jeu::kColumns, "target slot out of range");
        check(w.interval >= jeu::kFastestInterval && w.interval <= jeu::kStartInterval &&
                  w.interval % jeu::kIntervalStep == 0,
              "fall interval out of its steps");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    FakeWindow w;
    jeu::ResetModule();
    jeu::SetRandomSource({});
    jeu::BindWindow(&w);
    for (int i = 1; i <= jeu::kColumns; ++i)
        jeu::Slots[i].Panel = jeu::PanelHandle{i};
    std::uint64_t seed = 0;
    std::memcpy(&seed, data, 8);
    jeu::RandSeed(seed);

    Explanations help;
    jeu::Choice chosen;  // what the explanations have chosen for the next games
    jeu::Progress pupil; // a pupil who plays some of the games
    int roundSize = 0;
    for (std::size_t i = 8; i < size; ++i) {
        switch (data[i] % 8) {
        case 0:  // "Revoir ces carrés" (with the byte's high bit) or "Nouvelle partie", when it can be clicked
            if ((data[i] & 0x80) && w.practiceShown && !help.shown) {
                roundSize = static_cast<int>(jeu::Missed.size());
                jeu::NewPractice();
            } else if (w.newGameShown && !help.shown) {
                // Every other game a pupil's, whose bricks are drawn by box.
                jeu::BindPupil((data[i] & 0x40) ? &pupil : nullptr);
                jeu::NewGame(chosen);
            }
            break;
        case 1:
            jeu::SteerLeft();
            break;
        case 2:
            jeu::SteerRight();
            break;
        case 3:
        case 4:
            jeu::Drop();
            break;
        case 5:  // a tick, when the fall timer runs
            if (w.chronoRunning)
                jeu::FallStep();
            break;
        case 6:  // "Explications" or "Retourner au jeu"; with the byte's high bit, what the next games
                 // practise is chosen on them from the next two bytes
            if (!help.shown && (data[i] & 0x80) && i + 2 < size) {
                const int a = data[i + 1], b = data[i + 2];
                i += 2;
                chosen.fall = static_cast<jeu::Fall>(b % 3);
                chosen.squares = {};
                if (a & 1) {
                    const int first = jeu::kLowestNumber + (a >> 1) % (jeu::kHighestNumber - jeu::kColumns);
                    const int last = first + jeu::kColumns - 1 + (b >> 2) % (jeu::kHighestNumber - first - jeu::kColumns + 2);
                    chosen.squares = {first, last};
                }
            }
            if (!help.shown) {
                help.resume = w.chronoRunning;
                w.stopChrono();
            } else if (help.resume && jeu::GameInPlay()) {
                w.startChrono();
            }
            help.shown = !help.shown;
            break;
        case 7:  // a long game's score reached at once, with the range and pace it brings
            if (jeu::GameInPlay() && !jeu::Practising && i + 2 < size) {
                const auto score = static_cast<std::uint16_t>(data[i + 1] | data[i + 2] << 8);
                i += 2;
                if (score > jeu::Score) {
                    jeu::Score = score;
                    const jeu::Pace pace = jeu::PaceAt(score);
                    if (!jeu::Practised.squares.chosen())
                        jeu::NumberRange = pace.range;
                    if (jeu::Practised.fall == jeu::Fall::Ramp)
                        w.interval = pace.interval;
                }
            }
            break;
        }
        checkInvariants(w, help, roundSize);
    }
    jeu::ResetModule();
    return 0;
}
