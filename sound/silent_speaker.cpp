// SPDX-License-Identifier: GPL-3.0-or-later
// A build without a sound library: the game plays in silence.
#include "sound/speaker.h"

namespace sound {

std::unique_ptr<Speaker> SystemSpeaker()
{
    return nullptr;
}

} // namespace sound
