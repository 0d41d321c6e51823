// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the window's layout as shell assignments, for the scripts that read the real window by its
// pixels: each control's place in the window as NAME=(LEFT TOP WIDTH HEIGHT), and the brick's colour. The scripts
// so take the places the game draws, not copies of them.
#include "window/layout.h"

#include <cstdio>

int main()
{
    std::printf("# The window's layout, as the game builds it (written by layout_values).\n");
    const auto place = [](const layout::Control& c) {
        const QRect r = layout::Place(c.name);
        std::printf("%s=(%d %d %d %d)\n", c.name, r.x(), r.y(), r.width(), r.height());
    };
    for (const layout::Control& c : layout::kControls)
        place(c);
    for (const layout::Control& c : layout::kChoiceControls)
        place(c);
    std::printf("brick_colour=%06X\n", layout::kBrick.rgb() & 0xFFFFFFu);
    return 0;
}
