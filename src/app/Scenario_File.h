#pragma once
// A scenario file of the runner (app/Scenario.h): what it holds once read and checked. Reading checks
// everything before the game starts; a bad field is a Bad_Scenario naming the field and the problem.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "rules/Match.h"

class GM_ControlCenter;

namespace scenario {

using GameState = Game_State;

// The text as a message shows it: control characters (a key may hold a NUL) as \xNN, so that nothing
// cuts the message short or garbles the terminal.
std::string Shown(const std::string& text);

struct Bad_Scenario : std::runtime_error {
    Bad_Scenario(const std::string& field, const std::string& problem)
        : std::runtime_error(Shown(field + ": " + problem)) {}
};

extern const char* const State_Names[5];
// A cell's letter by its code: ". C T S X".
constexpr const char* Cell_Chars = ".CTSX";

struct Monster {
    int type = 1, life = 0, life_max = 0;
    std::vector<int> skill{-1}, skill_power{0}, skill_turn{0};
    int select = 0, cooltime = 0;
};

struct Command {
    enum Kind { Move, Target, Key, Touch, Frames, Wait, Settle, Skill } kind;
    std::string word; // the move, the key or the touch phase
    int n = 0;
    int skill = 0, power = 0; // Skill: the skill number and its power for slot n
    double x = 0, y = 0;
    std::string text; // as written, for the trace
};

struct Scenario {
    std::uint64_t seed = 1;
    int stage = 0;
    std::optional<std::vector<std::string>> board, piece, preview;
    std::optional<int> pivot, target;
    std::optional<std::vector<Monster>> monsters;
    std::optional<GameState> state;
    std::optional<std::pair<int, int>> screen;
    bool signed_in = true; // the games service's answer to the sign-in
    std::vector<Command> commands;
};

// The scenario in `j`, for a game of `stages` stages.
Scenario Read_Scenario(const nlohmann::json& j, int stages);

// The match a scenario plays: `prepared` (the stage as Stage_Prepare left it) with the scenario's
// overrides laid over it and the landing guides found again. A given list of monsters fills the slots
// from 0 and empties the others, and aims at the living one of lowest slot unless `target` says
// otherwise.
Match Scenario_Match(Match prepared, const Scenario& s);
// The runner's start in `gm`, a game whose first frame has run: the play screen, the stage prepared
// fresh, the piece in the player's hands, the scenario's match put in place and shown whole.
void Set_Up(GM_ControlCenter& gm, const Scenario& s);

} // namespace scenario
