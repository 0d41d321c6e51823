// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace jeu {

/// A 24-bit colour, three components 0..255.
struct Rgb {
    std::uint8_t r = 0; ///< red
    std::uint8_t g = 0; ///< green
    std::uint8_t b = 0; ///< blue
    friend bool operator==(Rgb, Rgb) = default;
};

/// Names one landing panel for the window; the window chooses the values when it binds the slots.
struct PanelHandle {
    int id = -1; ///< the window's number for the panel; -1 while unbound
    friend bool operator==(PanelHandle, PanelHandle) = default;
};

/// A square the player missed: the brick's base number and its square.
struct MissedSquare {
    std::int16_t Number = 0;  ///< the base number n
    std::uint16_t Square = 0; ///< the low 16 bits of n×n, read as unsigned
    friend bool operator==(const MissedSquare&, const MissedSquare&) = default;
};

/// Something that happened in the game, told by the rules as it happens, so that the window can say it.
struct Event {
    /// What happened.
    enum class Kind : std::uint8_t {
        Launched, ///< a new brick entered at the top
        Moved,    ///< the brick moved one column (only once a game has been started)
        Fell,     ///< the brick fell one step
        Hit,      ///< the brick landed on its square
        Missed,   ///< the brick landed elsewhere
        Warned,   ///< the miss that starts the warning
        Lost,     ///< the miss that loses the game
        Won,      ///< the practice round's last reviewed square was hit
    };
    Kind kind = Kind::Launched; ///< what happened
    int number = 0;             ///< Launched: the base number the brick shows
    int column = 0;             ///< the column the brick is over now, or landed on, 1..5
    int square = 0;             ///< Launched, Moved: the square on that column's panel
    int count = 0;              ///< Hit: the score now; Missed: the misses so far; Fell: the steps left before it lands
    friend bool operator==(const Event&, const Event&) = default;
};

/// The window's controls as the rules see them. The window implements this; so does the tests' recording fake.
/// Positions are client pixels of the 96-dpi layout; texts are UTF-8.
class WindowOps {
public:
    virtual ~WindowOps() = default;

    /// Left edge of the brick `calcul`.
    virtual int brickLeft() const = 0;
    /// Top edge of the brick `calcul`.
    virtual int brickTop() const = 0;
    /// Moves the brick's left edge.
    virtual void setBrickLeft(int left) = 0;
    /// Moves the brick's top edge.
    virtual void setBrickTop(int top) = 0;
    /// Writes the brick's formula, such as "7²".
    virtual void setBrickCaption(const std::string& text) = 0;
    /// Shows the brick; it is hidden until the first game.
    virtual void showBrick() = 0;

    /// Writes the caption of a landing panel.
    virtual void setPanelCaption(PanelHandle panel, const std::string& text) = 0;
    /// Writes the score field `Edit1`; an empty text leaves it empty.
    virtual void setScoreText(const std::string& text) = 0;
    /// Fills the play area `Shape1`.
    virtual void setPlayAreaFill(Rgb colour) = 0;

    /// Shows or hides the loss text `Label2` ("Perdu !").
    virtual void setLossTextVisible(bool visible) = 0;
    /// Hides the warning text `Label3`.
    virtual void hideWarning() = 0;
    /// Shows or hides `Button1` ("Nouvelle partie").
    virtual void setNewGameVisible(bool visible) = 0;
    /// Shows the squares to review after a loss, by increasing number; an empty list hides the review.
    virtual void setReview(const std::vector<MissedSquare>& squares) = 0;
    /// Shows or hides `Button4` ("Revoir ces carrés"), which starts a practice round of the review.
    virtual void setPracticeVisible(bool visible) = 0;
    /// Shows or hides "Bravo !", the end of a practice round whose every square was hit.
    virtual void setWonTextVisible(bool visible) = 0;

    /// Starts the fall timer `chrono`; a timer that already runs is left alone, on its own schedule.
    virtual void startChrono() = 0;
    /// Stops the fall timer.
    virtual void stopChrono() = 0;
    /// The fall timer's interval in milliseconds.
    virtual int chronoInterval() const = 0;
    /// Sets the fall timer's interval in milliseconds.
    virtual void setChronoInterval(int ms) = 0;

    /// Starts the warning blink timer `alerte`; a timer that already runs is left alone.
    virtual void startAlerte() = 0;
    /// Stops the warning blink timer.
    virtual void stopAlerte() = 0;

    /// Told after the rules have acted on the window for `event`.
    virtual void happened(const Event& event) = 0;
};

} // namespace jeu
