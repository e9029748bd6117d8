#pragma once
// The scenario runner, a subcommand of the game's binary: the whole game on the headless backend, set up
// from a JSON file, driven by a list of commands, and reported as one JSON object on stdout.
//
//   shapefall sim FILE.json [--trace] [--screenshot PNG]
//
// The file: `seed` and `stage` (prepared as a fresh stage is, play starting at once with the piece in
// the player's hands), optional overrides `board` (13 strings of 7 of ". C T S X", row 0 first), `piece`
// (3 strings of 3), `preview` (3 strings of 2), `pivot`, `monsters` (per slot: type, life, life_max,
// skill, skill_power, skill_turn, select, cooltime), `target` (without it, given monsters are aimed at
// the living one of lowest slot), `state`, `screen` ([w, h] pixels),
// `signed_in` (the games service's answer to the sign-in, true when left out), and
// `commands`: "Left", "Right", "Rotation", "Down", "Target k",
// "Key Right|Left|Down|LeftShift|Up|Space|P|1|2|3|Escape", "Touch began|moved|stationary|ended X Y", "Frames
// n", "Wait s", "Settle", and "Skill i n p" (slot i uses skill n with power p, as the monsters' turn would;
// the report's `skills` lists what each changed).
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

class GM_ControlCenter;
namespace host {
class Engine;
} // namespace host

// `args` are the arguments after "sim"; the game's data is under `asset_root`.
int Run_Scenario(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                 std::ostream& out, std::ostream& err);

// The runner's report of a game that is being played (the page's test hook): the same fields, with the
// results, effects and texts seen since it was made (the latest Live_Report_Keep of each) and no skill,
// service-call or analytics lists of its own. Takes the controller's watch for as long as it lives.
class Live_Report {
public:
    static constexpr std::size_t Live_Report_Keep = 64;
    Live_Report(GM_ControlCenter& gm, host::Engine& engine);
    ~Live_Report();
    Live_Report(const Live_Report&) = delete;
    Live_Report& operator=(const Live_Report&) = delete;
    std::string Json() const;

private:
    struct Seen;
    GM_ControlCenter& m_Game;
    host::Engine& m_Engine;
    Seen* m_Seen;
};
