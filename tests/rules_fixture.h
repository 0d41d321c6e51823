// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "game/jeu.h"
#include "game/random.h"
#include "harness/fake_window.h"
#include "tests/invariants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <initializer_list>

namespace testing_support {

/// A fresh program's game state, bound to a recording fake window, with the random source under the test's control.
class RulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        jeu::ResetModule();
        jeu::SetRandomSource({});
        jeu::RandSeed(20261215);
        jeu::BindWindow(&win);
        for (int i = 1; i <= jeu::kColumns; ++i)
            jeu::Slots[i].Panel = jeu::PanelHandle{i};
    }

    void TearDown() override
    {
        jeu::SetRandomSource({});
        jeu::ResetModule();
    }

    /// From now on the draws come from this list, in order; running out of it fails the test.
    void script(std::initializer_list<std::uint32_t> draws)
    {
        scripted_.assign(draws);
        jeu::SetRandomSource([this](std::uint32_t n) -> std::uint32_t {
            if (scripted_.empty()) {
                ADD_FAILURE() << "the rules drew more numbers than the test scripted";
                return 0;
            }
            const std::uint32_t v = scripted_.front();
            scripted_.pop_front();
            EXPECT_LT(v, n) << "scripted draw out of range for random(" << n << ")";
            return v;
        });
    }

    /// How many scripted draws are still unused.
    std::size_t unusedDraws() const { return scripted_.size(); }

    /// "Nouvelle partie", as the button runs it: a game of what is `chosen` now.
    void newGame() { jeu::NewGame(chosen); }

    /// Steers the brick over `column` and lets it fall until it lands.
    void landAt(int column)
    {
        if (!jeu::GameInPlay()) {  // nothing would fall: the loop below would never end
            ADD_FAILURE() << "no brick is in play to land";
            return;
        }
        const int left = jeu::ColumnLeft(column);
        while (win.left > left)
            jeu::SteerLeft();
        while (win.left < left)
            jeu::SteerRight();
        while (win.top < jeu::kLandingTop)
            jeu::FallStep();
        jeu::FallStep();
    }

    /// Lands the brick in play on its own panel.
    void hit() { landAt(jeu::TargetSlot); }
    /// Lands the brick in play on the panel to the right of its own (wrapping round).
    void miss() { landAt(jeu::TargetSlot % jeu::kColumns + 1); }

    FakeWindow win;
    /// What is chosen on the explanations, which the next newGame() practises.
    jeu::Choice chosen;

private:
    std::deque<std::uint32_t> scripted_;
};

/// Whether the board holds five different numbers within the current range, each with its exact square shown.
inline ::testing::AssertionResult BoardIsSound(const FakeWindow& win)
{
    if (!jeu::GameStarted())
        return ::testing::AssertionFailure() << "no game has started";
    if (const std::string fault = BoardFault(); !fault.empty())
        return ::testing::AssertionFailure() << fault;
    for (int i = 1; i <= jeu::kColumns; ++i) {
        const jeu::TSlot& s = jeu::Slots[i];
        const int n = s.Number;
        const auto shown = win.panels.find(s.Panel.id);
        if (shown == win.panels.end() || shown->second != std::to_string(n * n))
            return ::testing::AssertionFailure() << "panel of slot " << i << " does not show " << n * n;
    }
    return ::testing::AssertionSuccess();
}

} // namespace testing_support
