// SPDX-License-Identifier: GPL-3.0-or-later
#include "game/jeu.h"
#include "game/random.h"

#include <cassert>
#include <string>

namespace jeu {

OneBased<TSlot, kColumns> Slots;
std::uint16_t Score = 0;
std::uint16_t TargetSquare = 0;
std::uint8_t TargetSlot = 0;
std::uint8_t Misses = 0;
std::uint8_t NumberRange = 0;
std::uint8_t FirstNumber = kLowestNumber;
Choice Practised;
std::vector<MissedSquare> Missed;
bool Practising = false;
std::vector<std::int16_t> PracticeLeft;

namespace {
WindowOps* boundWindow = nullptr;
Progress* boundPupil = nullptr;
/// The number of the practice round's last brick: the next one shows another while others are left.
std::int16_t lastPracticeNumber = 0;
/// The number of a pupil's last brick: the next one shows another where the numbers allow.
int lastPupilNumber = 0;
} // namespace

WindowOps& Window()
{
    assert(boundWindow && "rules called before a window was bound");
    return *boundWindow;
}

void BindWindow(WindowOps* window)
{
    boundWindow = window;
}

void BindPupil(Progress* pupil)
{
    boundPupil = pupil;
}

Progress* BoundPupil()
{
    return boundPupil;
}

void ResetModule()
{
    Slots = {};
    Score = 0;
    TargetSquare = 0;
    TargetSlot = 0;
    Misses = 0;
    NumberRange = 0;
    FirstNumber = kLowestNumber;
    Practised = {};
    Missed.clear();
    Practising = false;
    PracticeLeft.clear();
    lastPracticeNumber = 0;
    lastPupilNumber = 0;
    boundWindow = nullptr;
    boundPupil = nullptr;
}

std::string Formula(int number)
{
    return std::to_string(number) + "\u00B2";
}

void DrawSlot(int i)
{
    TSlot& slot = Slots[i];
    const auto n = static_cast<std::uint16_t>(Random(NumberRange) + FirstNumber);
    slot.Number = static_cast<std::int16_t>(n);
    slot.Square = static_cast<std::uint16_t>(n * n);
    Window().setPanelCaption(slot.Panel, std::to_string(slot.Square));
}

bool AllDistinct()
{
    for (int a = 1; a < kColumns; ++a)
        for (int b = a + 1; b <= kColumns; ++b)
            if (Slots[a].Number == Slots[b].Number)
                return false;
    return true;
}

void ResetDisplay()
{
    WindowOps& w = Window();
    w.setPlayAreaFill(kClearFill);
    w.setNewGameVisible(false);
    w.setLossTextVisible(false);
    w.setScoreText("");
    w.setReview({});
    w.setPracticeVisible(false);
    w.setWonTextVisible(false);
}

namespace {

// What a new game and a practice round share: no points, no misses, nothing missed yet, the starting
// pace, five different numbers on the board and the brick in sight.
void startCounting(std::uint8_t range)
{
    Score = 0;
    Misses = 0;
    Missed.clear();
    lastPracticeNumber = 0;
    lastPupilNumber = 0;
    NumberRange = range;
    Window().setChronoInterval(kStartInterval);
    do {
        for (int i = 1; i <= kColumns; ++i)
            DrawSlot(i);
    } while (!AllDistinct());
    Window().showBrick();
}

// A practice brick's number: one of those left, never the last brick's while another is left.
std::int16_t nextPracticeNumber()
{
    std::vector<std::int16_t> choices;
    for (std::int16_t n : PracticeLeft)
        if (n != lastPracticeNumber)
            choices.push_back(n);
    if (choices.empty())  // the last one left
        choices = PracticeLeft;
    return choices[Random(static_cast<std::uint32_t>(choices.size()))];
}

} // namespace

void InitGame(const Choice& choice)
{
    Practising = false;
    PracticeLeft.clear();
    Practised = choice;
    Squares& squares = Practised.squares;
    if (squares.chosen() && !Playable(squares.first, squares.last))
        squares = {};
    // A chosen range holds for the whole game; the game's own numbers start at 2..10.
    FirstNumber = static_cast<std::uint8_t>(squares.chosen() ? squares.first : kLowestNumber);
    startCounting(squares.chosen() ? static_cast<std::uint8_t>(squares.last - squares.first + 1) : PaceAt(0).range);
}

void InitPractice()
{
    if (Missed.empty())
        return;
    PracticeLeft.clear();
    for (const MissedSquare& m : Missed)
        PracticeLeft.push_back(m.Number);
    Practising = true;
    // The numbers the game had reached, which every reviewed number lies within: a chosen range, or
    // the game's own as far as they had widened.
    startCounting(NumberRange);
}

void NewGame(const Choice& choice)
{
    ResetDisplay();
    InitGame(choice);
    LaunchBrick();
}

void NewPractice()
{
    if (Missed.empty())
        return;
    ResetDisplay();
    InitPractice();
    LaunchBrick();
}

bool PracticeWon()
{
    return Practising && PracticeLeft.empty();
}

namespace {

// The brick's number goes where the board already shows it, else on a slot drawn at random; the board
// stays five different numbers either way.
void target(std::int16_t n)
{
    TargetSlot = 0;
    for (int i = 1; i <= kColumns; ++i)
        if (Slots[i].Number == n)
            TargetSlot = static_cast<std::uint8_t>(i);
    if (TargetSlot == 0) {
        TargetSlot = static_cast<std::uint8_t>(Random(kColumns) + 1);
        TSlot& slot = Slots[TargetSlot];
        slot.Number = n;
        slot.Square = static_cast<std::uint16_t>(n * n);
        Window().setPanelCaption(slot.Panel, std::to_string(slot.Square));
    }
}

} // namespace

void LaunchBrick()
{
    WindowOps& w = Window();
    if (Practising) {
        const std::int16_t n = nextPracticeNumber();
        lastPracticeNumber = n;
        target(n);
    } else if (boundPupil) {
        lastPupilNumber = WeightedNumber(*boundPupil, FirstNumber, NumberRange, lastPupilNumber);
        target(static_cast<std::int16_t>(lastPupilNumber));
    } else {
        TargetSlot = static_cast<std::uint8_t>(Random(kColumns) + 1);
    }
    if (boundPupil)
        boundPupil->drawn(Slots[TargetSlot].Number);
    w.setBrickTop(kEntryTop);
    w.setBrickLeft(kEntryLeft);
    w.setBrickCaption(Formula(Slots[TargetSlot].Number));
    TargetSquare = Slots[TargetSlot].Square;
    if (Practised.fall != Fall::Key)
        w.startChrono();
    w.happened({.kind = Event::Kind::Launched, .number = Slots[TargetSlot].Number, .column = kEntryColumn,
                .square = Slots[kEntryColumn].Square});
}

} // namespace jeu
