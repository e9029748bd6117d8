#pragma once
// The scenario runner, a subcommand of the game's binary: the whole game on the headless backend, set up
// from a JSON file, driven by a list of commands, and reported as one JSON object on stdout.
//
//   shapefall sim FILE.json [--trace] [--screenshot PNG]
//
// The file: `seed` and `stage` (prepared as a fresh stage is, play starting at once with the piece in
// the player's hands), optional overrides `board` (13 strings of 7 of ". C T S X", row 0 first), `piece`
// (3 strings of 3), `preview` (3 strings of 2), `pivot`, `monsters` (per slot: type, life, life_max,
// skill, skill_power, skill_turn, select, cooltime), `target`, `state`, `screen` ([w, h] pixels),
// `signed_in` (the games service's answer to the sign-in, true when left out), and
// `commands`: "Left", "Right", "Rotation", "Down", "Target k", "Key Right|Left|Down|LeftShift|Escape",
// "Touch began|moved|stationary|ended X Y", "Frames n", "Wait s", "Settle", and "Skill i n p" (slot i uses
// skill n with power p, as the monsters' turn would; the report's `skills` lists what each changed).
//
// --trace writes one JSON line per event (command, effect, text, result, change of state) to stderr as
// it happens, so that stdout stays one object. --screenshot draws the final state into a PNG. The report
// also lists `service_calls` (each call to the games service: operation, id, value) and `analytics` (each
// event token sent).
// A bad scenario exits 2 with a message naming the field; a failure while playing exits 1.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// `args` are the arguments after "sim"; the game's data is under `asset_root`.
int Run_Scenario(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                 std::ostream& out, std::ostream& err);
