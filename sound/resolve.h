// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLibrary>

namespace sound {

/// Sets `function` to `name` in `library` (loaded at the first call); false where it is not there.
/// The sound libraries are loaded when the first sound plays, never linked.
template <typename F>
bool Resolve(QLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

} // namespace sound
