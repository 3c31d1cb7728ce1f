// The app's built-in artwork: every image is ":/images/<name>.png" at its natural pixel size.
#pragma once

namespace vk {

/// Registers the embedded artwork with Qt's resource system. Linking vakonett_resources already does
/// this; call it only from code that is loaded in a way that skips static initialisers. Safe to repeat.
void initResources();

} // namespace vk
