// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL.h>

#include <string>

namespace sound {

/// SDL's audio, loaded when the first sound plays rather than linked to the program: linked, SDL and
/// the libraries it links (PulseAudio's, ALSA's, Wayland's...) would cost every start of the game,
/// sound or not, about 6 ms and 2.3 MB. Loaded once a run and never unloaded.
struct SdlAudio {
    decltype(&SDL_SetHint) SetHint = nullptr;
    decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
    decltype(&SDL_GetError) GetError = nullptr;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;

    /// Loads SDL (SDL2.dll beside the game on Windows, libSDL2-2.0 elsewhere), ALSA quietened first
    /// where there is ALSA; false, with the reason in `error`, where it cannot.
    bool load(std::string& error);
};

} // namespace sound
