#pragma once
// The gallery: every cell skin, monster, text style and widget of the game on one screen, animating. It
// is what the program shows until the lobby exists, and the scene of the reference screenshot.
//
// Layout in interface units (720 × 1280, origin at the centre, y up), from the top: the title, the cells,
// the monsters, the text styles, the widgets, and at the bottom the strip "Extras" (720 × 130 units,
// centred at y = -570): the cells and the monsters as their skeletons animate them, every effect entry
// playing in turn with its name and its sound, and two buttons that switch the music and the effect
// sounds on and off. The music plays from the start.
#include <filesystem>

#include "platform/Engine.h"

namespace app {

// Builds the gallery under the engine's scene (with its camera and touch input); returns its root. It
// registers the skeletons, the effects and the sounds among the engine's resources; rendered sounds are
// kept in `sound_cache` (the data directory) when one is given, so that the next start reads them back.
host::Node& Build_Gallery(host::Engine& engine, const std::filesystem::path& sound_cache = {});

// The node that later rows attach to (a child of the gallery root).
host::Node& Gallery_Extras(host::Node& gallery_root);

} // namespace app
