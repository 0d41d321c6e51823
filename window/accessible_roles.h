// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How screen readers read the game's parts.
namespace accessible_roles {

/// Makes the application read by its display name, the window as a frame, the brick and the landing
/// panels as read-only static text, and the spoken line as a notification in a status bar. Safe to call
/// again, and before the application exists.
void Install();

} // namespace accessible_roles
