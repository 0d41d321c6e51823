// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"
#include "game/window_ops.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

/// Stands in for the window: remembers every value the rules write, as the window would show it.
class FakeWindow : public jeu::WindowOps {
public:
    int left = jeu::kEntryLeft;              ///< brick Left, as the layout creates it
    int top = jeu::kEntryTop;                ///< brick Top
    std::string brickCaption;                ///< brick formula
    bool brickShown = false;                 ///< the brick is hidden until the first game
    std::map<int, std::string> panels;       ///< panel id -> caption
    std::vector<int> panelWrites;            ///< every panel caption write, in order
    std::optional<std::string> scoreText;    ///< unset until the rules write the score field
    std::optional<jeu::Rgb> fill;            ///< unset until the rules fill the play area
    bool lossShown = false;                  ///< "Perdu !"
    bool warningShown = false;               ///< the warning label, flipped by the blink outside the rules
    bool newGameShown = true;                ///< "Nouvelle partie"
    std::vector<jeu::MissedSquare> review;   ///< the squares shown for review; empty: no review shown
    int reviewsShown = 0;                    ///< times a review was shown
    bool practiceShown = false;              ///< "Revoir ces carrés"
    bool wonShown = false;                   ///< "Bravo !"
    bool chronoRunning = false;              ///< fall timer
    int interval = jeu::kStartInterval;      ///< fall timer interval, ms
    int chronoStarts = 0;                    ///< starts that really started a stopped timer
    int chronoStops = 0;                     ///< stop calls
    bool alerteRunning = false;              ///< warning blink timer
    int writes = 0;                          ///< every call that changes something
    std::vector<jeu::Event> events;          ///< what the rules told, in order

    int brickLeft() const override { return left; }
    int brickTop() const override { return top; }
    void setBrickLeft(int v) override { ++writes; left = v; }
    void setBrickTop(int v) override { ++writes; top = v; }
    void setBrickCaption(const std::string& t) override { ++writes; brickCaption = t; }
    void showBrick() override { ++writes; brickShown = true; }
    void setPanelCaption(jeu::PanelHandle p, const std::string& t) override
    {
        ++writes;
        panels[p.id] = t;
        panelWrites.push_back(p.id);
    }
    void setScoreText(const std::string& t) override { ++writes; scoreText = t; }
    void setPlayAreaFill(jeu::Rgb c) override { ++writes; fill = c; }
    void setLossTextVisible(bool v) override { ++writes; lossShown = v; }
    void hideWarning() override { ++writes; warningShown = false; }
    void setNewGameVisible(bool v) override { ++writes; newGameShown = v; }
    void setReview(const std::vector<jeu::MissedSquare>& squares) override
    {
        ++writes;
        review = squares;
        reviewsShown += !squares.empty();
    }
    void setPracticeVisible(bool v) override { ++writes; practiceShown = v; }
    void setWonTextVisible(bool v) override { ++writes; wonShown = v; }
    void startChrono() override
    {
        ++writes;
        if (!chronoRunning) {
            chronoRunning = true;
            ++chronoStarts;
        }
    }
    void stopChrono() override
    {
        ++writes;
        ++chronoStops;
        chronoRunning = false;
    }
    int chronoInterval() const override { return interval; }
    void setChronoInterval(int ms) override { ++writes; interval = ms; }
    void startAlerte() override { ++writes; alerteRunning = true; }
    void stopAlerte() override { ++writes; alerteRunning = false; }
    void happened(const jeu::Event& e) override { events.push_back(e); }
};

} // namespace testing_support

namespace jeu {
/// Shows a colour as "r,g,b" in test names and failures.
inline void PrintTo(const Rgb& c, std::ostream* os)
{
    *os << int(c.r) << ',' << int(c.g) << ',' << int(c.b);
}
/// Shows a missed square as "7² = 49" in failures.
inline void PrintTo(const MissedSquare& m, std::ostream* os)
{
    *os << m.Number << "² = " << m.Square;
}
/// Shows an event's kind by its name in failures.
inline void PrintTo(Event::Kind k, std::ostream* os)
{
    static const char* const kNames[] = {"Launched", "Moved", "Fell", "Hit", "Missed", "Warned", "Lost", "Won"};
    *os << kNames[static_cast<int>(k)];
}
/// Shows an event as "Moved(column 2, square 49)" in failures.
inline void PrintTo(const Event& e, std::ostream* os)
{
    PrintTo(e.kind, os);
    *os << "(number " << e.number << ", column " << e.column << ", square "
        << e.square << ", count " << e.count << ")";
}
} // namespace jeu
