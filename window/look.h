#pragma once

#include <QFont>
#include <QIcon>

// The game's own look, the same on every desktop.
namespace look {

/// Makes the application use a light palette and one style whatever the desktop's theme, and
/// stands a comic face in for the game's font where the system lacks it. Safe to call again.
void UseFixedLook();

/// The window's font: the comic face at a character height of 16 pixels.
QFont WindowFont();

/// The game's icon: a magenta 4 on a black square over a speckled ground, 32 × 32 in 16 colours.
QIcon GameIcon();

} // namespace look
