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

namespace {
WindowOps* boundWindow = nullptr;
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

void ResetModule()
{
    Slots = {};
    Score = 0;
    TargetSquare = 0;
    TargetSlot = 0;
    Misses = 0;
    NumberRange = 0;
    boundWindow = nullptr;
}

std::string Formula(int number)
{
    return std::to_string(number) + "\u00B2";
}

void DrawSlot(int i)
{
    TSlot& slot = Slots[i];
    const auto n = static_cast<std::uint16_t>(Random(NumberRange) + 2);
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
}

void InitGame()
{
    Score = 0;
    Misses = 0;
    const Pace pace = PaceAt(Score);
    NumberRange = pace.range;
    Window().setChronoInterval(pace.interval);
    do {
        for (int i = 1; i <= kColumns; ++i)
            DrawSlot(i);
    } while (!AllDistinct());
    Window().showBrick();
}

void LaunchBrick()
{
    WindowOps& w = Window();
    TargetSlot = static_cast<std::uint8_t>(Random(kColumns) + 1);
    w.setBrickTop(kEntryTop);
    w.setBrickLeft(kEntryLeft);
    w.setBrickCaption(Formula(Slots[TargetSlot].Number));
    TargetSquare = Slots[TargetSlot].Square;
    w.startChrono();
    w.happened({.kind = Event::Kind::Launched, .number = Slots[TargetSlot].Number, .column = kEntryColumn,
                .square = Slots[kEntryColumn].Square});
}

} // namespace jeu
