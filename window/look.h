// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>

// The game's own look, the same on every desktop.
namespace look {

/// Makes the application use a light palette and one style whatever the desktop's theme, and
/// stands a comic face in for the game's font where the system lacks it. Safe to call again.
void UseFixedLook();

/// The window's font: the comic face at a character height of 16 pixels.
QFont WindowFont();

/// The game's icon: a magenta 4 on a black square over a speckled ground, 32 × 32 in 16 colours,
/// with its exact enlargements for larger and high-density screens.
QIcon GameIcon();

/// The icon's picture at `size` pixels (a multiple of 32), every pixel of the 32 × 32 one a square.
QImage IconImage(int size);

} // namespace look
