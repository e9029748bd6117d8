#pragma once
// shapefall replay: a stage's replay played back on the game.
//
//   shapefall replay FILE [--check HASH]     headless, as fast as it goes: prints the result and the hash
//                                            of the final match; exit 1 when it is not HASH, or when the
//                                            game went another way than the replay says
//   shapefall replay FILE --window           in a window at the speed it was played: Space pauses, F
//                                            plays faster (2x, 4x, 8x, then 1x again), Escape ends
//
// A file that is not a replay, or one recorded by another version of the game or on other tables, is
// refused with a sentence saying which (exit 2). The playback uses a data directory of its own, so it
// never touches the player's record or replays.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace host {
class Engine;
} // namespace host

// Runs the engine's frames in a window until it closes: the backend's frame loop with these hooks (see
// host::Sdl_Options), the window's exit status back. Given by the desktop program.
using Replay_Window = std::function<int(host::Engine& engine, std::function<float(float)> before_frame,
                                        std::function<void(int)> after_frame, int exit_after_frames)>;

// `args` are the arguments after "replay".
int Run_Replay_Tool(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                    std::ostream& out, std::ostream& err, const Replay_Window& window = {});
