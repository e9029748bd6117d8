#pragma once
// A message in a window of the game's own, for a launch that cannot play (another game holds its data
// directory): the game's backdrop and title, the words on a panel, and an OK button; OK, Escape or Enter
// ends the program. It needs nothing of the game but the engine's art and text, and reads no file of the
// data directory.
#include <string>

namespace host {
class Engine;
} // namespace host

// Builds the message's scene under the engine's scene root; the frames then run it in a window (or
// headless: --screenshot draws it) until it asks the engine to quit.
void Build_Notice_Scene(host::Engine& engine, const std::string& title, const std::string& text);
