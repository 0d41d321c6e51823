// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sdl_library.h"

#include "sound/resolve.h"

#include <QLibrary>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <alsa/asoundlib.h>
#endif

namespace sound {

namespace {

#ifdef Q_OS_LINUX
/// ALSA, which SDL falls back to when no sound server answers, writes its complaints about missing
/// cards on stderr: the one line the game writes says it all.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

} // namespace

bool SdlAudio::load(std::string& error)
{
#ifdef Q_OS_LINUX
    // ALSA first, quietened, so that SDL finds it loaded as it is.
    QLibrary alsa(QStringLiteral("asound"), 2);
    if (auto set = reinterpret_cast<int (*)(snd_lib_error_handler_t)>(alsa.resolve("snd_lib_error_set_handler")))
        set(quietAlsa);
#endif
#ifdef Q_OS_WIN
    QLibrary sdl(QStringLiteral("SDL2")); // SDL2.dll, beside the game
#else
    QLibrary sdl(QStringLiteral("SDL2-2.0"), 0); // libSDL2-2.0.so.0, libSDL2-2.0.0.dylib
#endif
    const bool found = Resolve(sdl, "SDL_SetHint", SetHint) && Resolve(sdl, "SDL_InitSubSystem", InitSubSystem) &&
                       Resolve(sdl, "SDL_QuitSubSystem", QuitSubSystem) && Resolve(sdl, "SDL_GetError", GetError) &&
                       Resolve(sdl, "SDL_OpenAudioDevice", OpenAudioDevice) &&
                       Resolve(sdl, "SDL_PauseAudioDevice", PauseAudioDevice) &&
                       Resolve(sdl, "SDL_CloseAudioDevice", CloseAudioDevice);
    if (!found)
        error = sdl.errorString().toStdString();
    return found;
}

} // namespace sound
